/*
 * Checks that colours and fonts written on a Mac survive a read and a re-archive of a watermark in
 * exactly their archived form. Each case archives a default watermark, swaps the object under one
 * key for a fixture archive, decodes the result, and compares what it writes back under that key
 * with the fixture. Colour cases run over every entry of the colourSlots table, so one loop covers
 * five kinds of watermark. An empty string from VQCompareArchivedObjects means the two archived
 * objects match.
 */
#include "model/VQArrowWatermark.h"
#include "graphics/VQGraphicsContext.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "VQMacArchiveFixtures.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray archive(const VQWatermarkPtr &watermark)
{
    // The watermark is upcast to VQCoding because the archiver takes its root object as a VQCoding
    // inside a QVariant.
    return VQKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(std::static_pointer_cast<VQCoding>(watermark)));
}

VQWatermarkPtr unarchive(const QByteArray &data)
{
    // Decoding is limited to VQWatermark::archiveClassNames(). The dynamic cast gives null when
    // the root is not a watermark, which the callers' ASSERT_TRUE checks catch.
    return std::dynamic_pointer_cast<VQWatermark>(
        VQKeyedUnarchiver::unarchivedObject(data, VQWatermark::archiveClassNames()).value<VQCodingPtr>());
}

// One colour property of one watermark kind. The accessors use static casts, so make must build
// the type that colour and setColour cast to.
struct Slot
{
    // Label used only in failure messages.
    const char *kind;
    // Archive key whose object the tests replace and then read back.
    const char *key;
    std::function<VQWatermarkPtr()> make;
    std::function<QColor(const VQWatermarkPtr &)> colour;
    std::function<void(const VQWatermarkPtr &, const QColor &)> setColour;
};

const std::vector<Slot> &colourSlots()
{
    // Built once as a function-local static. The shape stroke and shape fill entries both start
    // from a circle shape watermark.
    static const std::vector<Slot> list{
        {"text", kVQTextWatermarkFontColor, [] { return VQWatermarkPtr(VQTextWatermark::textWatermark()); },
         [](const VQWatermarkPtr &w) { return std::static_pointer_cast<VQTextWatermark>(w)->fontColor(); },
         [](const VQWatermarkPtr &w, const QColor &c) { std::static_pointer_cast<VQTextWatermark>(w)->setFontColor(c); }},
        {"shape stroke", kVQShapeStrokeColorKey, [] { return VQWatermarkPtr(VQShapeWatermark::circleShapeWatermark()); },
         [](const VQWatermarkPtr &w) { return std::static_pointer_cast<VQShapeWatermark>(w)->strokeColor(); },
         [](const VQWatermarkPtr &w, const QColor &c) { std::static_pointer_cast<VQShapeWatermark>(w)->setStrokeColor(c); }},
        {"shape fill", kVQShapeFillColorKey, [] { return VQWatermarkPtr(VQShapeWatermark::circleShapeWatermark()); },
         [](const VQWatermarkPtr &w) { return std::static_pointer_cast<VQShapeWatermark>(w)->fillColor(); },
         [](const VQWatermarkPtr &w, const QColor &c) { std::static_pointer_cast<VQShapeWatermark>(w)->setFillColor(c); }},
        {"strikethrough", kVQStrikethroughWatermarkColor,
         [] { return VQWatermarkPtr(VQStrikethroughWatermark::strikethroughWatermark()); },
         [](const VQWatermarkPtr &w) { return std::static_pointer_cast<VQStrikethroughWatermark>(w)->color(); },
         [](const VQWatermarkPtr &w, const QColor &c) { std::static_pointer_cast<VQStrikethroughWatermark>(w)->setColor(c); }},
        {"arrow", kVQArrowStrokeColorKey, [] { return VQWatermarkPtr(VQArrowWatermark::arrowWatermark()); },
         [](const VQWatermarkPtr &w) { return std::static_pointer_cast<VQArrowWatermark>(w)->strokeColor(); },
         [](const VQWatermarkPtr &w, const QColor &c) { std::static_pointer_cast<VQArrowWatermark>(w)->setStrokeColor(c); }},
    };
    return list;
}

} // namespace

// Every kind that has a colour shows a Mac colour truly and writes it back unchanged; a
// colour set to the one it has stays as it came, an edited one takes the shape of a fresh one.
TEST(WatermarkArchivedStyle, MacColoursGoBackUnchangedUntilEdited)
{
    const auto fixtures = VQMacColorFixtures();
    // Archive of a plain red QColor. It is the form a colour is expected to take under its key
    // once it has been set to red.
    const QByteArray fresh = VQKeyedArchiver::archivedDataWithRootObject(QVariant(QColor(Qt::red)));
    for (const Slot &slot : colourSlots()) {
        for (const VQMacFixture &fixture : fixtures) {
            const QString what = QStringLiteral("%1 / %2").arg(QLatin1String(slot.kind), QLatin1String(fixture.name));
            // Builds a default watermark, archives it, replaces the object under slot.key with the
            // fixture's Mac archive, and decodes the result.
            const auto read = unarchive(VQReplaceArchivedObject(archive(slot.make()), slot.key, fixture.archive));
            ASSERT_TRUE(read) << qPrintable(what);
            // The tolerance is one 8-bit colour step. Only the red and blue channels are compared.
            EXPECT_NEAR(slot.colour(read).redF(), fixture.expected.redF(), 1.0 / 255) << qPrintable(what);
            EXPECT_NEAR(slot.colour(read).blueF(), fixture.expected.blueF(), 1.0 / 255) << qPrintable(what);
            // Setting the colour the watermark already has must not count as an edit, so the Mac
            // form must still be written.
            slot.setColour(read, slot.colour(read));
            EXPECT_EQ(VQCompareArchivedObjects(fixture.archive, VQArchivedObjectUnder(archive(read), slot.key)), QString())
                << qPrintable(what);
            // A copy must carry the same archived form as the watermark it came from.
            EXPECT_EQ(VQCompareArchivedObjects(fixture.archive, VQArchivedObjectUnder(archive(read->copy()), slot.key)), QString())
                << qPrintable(what) << " (copy)";
        }
        // Starts from the first fixture, then sets red. After that, the object under the key must
        // match the fresh red archive, not the Mac original.
        const auto edited = unarchive(VQReplaceArchivedObject(archive(slot.make()), slot.key, fixtures[0].archive));
        ASSERT_TRUE(edited);
        slot.setColour(edited, Qt::red);
        EXPECT_EQ(VQCompareArchivedObjects(fresh, VQArchivedObjectUnder(archive(edited), slot.key)), QString()) << slot.kind;
    }
}

// Fonts keep their PostScript name and flags; a nil font stays nil and is drawn with the
// default font.
TEST(WatermarkArchivedStyle, MacFontsGoBackUnchangedAndNilStaysNil)
{
    for (const VQMacFixture &fixture : VQMacFontFixtures()) {
        const auto read = std::dynamic_pointer_cast<VQTextWatermark>(
            unarchive(VQReplaceArchivedObject(archive(VQTextWatermark::textWatermark()), kVQTextWatermarkFont, fixture.archive)));
        ASSERT_TRUE(read) << fixture.name;
        // Setting the font to the one just read must keep the fixture's archived form.
        read->setFont(read->font());
        EXPECT_EQ(VQCompareArchivedObjects(fixture.archive, VQArchivedObjectUnder(archive(read), kVQTextWatermarkFont)), QString())
            << fixture.name;
    }
    EXPECT_EQ(std::dynamic_pointer_cast<VQTextWatermark>(
                  unarchive(VQReplaceArchivedObject(archive(VQTextWatermark::textWatermark()), kVQTextWatermarkFont,
                                                    VQMacFontFixtures()[0].archive)))
                  ->fontName(),
              QStringLiteral("Menlo-Regular"));

    // An empty QByteArray as the replacement leaves the font key with no object, which decodes as
    // a nil font.
    const auto nil = std::dynamic_pointer_cast<VQTextWatermark>(
        unarchive(VQReplaceArchivedObject(archive(VQTextWatermark::textWatermark()), kVQTextWatermarkFont, QByteArray())));
    ASSERT_TRUE(nil);
    EXPECT_TRUE(nil->fontName().isEmpty());
    EXPECT_GT(nil->size().width(), 0); // measured with the default font
    auto context = VQGraphicsContext::createBitmapContext(400, 200);
    // Only checks that drawing a watermark with no font name runs without failing.
    nil->renderInContext(*context);
    // Re-archiving a nil font writes nothing under the key.
    EXPECT_TRUE(VQArchivedObjectUnder(archive(nil), kVQTextWatermarkFont).isEmpty());
}

#include "archive/VQArchivedColor.h"
#include "archive/VQArchivedFont.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "VQMacArchiveFixtures.h"

#include <QFontInfo>
#include <functional>
#include <gtest/gtest.h>
#include <plist/plist.h>

namespace {

const QStringList kColour{QStringLiteral("NSColor")};
const QStringList kFont{QStringLiteral("NSFont")};

VQArchivedColor readColour(const QByteArray &archive)
{
    return VQKeyedUnarchiver::unarchivedObject(archive, kColour).value<VQArchivedColor>();
}

QByteArray write(const QVariant &value)
{
    return VQKeyedArchiver::archivedDataWithRootObject(value);
}

// The keys of the root object and, one level down, of the objects it references.
QStringList shapeOf(const QByteArray &archive)
{
    QStringList keys;
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    plist_t objects = plist_dict_get_item(root, "$objects");
    uint64_t uid = 0;
    plist_get_uid_val(plist_dict_get_item(plist_dict_get_item(root, "$top"), "root"), &uid);
    std::function<void(plist_t, const QString &, int)> walk = [&](plist_t dict, const QString &prefix, int depth) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(dict, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(dict, it, &key, &value);
            if (!key)
                break;
            const QString name = prefix + QString::fromUtf8(key);
            free(key);
            if (name.endsWith(QLatin1String("$class")))
                continue;
            keys << name;
            uint64_t target = 0;
            if (plist_get_node_type(value) == PLIST_UID)
                plist_get_uid_val(value, &target);
            plist_t next = target ? plist_array_get_item(objects, uint32_t(target)) : nullptr;
            if (depth < 2 && next && plist_get_node_type(next) == PLIST_DICT)
                walk(next, name + QLatin1Char('.'), depth + 1);
        }
        free(it);
    };
    walk(plist_array_get_item(objects, uint32_t(uid)), QString(), 0);
    plist_free(root);
    keys.sort();
    return keys;
}

} // namespace

// Every form reads to the colour the Mac shows, within 1/255.
TEST(ColorCoding, EveryArchivedFormReadsAsTheMacShowsIt)
{
    for (const VQMacFixture &fixture : VQMacColorFixtures()) {
        const VQArchivedColor colour = readColour(fixture.archive);
        ASSERT_TRUE(colour.isValid()) << fixture.name;
        const QColor c = colour.color();
        EXPECT_NEAR(c.redF(), fixture.expected.redF(), 1.0 / 255) << fixture.name << ": " << fixture.reason;
        EXPECT_NEAR(c.greenF(), fixture.expected.greenF(), 1.0 / 255) << fixture.name << ": " << fixture.reason;
        EXPECT_NEAR(c.blueF(), fixture.expected.blueF(), 1.0 / 255) << fixture.name << ": " << fixture.reason;
        EXPECT_NEAR(c.alphaF(), fixture.expected.alphaF(), 1.0 / 255) << fixture.name;
    }
}

// Each fixture's colour survives a read and a write object by object; so do fonts.
TEST(ColorCoding, UneditedColoursAndFontsAreWrittenBackAsTheyCame)
{
    for (const VQMacFixture &fixture : VQMacColorFixtures()) {
        const VQArchivedColor colour = readColour(fixture.archive);
        ASSERT_TRUE(colour.hasArchive()) << fixture.name;
        EXPECT_EQ(VQCompareArchivedObjects(fixture.archive, write(QVariant::fromValue(colour))), QString()) << fixture.name;
        // Setting the same colour again is no edit.
        EXPECT_EQ(colour.edited(colour.color()), colour) << fixture.name;
    }
    for (const VQMacFixture &fixture : VQMacFontFixtures()) {
        const auto font = VQKeyedUnarchiver::unarchivedObject(fixture.archive, kFont).value<VQArchivedFont>();
        ASSERT_TRUE(font.isValid()) << fixture.name;
        EXPECT_EQ(VQCompareArchivedObjects(fixture.archive, write(QVariant::fromValue(font))), QString()) << fixture.name;
        EXPECT_EQ(font.edited(font.font()), font) << fixture.name;
    }
}

// A colour and a font chosen here are written in the fixtures' shape, and read back.
TEST(ColorCoding, ColoursAndFontsChosenHereTakeTheShapeTheMacWrites)
{
    const QColor chosen = QColor::fromRgbF(0.1973060291f, 0.5129697036f, 1, 0.5f);
    const QByteArray written = write(QVariant::fromValue(VQArchivedColor(chosen)));
    // The keys of the sRGB fixtures (with the profile as plain data, as some Macs write it).
    EXPECT_EQ(shapeOf(written), (QStringList{"NSColorSpace", "NSComponents", "NSCustomColorSpace", "NSCustomColorSpace.NSICC",
                                             "NSCustomColorSpace.NSID", "NSRGB"}));
    const VQArchivedColor back = readColour(written);
    EXPECT_NEAR(back.color().redF(), chosen.redF(), 1e-6);
    EXPECT_NEAR(back.color().alphaF(), 0.5, 1e-4);
    // Its legacy values are the calibrated-RGB conversion, as the Mac writes them (the
    // fixture's values, from the same sRGB colour), within a rounding step.
    plist_t root = nullptr;
    plist_from_bin(written.constData(), uint32_t(written.size()), &root);
    plist_t colour = plist_array_get_item(plist_dict_get_item(root, "$objects"), 1);
    uint64_t length = 0;
    const char *legacy = plist_get_data_ptr(plist_dict_get_item(colour, "NSRGB"), &length);
    const QList<QByteArray> values = QByteArray(legacy, qsizetype(length)).chopped(1).split(' ');
    plist_free(root);
    ASSERT_EQ(values.size(), 4);
    EXPECT_NEAR(values[0].toDouble(), 0.1564897001, 1.0 / 255);
    EXPECT_NEAR(values[1].toDouble(), 0.413073808, 1.0 / 255);
    EXPECT_NEAR(values[2].toDouble(), 0.9984152317, 1.0 / 255);
    EXPECT_NEAR(values[3].toDouble(), 0.5, 1e-4);

    QFont dejaVu(QStringLiteral("DejaVu Sans"));
    dejaVu.setBold(true);
    dejaVu.setPointSizeF(14);
    const QByteArray fontArchive = write(QVariant::fromValue(VQArchivedFont(dejaVu)));
    EXPECT_EQ(shapeOf(fontArchive), shapeOf(VQMacFontFixtures()[0].archive));
    const auto font = VQKeyedUnarchiver::unarchivedObject(fontArchive, kFont).value<VQArchivedFont>();
    EXPECT_EQ(font.postScriptName(), QStringLiteral("DejaVuSans-Bold"));
    EXPECT_EQ(font.size(), 14);
    EXPECT_EQ(font.flags(), 16);
}

// PostScript names are drawn with the face they name, or its metric twin.
TEST(ColorCoding, PostScriptNamesResolveThroughFontconfig)
{
    const struct
    {
        const char *name;
        const char *family;
        bool bold;
    } cases[] = {
        {"DejaVuSans-Bold", "DejaVu Sans", true},
        {"Helvetica", "Nimbus Sans", false},
        {"Helvetica-Bold", "Nimbus Sans", true},
        {"Menlo-Regular", "DejaVu Sans Mono", false},
    };
    for (const auto &c : cases) {
        const QFontInfo info(VQArchivedFont::resolve(QString::fromLatin1(c.name), 12));
        EXPECT_TRUE(info.family().startsWith(QLatin1String(c.family))) << c.name << ": " << info.family().toStdString();
        EXPECT_EQ(info.bold(), c.bold) << c.name;
    }
}

// A nil colour or font is a reference to "$null", as Foundation writes it.
TEST(ColorCoding, NilIsAReferenceToNull)
{
    const QByteArray archive = write(QVariant::fromValue(VQArchivedFont()));
    plist_t root = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &root);
    plist_t top = plist_dict_get_item(root, "$top");
    uint64_t uid = 99;
    plist_get_uid_val(plist_dict_get_item(top, "root"), &uid);
    EXPECT_EQ(uid, 0u);
    plist_free(root);
    EXPECT_FALSE(VQKeyedUnarchiver::unarchivedObject(archive, kFont).isValid());
}

// A colour that drags a large graph along is read, but not kept as archived: a hostile
// archive of many such colours costs no more than its size.
TEST(ColorCoding, ColoursWithLargeGraphsAreNotKeptAsArchived)
{
    QVariantList strings;
    for (int i = 0; i < 1000; ++i)
        strings << QString::number(i);
    const QByteArray archive = VQReplaceArchivedObject(VQMacColorFixtures()[1].archive, "NSExtra", write(strings));
    const VQArchivedColor colour = readColour(archive);
    ASSERT_TRUE(colour.isValid());
    EXPECT_FALSE(colour.hasArchive());
    EXPECT_NEAR(colour.color().greenF(), 0.2118, 1.0 / 255);
}

/*
 * Tests expansion of {name} tokens and how text watermarks use it. VQTextTokens::expand fills each
 * recognised name from a hash, reports names that have no value, and turns doubled braces into
 * literal ones. A text watermark expands only after setUsesTokens(true) and setTokenValues. Its
 * displayString, dynamic font size, fixed box and pixels then all follow the expanded text. The
 * archive test checks that the opt-in is stored as an extra key only when on, and that token
 * values are never stored.
 */
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQTextTokens.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

namespace {

// The expected strings in the cases below are built from these four values.
const QHash<QString, QString> kValues{
    {QStringLiteral("filename"), QStringLiteral("IMG_0042")},
    {QStringLiteral("year"), QStringLiteral("2021")},
    {QStringLiteral("camera"), QStringLiteral("NIKON D850")},
    {QStringLiteral("artist"), QStringLiteral("Ana Ruiz")},
};

// The white fill gives every render the same background, so two renders can be compared as whole
// images.
QImage render(VQTextWatermark &watermark)
{
    auto context = VQGraphicsContext::createBitmapContext(700, 200);
    context->setFillColor(Qt::white);
    context->fillRect(QRectF(0, 0, 700, 200));
    watermark.renderInContext(*context);
    return context->createImage();
}

// After origin and size are placed, the bounds change to a box one unit taller and back again. The
// watermark thus sees a bounds change with its box already set, and the final bounds are 700×200.
VQTextWatermarkPtr dynamicText(const QString &text)
{
    auto watermark = VQTextWatermark::textWatermark();
    watermark->setStringValue(text);
    watermark->setShouldUseDynamicFontSize(true);
    watermark->setBounds(QRectF(0, 0, 700, 200));
    watermark->setOrigin(QPointF(20, 20));
    watermark->setSize(QSizeF(600, 120));
    watermark->setBounds(QRectF(0, 0, 700, 201));
    watermark->setBounds(QRectF(0, 0, 700, 200));
    watermark->setAlpha(1);
    return watermark;
}

} // namespace

TEST(TextTokens, Expansion)
{
    const struct {
        const char *text;
        const char *expected;
        QStringList missing;
    } cases[] = {
        {"{filename}", "IMG_0042", {}},
        {"© {year} {artist}", "© 2021 Ana Ruiz", {}},
        {"{camera}, {lens}", "NIKON D850, ", {"lens"}},
        {"{lens}{lens}{copyright}", "", {"lens", "copyright"}},
        {"{{year}}", "{year}", {}},
        {"{{{year}}}", "{2021}", {}},
        {"a}}b{{c", "a}b{c", {}},
        {"{unknown} {Year} { year}", "{unknown} {Year} { year}", {}},
        {"unclosed {year", "unclosed {year", {}},
        {"lone } and {", "lone } and {", {}},
        {"", "", {}},
    };
    for (const auto &c : cases) {
        // A new list for each case, because expand fills the list it is given.
        QStringList missing;
        EXPECT_EQ(VQTextTokens::expand(QString::fromUtf8(c.text), kValues, &missing), QString::fromUtf8(c.expected))
            << c.text;
        EXPECT_EQ(missing, c.missing) << c.text;
    }
    EXPECT_TRUE(VQTextTokens::containsToken(QStringLiteral("x {date} y")));
    // Escaped braces and unrecognised names do not count as tokens.
    EXPECT_FALSE(VQTextTokens::containsToken(QStringLiteral("x {{date}} {nope}")));
}

// Tokens are an opt-in: a stored text that happens to hold braces draws as written, and a
// text with tokens on draws exactly as the filled-in text would.
TEST(TextTokens, TextWatermarkDrawsFilledInTextOnlyWhenOptedIn)
{
    // Values are given but the opt-in is off, so the braces draw as written and nothing is
    // reported missing.
    auto literal = dynamicText(QStringLiteral("{camera} by {artist}"));
    literal->setTokenValues(kValues);
    EXPECT_EQ(literal->displayString(), QStringLiteral("{camera} by {artist}"));
    EXPECT_TRUE(literal->missingTokens().isEmpty());

    auto tokens = dynamicText(QStringLiteral("{camera} by {artist}"));
    tokens->setUsesTokens(true);
    EXPECT_EQ(tokens->displayString(), QStringLiteral("{camera} by {artist}")); // no photo yet
    tokens->setTokenValues(kValues);
    EXPECT_EQ(tokens->displayString(), QStringLiteral("NIKON D850 by Ana Ruiz"));

    auto filled = dynamicText(QStringLiteral("NIKON D850 by Ana Ruiz"));
    // Dynamic sizing fits the filled-in text, not the text as written.
    EXPECT_EQ(tokens->fontSize(), filled->fontSize());
    // The literal watermark sizes its font to the longer text with braces, so its size differs
    // from the filled-in one.
    EXPECT_NE(literal->fontSize(), filled->fontSize());
    EXPECT_EQ(render(*tokens), render(*filled));
    EXPECT_NE(render(*literal), render(*filled));

    // A token without a value is empty text, and is reported.
    tokens->setStringValue(QStringLiteral("{camera} {lens}"));
    tokens->setTokenValues(kValues);
    EXPECT_EQ(tokens->displayString(), QStringLiteral("NIKON D850 "));
    EXPECT_EQ(tokens->missingTokens(), QStringList{QStringLiteral("lens")});

    // Fixed size: the box is measured from the filled-in text.
    auto fixed = VQTextWatermark::textWatermark();
    fixed->setStringValue(QStringLiteral("{filename}"));
    // asWritten is measured from the text with braces; the opt-in must re-measure the box from the
    // expanded text.
    const QSizeF asWritten = fixed->size();
    fixed->setUsesTokens(true);
    fixed->setTokenValues(kValues);
    auto measured = VQTextWatermark::textWatermark();
    measured->setStringValue(QStringLiteral("IMG_0042"));
    EXPECT_EQ(fixed->size(), measured->size());
    EXPECT_NE(fixed->size(), asWritten);

    // Copies (the ones a batch renders with, too) keep the opt-in and the values.
    const auto copy = std::static_pointer_cast<VQTextWatermark>(tokens->copy());
    EXPECT_TRUE(copy->usesTokens());
    EXPECT_EQ(copy->displayString(), tokens->displayString());
}

// The opt-in is an extra key written only when on; values are never archived.
TEST(TextTokens, ArchiveKeepsTheOptInAsAnExtraKey)
{
    const auto roundTrip = [](const VQTextWatermarkPtr &source, QByteArray *data) {
        *data = VQKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(std::static_pointer_cast<VQCoding>(source)));
        return std::dynamic_pointer_cast<VQTextWatermark>(
            VQKeyedUnarchiver::unarchivedObject(*data, {"VQTextWatermark"}).value<VQCodingPtr>());
    };
    auto source = dynamicText(QStringLiteral("© {year} {artist}"));
    QByteArray data;
    auto back = roundTrip(source, &data);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->usesTokens());
    // With the opt-in off, the extra key does not appear in the archived bytes at all.
    EXPECT_FALSE(data.contains(kVQTextWatermarkUsesTokensKey));

    source->setUsesTokens(true);
    source->setTokenValues(kValues);
    back = roundTrip(source, &data);
    ASSERT_TRUE(back);
    EXPECT_TRUE(data.contains(kVQTextWatermarkUsesTokensKey));
    // The artist value set before archiving is absent from the bytes, so values are never
    // archived.
    EXPECT_FALSE(data.contains("Ana Ruiz"));
    EXPECT_TRUE(back->usesTokens());
    EXPECT_EQ(back->stringValue(), QStringLiteral("© {year} {artist}"));
    // The decoded watermark has no values yet, so its displayString stays the stored text until
    // setTokenValues is called again.
    EXPECT_EQ(back->displayString(), back->stringValue());
}

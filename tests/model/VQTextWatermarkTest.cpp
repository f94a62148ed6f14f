#include "graphics/VQGraphicsContext.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "base/VQRect.h"
#include "graphics/VQTextLayout.h"
#include "model/VQTextWatermark.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kHelvetica = QStringLiteral("Helvetica");
const QString kSample = QStringLiteral("Text...");

// The pixels of a rendering, white where nothing was drawn.
QImage render(VQWatermark &watermark, int width = 600, int height = 300)
{
    auto context = VQGraphicsContext::createBitmapContext(width, height);
    context->setFillColor(Qt::white);
    context->fillRect(QRectF(0, 0, width, height));
    watermark.renderInContext(*context);
    return context->createImage();
}

// The pixel rectangle of a y-up rectangle of a bitmap of the given height.
QRect pixelRect(const QRectF &r, int imageHeight)
{
    return QRect(QPoint(int(std::floor(minX(r))), imageHeight - int(std::ceil(maxY(r)))),
                 QPoint(int(std::ceil(maxX(r))) - 1, imageHeight - int(std::floor(minY(r))) - 1));
}

struct Ink {
    QRect box;   // bounding box of the dark pixels (image coordinates, y down)
    int count = 0;
    int darkest = 255;
};

Ink inkOf(const QImage &image, int threshold = 200)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            ink.darkest = std::min(ink.darkest, gray);
            if (gray < threshold) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.count;
            }
        }
    }
    return ink;
}

// A text watermark in fixed mode at an origin on bounds of the given size.
VQTextWatermarkPtr placedText(const QString &text, double fontSize, QPointF origin = {50, 60},
                              QRectF bounds = QRectF(0, 0, 600, 300))
{
    auto watermark = VQTextWatermark::textWatermark();
    watermark->setStringValue(text);
    watermark->setFontSize(fontSize);
    watermark->setOrigin(origin);
    watermark->setBounds(bounds);
    return watermark;
}

// The size the dynamic fitting must find, trying every candidate from the top.
double firstFittingSize(const QString &text, double w, double h)
{
    const double available = std::floor(float(w - 0.05 * w));
    double s = std::roundf(float(h)) + 2;
    do {
        s -= 2;
        const VQTextLayout layout(text, VQTextLayout::fontWithName(kHelvetica, s));
        const int k = layout.suggestLineBreak(available);
        const auto m = layout.lineMetrics(k);
        const double lineHeight = std::roundf(float(m.ascent)) + std::roundf(float(m.descent))
                                  + std::roundf(float(m.leading));
        if (k >= text.size() && lineHeight <= h)
            break;
    } while (s > 1.0);
    return s;
}

} // namespace

TEST(TextWatermark, FactoryMeasuresItsText)
{
    auto text = VQTextWatermark::textWatermark();
    EXPECT_EQ(text->type(), unsigned(VQWatermarkTypeText));
    EXPECT_EQ(text->title(), "Text");
    EXPECT_EQ(text->stringValue(), kSample);
    EXPECT_EQ(text->fontSize(), 96);
    EXPECT_EQ(text->fontName(), kHelvetica);
    EXPECT_EQ(text->fontColor(), QColor(Qt::black));
    EXPECT_FALSE(text->shouldUseDynamicFontSize());
    EXPECT_FALSE(text->shouldUseRelativeSize());
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->size(), VQAttributedStringDisplaySize(kSample, kHelvetica, 96));
}

// A size is an em in user-space units, on any surface: what is measured is what is drawn.
TEST(TextWatermark, SizesAreUserSpaceUnits)
{
    const QSizeF measured = VQAttributedStringDisplaySize(kSample, kHelvetica, 96);
    // Typographic line height of a sans face is 1.1 to 1.5 em, plus the 5 % margin.
    EXPECT_GT(measured.height(), 96 * 1.1 * 1.05);
    EXPECT_LT(measured.height(), 96 * 1.5 * 1.05);

    double previousWidth = 0;
    for (double size : {12.0, 24.0, 48.0, 96.0, 192.0}) {
        SCOPED_TRACE(size);
        const QSizeF s = VQAttributedStringDisplaySize(kSample, kHelvetica, size);
        EXPECT_GT(s.width(), previousWidth);
        EXPECT_NEAR(s.width() / measured.width(), size / 96, 0.01 * size / 96); // unhinted: linear
        previousWidth = s.width();
    }

    // Drawn: the ink of "H" is a cap height (about 0.7 em) high, not 4/3 of it as a
    // 96-dpi device would make it, and the ink of the sample is as wide as measured.
    for (const auto &[string, scaleCTM] : {std::pair{QStringLiteral("H"), 1.0}, std::pair{QStringLiteral("H"), 2.0},
                                           std::pair{kSample, 1.0}}) {
        SCOPED_TRACE(string.toStdString() + " scale " + std::to_string(scaleCTM));
        const VQTextLayout layout(string, VQTextLayout::fontWithName(kHelvetica, 96));
        auto context = VQGraphicsContext::createBitmapContext(800, 500);
        context->scaleCTM(scaleCTM, scaleCTM);
        layout.drawInRect(*context, QRectF(0, 0, 390, 240), Qt::black);
        // Transparent background: the ink is where the alpha is.
        const QImage image = context->createImage();
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    box |= QRect(x, y, 1, 1);
        ASSERT_FALSE(box.isEmpty());
        if (string == "H") {
            EXPECT_NEAR(box.height() / scaleCTM, 0.72 * 96, 0.06 * 96);
        } else {
            const double width = layout.lineMetrics().width;
            EXPECT_LE(box.width(), width + 1);
            EXPECT_GT(box.width(), 0.9 * width);
        }
    }
}

TEST(TextWatermark, DynamicSizeIsFirstCandidateThatFitsOnOneLine)
{
    const QString longText = QStringLiteral("A long line of text that cannot fit on one line at all here");
    struct Case {
        QString text;
        double w, h;
    } cases[] = {
        {kSample, 400, 100},  {kSample, 1000, 300}, {kSample, 200, 500},  {kSample, 37, 61},
        {kSample, 1500, 1001}, {longText, 900, 150}, {QStringLiteral("مرحبا بالعالم"), 300, 80},
        {QString(""), 300, 80}, // nothing to fit: the box height
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 in %2 x %3").arg(c.text).arg(c.w).arg(c.h).toStdString());
        EXPECT_EQ(VQAttributedStringSetDynamicSize(c.text, kHelvetica, c.w, c.h), firstFittingSize(c.text, c.w, c.h));
    }

    // The 400 × 100 box: a size counted down from 100 whose line fits 380 × 100, while
    // the line of the candidate above it does not.
    const double s = VQAttributedStringSetDynamicSize(kSample, kHelvetica, 400, 100);
    EXPECT_LT(s, 100);
    EXPECT_GT(s, 50);
    EXPECT_EQ(std::fmod(100 - s, 2.0), 0);
    const auto line = [](double size) {
        return VQTextLayout(kSample, VQTextLayout::fontWithName(kHelvetica, size)).lineMetrics();
    };
    EXPECT_LE(line(s).width, 380);
    EXPECT_LE(std::round(line(s).ascent) + std::round(line(s).descent) + std::round(line(s).leading), 100);
    EXPECT_TRUE(line(s + 2).width > 380
                || std::round(line(s + 2).ascent) + std::round(line(s + 2).descent) + std::round(line(s + 2).leading) > 100);

    // Nothing fits: the first candidate not above 1, by the parity of the height.
    EXPECT_EQ(VQAttributedStringSetDynamicSize(longText, kHelvetica, 50, 9), 1.0);
    EXPECT_EQ(VQAttributedStringSetDynamicSize(longText, kHelvetica, 50, 10), 0.0);

    // Degenerate boxes answer at once.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(VQAttributedStringSetDynamicSize(kSample, kHelvetica, 400, INFINITY), 1.0);
    EXPECT_EQ(VQAttributedStringSetDynamicSize(kSample, kHelvetica, NAN, 100), 1.0);
    EXPECT_EQ(VQAttributedStringSetDynamicSize(QString(), kHelvetica, 400, 100), 1.0);
    EXPECT_GT(VQAttributedStringSetDynamicSize(kSample, kHelvetica, 1e12, 1e9), 1.0);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(TextWatermark, StringSetterReMeasuresExceptEmptyOrNone)
{
    auto text = VQTextWatermark::textWatermark();
    const QSizeF sample = text->size();

    text->setStringValue(QStringLiteral("A longer text"));
    EXPECT_EQ(text->size(), VQAttributedStringDisplaySize(QStringLiteral("A longer text"), kHelvetica, 96));
    EXPECT_GT(text->size().width(), sample.width());

    const QSizeF longer = text->size();
    text->setStringValue(QString(""));
    EXPECT_EQ(text->stringValue(), "");
    EXPECT_EQ(text->size(), longer);
    // With no text, font changes leave the box alone too (it would otherwise collapse).
    text->setFontSize(40);
    EXPECT_EQ(text->size(), longer);

    text->setStringValue(kSample);
    text->setStringValue(QString());
    EXPECT_EQ(text->stringValue(), kSample);
    EXPECT_EQ(text->size(), VQAttributedStringDisplaySize(kSample, kHelvetica, 40));

    text->setFont(VQTextLayout::fontWithName(QStringLiteral("Helvetica-Bold"), 12));
    EXPECT_EQ(text->fontName(), "Helvetica-Bold");
    EXPECT_GT(text->size().width(), VQAttributedStringDisplaySize(kSample, kHelvetica, 40).width());
}

// Fixed-size text can be moved but not resized: no handles, though selected it is framed.
TEST(TextWatermark, HandlesOnlyInDynamicMode)
{
    const auto handlePixels = [](VQTextWatermark &text) {
        text.setFontColor(QColor()); // no text: only the frame and the handles draw
        text.setEditable(true);
        const QImage image = render(text);
        int frame = 0, handle = 0;
        const QRectF f = text.frame();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 100)
                    ++frame;
                const bool gray = c.red() < 230 && c.red() == c.green() && c.green() == c.blue();
                if (gray && !QRectF(minX(f) + 6, 300 - maxY(f) + 6, f.width() - 12, f.height() - 12).contains(x, y))
                    ++handle;
            }
        }
        return std::pair{frame, handle};
    };

    auto fixed = placedText(kSample, 48);
    const QRectF f = fixed->frame();
    for (const QPointF &corner : {QPointF(minX(f), minY(f)), QPointF(maxX(f), minY(f)), QPointF(minX(f), maxY(f)),
                                  QPointF(maxX(f), maxY(f)), QPointF(minX(f) + 2, minY(f) + 2)})
        EXPECT_EQ(fixed->handleUnderPoint(corner, 1.0), VQWatermarkHandleNone);
    const auto [fixedFrame, fixedHandles] = handlePixels(*fixed);
    EXPECT_GT(fixedFrame, 20);
    EXPECT_EQ(fixedHandles, 0);

    auto dynamic = placedText(kSample, 48);
    dynamic->setShouldUseDynamicFontSize(true);
    EXPECT_EQ(dynamic->handleUnderPoint(QPointF(minX(f), minY(f)), 1.0), VQWatermarkHandleBottomLeft);
    EXPECT_EQ(dynamic->handleUnderPoint(QPointF(maxX(f) - 1, maxY(f) - 1), 1.0), VQWatermarkHandleTopRight);
    const auto [dynamicFrame, dynamicHandles] = handlePixels(*dynamic);
    EXPECT_GT(dynamicFrame, 20);
    EXPECT_GT(dynamicHandles, 4 * 20);
}

TEST(TextWatermark, DynamicModeFitsFontToBox)
{
    // Fixed mode: bounds move the text but never change its size.
    auto fixed = placedText(kSample, 96);
    fixed->setBounds(QRectF(0, 0, 2000, 1000));
    EXPECT_EQ(fixed->fontSize(), 96);

    auto text = VQTextWatermark::textWatermark();
    text->setShouldUseDynamicFontSize(true);
    text->setShouldUseRelativeSize(true);
    text->setOrigin(QPointF(100, 100));
    text->setBounds(QRectF(0, 0, 1000, 500)); // first bounds: relative values computed
    const double placedWidth = text->drawRect().width();
    QRectF rect = text->drawRect();
    EXPECT_EQ(text->fontSize(), VQAttributedStringSetDynamicSize(kSample, kHelvetica, rect.width(), rect.height()));

    // Doubled image: the box doubles, the font follows it, and the box is not re-measured.
    text->setBounds(QRectF(0, 0, 2000, 1000));
    EXPECT_NEAR(text->size().width(), 2 * placedWidth, 1e-6);
    rect = text->drawRect();
    const double doubled = text->fontSize();
    EXPECT_EQ(doubled, VQAttributedStringSetDynamicSize(kSample, kHelvetica, rect.width(), rect.height()));
    EXPECT_GT(doubled, 150);

    // A handle drag to a smaller box refits as well and recomputes the relative values.
    text->resizeByMovingHandle(VQWatermarkHandleTopRight, QPointF(text->origin().x() + 300, 0));
    rect = text->drawRect();
    EXPECT_EQ(text->fontSize(), VQAttributedStringSetDynamicSize(kSample, kHelvetica, rect.width(), rect.height()));
    EXPECT_LT(text->fontSize(), doubled);
    EXPECT_NEAR(text->relativeSize().width(), rect.width() / 2000, 1e-9);
}

TEST(TextWatermark, CopyKeepsEverythingAndDrawsLikeSource)
{
    auto source = placedText(QStringLiteral("Copy me"), 48, QPointF(150, 80));
    source->setRotation(30);
    source->setShadow(0.6);
    source->setAlpha(0.8);
    source->setFontColor(QColor(200, 30, 30));
    source->setShouldUseDynamicFontSize(true);
    // A box whose proportions differ from the text's own: a copy must not re-measure it.
    source->setShouldResizeProportionally(false);
    source->resizeByMovingHandle(VQWatermarkHandleTopRight, QPointF(500, 250));
    const QImage sourceImage = render(*source);

    auto copy = std::dynamic_pointer_cast<VQTextWatermark>(source->copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqualToWatermark(source));
    EXPECT_EQ(copy->rotation(), 30);
    EXPECT_EQ(copy->stringValue(), source->stringValue());
    EXPECT_EQ(copy->fontName(), source->fontName());
    EXPECT_EQ(copy->fontSize(), source->fontSize());
    EXPECT_EQ(copy->fontColor(), source->fontColor());
    EXPECT_TRUE(copy->shouldUseDynamicFontSize());
    EXPECT_EQ(copy->size(), source->size());

    copy->setBounds(source->bounds());
    EXPECT_EQ(copy->fontSize(), source->fontSize());
    EXPECT_EQ(render(*copy), sourceImage);
}

TEST(TextWatermark, ArchiveRoundTrip)
{
    const auto roundTrip = [](const VQTextWatermarkPtr &source) {
        const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(
            QVariant::fromValue(std::static_pointer_cast<VQCoding>(source)));
        return std::dynamic_pointer_cast<VQTextWatermark>(
            VQKeyedUnarchiver::unarchivedObject(data, {"VQTextWatermark"}).value<VQCodingPtr>());
    };

    auto source = VQTextWatermark::textWatermark();
    source->setStringValue(QStringLiteral("Günther © 2024"));
    source->setFont(VQTextLayout::fontWithName(QStringLiteral("Helvetica-Bold"), 10));
    source->setFontSize(41.3);
    source->setFontColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f));
    source->setShouldUseDynamicFontSize(true);
    source->setRotation(15);
    source->setSize(QSizeF(333, 222)); // a placed box, not the measured size

    auto decoded = roundTrip(source);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->archiveClassName(), "VQTextWatermark");
    EXPECT_EQ(decoded->stringValue(), source->stringValue());
    EXPECT_EQ(decoded->fontName(), "Helvetica-Bold");
    EXPECT_EQ(decoded->fontSize(), double(41.3f));
    EXPECT_NEAR(decoded->fontColor().redF(), 0.2, 1e-6);
    EXPECT_NEAR(decoded->fontColor().alphaF(), 0.8, 1e-6);
    EXPECT_TRUE(decoded->shouldUseDynamicFontSize());
    EXPECT_EQ(decoded->rotation(), 15);
    EXPECT_TRUE(decoded->isVisible());
    EXPECT_EQ(decoded->size(), QSizeF(333, 222)); // dynamic: the box is kept

    // A fixed-size text's box follows its text: decoding measures it again.
    source->setShouldUseDynamicFontSize(false);
    decoded = roundTrip(source);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(),
              VQAttributedStringDisplaySize(source->stringValue(), "Helvetica-Bold", double(41.3f)));
    source->setShouldUseDynamicFontSize(true);

    // An empty text keeps its archived box instead of collapsing to nothing.
    source->setStringValue(QString(""));
    decoded = roundTrip(source);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->stringValue(), "");
    EXPECT_EQ(decoded->size(), QSizeF(333, 222));
}

// A text as the text settings make it: dynamic font size, relative size and position, its box
// dragged to proportions of its own. After presets.bin is read back, and in a copy, it draws
// the same pixels on images of every size.
TEST(TextWatermark, DynamicTextDrawsTheSameAfterAReloadAndACopy)
{
    auto source = VQTextWatermark::textWatermark();
    source->setStringValue(QStringLiteral("© Quillon 2026"));
    source->setFontColor(QColor(20, 60, 200));
    source->setShouldUseDynamicFontSize(true);
    source->setShouldUseRelativeSize(true);
    source->setShouldUseRelativePosition(true);
    source->setShouldResizeProportionally(false);
    source->setBounds(QRectF(0, 0, 800, 500));
    source->setOrigin(QPointF(60, 40));
    source->resizeByMovingHandle(VQWatermarkHandleTopRight, QPointF(560, 200));

    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(
        QVariant::fromValue(std::static_pointer_cast<VQCoding>(source)));
    auto reloaded = std::dynamic_pointer_cast<VQTextWatermark>(
        VQKeyedUnarchiver::unarchivedObject(data, {"VQTextWatermark"}).value<VQCodingPtr>());
    ASSERT_TRUE(reloaded);
    auto copied = std::dynamic_pointer_cast<VQTextWatermark>(source->copy());
    ASSERT_TRUE(copied);

    for (const QSize image : {QSize(1200, 900), QSize(640, 360)}) {
        SCOPED_TRACE(image.width());
        const QRectF bounds(0, 0, image.width(), image.height());
        for (const auto &watermark : {source, reloaded, copied})
            watermark->setBounds(bounds);
        const QImage expected = render(*source, image.width(), image.height());
        EXPECT_EQ(reloaded->size(), source->size());
        EXPECT_EQ(reloaded->fontSize(), source->fontSize());
        EXPECT_EQ(render(*reloaded, image.width(), image.height()), expected);
        EXPECT_EQ(render(*copied, image.width(), image.height()), expected);
    }
}

TEST(TextWatermark, DrawsUprightInsideItsRectangle)
{
    // Black on white, no shadow: ink only inside drawRect, and the "L" is upright and not
    // mirrored (its foot at the bottom, its stem on the left).
    auto text = placedText(QStringLiteral("L"), 120, QPointF(100, 40));
    const QImage plain = render(*text);
    const QRect rect = pixelRect(text->drawRect(), 300);
    const Ink ink = inkOf(plain);
    ASSERT_GT(ink.count, 500);
    EXPECT_TRUE(rect.contains(ink.box)) << "ink outside drawRect";
    EXPECT_LT(ink.darkest, 40);
    const auto darkIn = [&](const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(plain.pixel(x, y)) < 128;
        return n;
    };
    const QRect box = ink.box;
    EXPECT_GT(darkIn(QRect(box.left(), box.bottom() - 9, box.width(), 10)),
              2 * darkIn(QRect(box.left(), box.top(), box.width(), 10)));
    EXPECT_GT(darkIn(QRect(box.left(), box.top(), 10, box.height())),
              2 * darkIn(QRect(box.right() - 9, box.top(), 10, box.height())));

    // Shadow: pixels just outside the glyphs darken, the glyphs stay as dark, and the
    // shadow does not reach beyond three sigma of the ink.
    text->setShadow(1.0);
    const QImage shadowed = render(*text);
    int darkened = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const int before = qGray(plain.pixel(x, y)), after = qGray(shadowed.pixel(x, y));
            if (before == 255 && after < 245) {
                ++darkened;
                EXPECT_TRUE(ink.box.adjusted(-12, -12, 12, 12).contains(x, y)) << x << "," << y;
            }
            if (before < 40) {
                EXPECT_LT(after, 60);
            }
        }
    }
    EXPECT_GT(darkened, 200);

    // Half transparent: the text is gray, not black.
    text->setShadow(0);
    text->setAlpha(0.5);
    EXPECT_NEAR(inkOf(render(*text), 250).darkest, 128, 20);

    // Rotated: the ink stays inside the footprint.
    for (double rotation : {30.0, 90.0, 180.0, -45.0}) {
        SCOPED_TRACE(rotation);
        auto turned = placedText(kSample, 48, QPointF(80, 30));
        turned->setRotation(rotation);
        const Ink turnedInk = inkOf(render(*turned));
        EXPECT_GT(turnedInk.count, 300);
        EXPECT_TRUE(pixelRect(turned->frame(), 300).adjusted(-1, -1, 1, 1).contains(turnedInk.box));
    }

    // Nothing at all without a colour, when hidden, or with a box that is not finite.
    auto silent = placedText(kSample, 48);
    silent->setFontColor(QColor());
    EXPECT_EQ(inkOf(render(*silent), 255).count, 0);
    silent->setFontColor(Qt::black);
    silent->setVisible(false);
    EXPECT_EQ(inkOf(render(*silent), 255).count, 0);
    silent->setVisible(true);
    silent->setSize(QSizeF(INFINITY, 50));
    EXPECT_EQ(inkOf(render(*silent), 255).count, 0);
}

TEST(TextWatermark, WrapsInsideBoxAndDropsLinesBelow)
{
    const QString words = QStringLiteral("one two three four five six seven eight");
    auto text = placedText(words, 40, QPointF(50, 20));
    text->setShouldUseDynamicFontSize(true);

    text->setSize(QSizeF(220, 260)); // several lines fit
    const Ink tall = inkOf(render(*text));
    EXPECT_TRUE(pixelRect(text->drawRect(), 300).contains(tall.box));
    EXPECT_GT(tall.box.height(), 3 * 40);

    text->setSize(QSizeF(220, 60)); // one line fits, the rest is cut
    const Ink cut = inkOf(render(*text));
    EXPECT_TRUE(pixelRect(text->drawRect(), 300).contains(cut.box));
    EXPECT_GT(cut.box.height(), 20);
    EXPECT_LT(cut.box.height(), 60);
}

TEST(TextWatermark, HostileSizesDrawSafely)
{
    for (double size : {double(INFINITY), double(NAN), -5.0, 0.0, 1e30}) {
        SCOPED_TRACE(size);
        auto text = placedText(kSample, size, QPointF(10, 10));
        EXPECT_TRUE(std::isfinite(text->size().width()));
        render(*text, 200, 100);
    }
}

// A rotated, shadowed, half-transparent text in the top-right corner of a photo-sized
// gradient; set VQ_TEXT_CHECK_PNG to a path to look at it.
TEST(TextWatermark, RotatedTextInTopRightCorner)
{
    auto context = VQGraphicsContext::createBitmapContext(1200, 800);
    context->drawLinearGradient(VQGradient({QColor(250, 250, 245), QColor(120, 170, 220)}, {0.0, 1.0}),
                                QPointF(0, 0), QPointF(1200, 800));
    const QImage background = context->createImage();

    auto text = VQTextWatermark::textWatermark();
    text->setStringValue(QStringLiteral("Quillon ✓ Typo"));
    text->setFontSize(72);
    text->setRotation(20);
    text->setShadow(0.8);
    text->setAlpha(0.5);
    text->setFontColor(QColor(20, 20, 80));
    text->setBounds(QRectF(0, 0, 1200, 800));
    const QRectF frame = text->frame();
    text->setOrigin(QPointF(1200 - frame.width() - 40, 800 - frame.height() - 40));
    text->renderInContext(*context);
    const QImage image = context->createImage();
    if (qEnvironmentVariableIsSet("VQ_TEXT_CHECK_PNG"))
        image.save(qEnvironmentVariable("VQ_TEXT_CHECK_PNG"));

    const QRect footprint = pixelRect(text->frame(), 800).adjusted(-12, -12, 12, 12);
    EXPECT_EQ(footprint.top(), 40 - 12);
    int changed = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background.pixel(x, y)) {
                ++changed;
                ASSERT_TRUE(footprint.contains(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(changed, 2000);
}

// The renderer takes the decoded photo as its canvas when it fills the canvas exactly; the
// result must be what drawing the photo into a cleared canvas gives.

#include "graphics/VQGraphicsContext.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQWatermarkRendering.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

namespace {

// Encodes image with Qt's writer into memory. A non-empty comment is stored as a Description text
// entry, which gives the JPEG case decoder text that must not reach the rendered image.
QByteArray encoded(const QImage &image, const char *format, const QString &comment = QString())
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!comment.isEmpty())
        writer.setText(QStringLiteral("Description"), comment);
    writer.write(image);
    return bytes;
}

// The photo drawn into a cleared canvas, then the preset: the renderer's result by definition.
QImage drawnTheLongWay(const VQImageSource &source, VQPreset &preset, QSize size)
{
    // Asks for a thumbnail whose longer side is the output's longer side, for example 160 for the
    // halved 120 × 160 case, so that the photo is drawn into a rect of the output size.
    const QImage photo = source.createThumbnail(std::max(size.width(), size.height()));
    auto canvas = VQGraphicsContext::createBitmapContext(size.width(), size.height());
    // The canvas takes the photo's colour space, so the reference is drawn in the same space as
    // the renderer's canvas, which is the photo itself; otherwise the exact pixel comparison below
    // could not hold.
    canvas->bitmap()->setColorSpace(photo.colorSpace());
    const QRectF rect(0, 0, size.width(), size.height());
    // The image draw is bracketed by a save and a restore, so the preset renders with graphics
    // state that the draw has not touched.
    canvas->saveGState();
    canvas->drawImage(rect, photo);
    canvas->restoreGState();
    // Export mode and bounds covering the whole canvas are set on the preset passed in, which is
    // why the test gives this function a rendering copy of its own.
    preset.setEnableExportMode();
    preset.setWatermarkBounds(rect);
    preset.renderInContext(*canvas);
    return canvas->createImage();
}

} // namespace

TEST(RenderingCanvas, ThePhotoAsCanvasGivesTheSamePixels)
{
    auto preset = VQPreset::presetWithName(QStringLiteral("Shadowed"));
    auto text = VQTextWatermark::textWatermark();
    text->setStringValue(QStringLiteral("Quillon"));
    text->setFontColor(QColor(250, 240, 10, 200));
    text->setShadow(0.8);
    text->setRotation(0.3);
    text->setShouldUseDynamicFontSize(true);
    text->setShouldUseRelativePosition(true);
    text->setShouldUseRelativeSize(true);
    text->setRelativeQuadrant(VQRelativeQuadrantBottomRight);
    text->setRelativePosition(QPointF(0.05, 0.05));
    text->setRelativeSize(QSizeF(0.5, 0.15));
    preset->addWatermark(text);

    // Both images have position-dependent pixels, so any shift, flip or difference in blending
    // shows up in the comparison. The translucent alpha, (x + 2y) % 256, sweeps every level from 0
    // to 255.
    QImage opaque(320, 240, QImage::Format_RGB32);
    QImage translucent(150, 110, QImage::Format_ARGB32);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            opaque.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
            if (x < 150 && y < 110)
                translucent.setPixel(x, y, qRgba(x, y, 200, (x + 2 * y) % 256));
        }
    // Orientation 6 stores the photo sideways: its 320 × 240 pixels halve to 160 × 120 and then
    // turn to the expected 120 × 160.
    VQImageProperties sideways;
    sideways.setValue(kVQImagePropertyOrientation, 6);
    const struct {
        const char *name;
        QByteArray data;
        bool halve;
        QSize output;
    } cases[] = {
        {"JPEG stored sideways, halved", VQImageDestination::encodedData(opaque, sideways, "public.jpeg"), true, {120, 160}},
        {"JPEG with a comment", encoded(opaque, "jpeg", QStringLiteral("decoder text")), false, {320, 240}},
        {"PNG with transparency", encoded(translucent, "png"), false, {150, 110}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = VQImageSource::createWithData(c.data);
        ASSERT_NE(source, nullptr);
        // The one preset serves all cases, and only whether it resizes changes; with halve set, 50
        // % of the longer side is applied.
        preset->setShouldResize(c.halve);
        preset->setResizeMethod(VQResizeMethodPercentage);
        preset->setResizeConstraint(VQResizeConstraintLongerSide);
        preset->setResizeValue(50);
        const QImage rendered = CGImageCreateWatermarkedImageWithPreset(source.get(), preset->renderingCopy().get());
        // The size is asserted first, because comparing pixels between images of different sizes
        // tells nothing.
        ASSERT_EQ(rendered.size(), c.output);
        // A second rendering copy for the reference, so the export mode and bounds that
        // drawnTheLongWay sets do not touch the copy the renderer used.
        const auto reference = preset->renderingCopy();
        const QImage expected = drawnTheLongWay(*source, *reference, c.output);
        EXPECT_EQ(rendered.format(), expected.format());
        EXPECT_TRUE(rendered == expected) << "the pixels differ";
        // The JPEG case carries a Description text from encoded(). The rendered image must not
        // inherit that text, even though it is built on the decoded photo.
        EXPECT_TRUE(rendered.textKeys().isEmpty()) << "the decoder's text travels with the canvas";
        EXPECT_EQ(rendered.dotsPerMeterX(), expected.dotsPerMeterX());
    }
}

/*
 * Checks the pixellation filter against a pixel-by-pixel reference, then checks the pixellate
 * watermark as the preset's renderer draws it. noisePhoto makes a repeatable busy picture.
 * expectedPixellation recomputes each block's average directly. cropUp and the reference both
 * count y upward from the bottom row, as the filter's rectangles do. renderPreset repeats the
 * renderer's order: photo first, then the snapshot that becomes the pixellation source, then the
 * watermarks on top. Filter tests compare whole and partial outputs; watermark tests cover
 * defaults, copying, grid placement under scaling, overlaps, ordering against text, a missing
 * source and bad intensities.
 */
#include "graphics/VQGraphicsContext.h"
#include "graphics/VQPixellateFilter.h"
#include "model/VQPixellateWatermark.h"
#include "model/VQPreset.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cmath>
#include <map>

namespace {

// A busy picture: neighbouring pixels differ, so every block has its own average.
QImage noisePhoto(int w, int h, QImage::Format format = QImage::Format_ARGB32_Premultiplied, quint32 seed = 7)
{
    // Pixels are set in plain ARGB32 and converted afterwards, so setPixel takes unpremultiplied
    // values; only a requested ARGB32 photo gets random alpha, the others stay opaque at 255, and
    // the fixed seed makes every run identical.
    QImage photo(w, h, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            photo.setPixel(x, y, qRgba(int(random.bounded(256)), (x * 7) % 256, (y * 5) % 256,
                                       format == QImage::Format_ARGB32 ? int(random.bounded(256)) : 255));
    return photo.convertToFormat(format);
}

// The pixellation by its definition, pixel by pixel: each pixel takes the average of the
// premultiplied pixels whose centres share its grid square.
QImage expectedPixellation(const QImage &source, double side, QPointF centre, QRect extent)
{
    // Averages are taken over premultiplied values, so a nearly transparent pixel adds little to
    // the colour sums.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int h = src.height();
    // A pixel's block is the floor of its centre's offset from the grid centre over the side, e.g.
    // side 5, centre 150: pixel 4 gives floor(-29.1) = -30 and pixel 5 gives floor(-28.9) = -29,
    // so a block edge falls at x = 5.
    const auto block = [&](int i, double c) { return qint64(std::floor((i + 0.5 - c) / side)); };
    // Keyed by (column, row) of the block; slots 0–3 sum alpha, red, green, blue and slot 4 counts
    // the pixels.
    std::map<std::pair<qint64, qint64>, std::array<quint64, 5>> sums;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < src.width(); ++i) {
            // Reads row h - 1 - j so that j counts up from the bottom row.
            const QRgb p = src.pixel(i, h - 1 - j);
            auto &s = sums[{block(i, centre.x()), block(j, centre.y())}];
            s[0] += qAlpha(p), s[1] += qRed(p), s[2] += qGreen(p), s[3] += qBlue(p), s[4] += 1;
        }
    // Pixels whose block holds no source pixel are skipped and stay transparent.
    QImage out(extent.width(), extent.height(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int j = extent.y(); j < extent.y() + extent.height(); ++j)
        for (int i = extent.x(); i < extent.x() + extent.width(); ++i) {
            const auto it = sums.find({block(i, centre.x()), block(j, centre.y())});
            if (it == sums.end())
                continue;
            const auto &s = it->second;
            // Rounds to nearest by adding half the count before dividing, e.g. a sum of 7 over 2
            // pixels gives (7 + 1) / 2 = 4.
            const auto mean = [&](int k) { return int((s[k] + s[4] / 2) / s[4]); };
            // Flips back: the highest y in the extent lands on the output's top row.
            out.setPixel(i - extent.x(), extent.y() + extent.height() - 1 - j,
                         qRgba(mean(1), mean(2), mean(3), mean(0)));
        }
    return out;
}

// A QImage crop addressed with y up.
QImage cropUp(const QImage &image, int x, int y, int w, int h)
{
    // Converts a y-up rectangle to QImage rows, e.g. height 300, y 50, h 130 starts at row 120.
    return image.copy(x, image.height() - y - h, w, h);
}

// The renderer's steps, by hand: the photo drawn into the canvas, its snapshot handed to
// the preset, bounds set, the watermarks drawn. scale > 1 draws a scaled user space, as the
// editor on a high-density screen does.
QImage renderPreset(VQPreset &preset, const QImage &photo, double scale = 1.0)
{
    auto context = VQGraphicsContext::createBitmapContext(photo.width(), photo.height());
    context->scaleCTM(scale, scale);
    // At scale 2 a 400×300 photo fills a 200×150 user space, so watermark coordinates must be
    // halved to land on the same canvas pixels.
    const QRectF bounds(0, 0, photo.width() / scale, photo.height() / scale);
    context->drawImage(bounds, photo);
    // The snapshot is taken after the photo and before any watermark, which is why a pixellation
    // shows only the photo.
    preset.setPixellateImageSource(context->createImage());
    preset.setEnableExportMode();
    preset.setWatermarkBounds(bounds);
    preset.renderInContext(*context);
    return context->createImage();
}

// Origin and size are absolute; intensity 20 is the block side the tests expect at scale 1.
std::shared_ptr<VQPixellateWatermark> pixellateAt(QRectF rect, double intensity = 20)
{
    auto watermark = VQPixellateWatermark::pixellateWatermark();
    watermark->setOrigin(QPointF(rect.x(), rect.y()));
    watermark->setSize(rect.size());
    watermark->setIntensity(intensity);
    return watermark;
}

} // namespace

TEST(PixellateFilter, BlocksAverageTheirPixels)
{
    // The cases cover a grid centre off the picture, a fractional side, a negative centre, a
    // format without alpha channel order of its own, and a side wider than the whole picture.
    struct Case {
        QSize size;
        double side;
        QPointF centre;
        QImage::Format format;
    } cases[] = {
        {{23, 17}, 5, {150, 150}, QImage::Format_ARGB32_Premultiplied},
        {{23, 17}, 4, {2, 3}, QImage::Format_RGB32},
        {{19, 21}, 3.5, {7.25, -4}, QImage::Format_ARGB32},
        {{16, 9}, 6, {1, 1}, QImage::Format_RGB888},
        {{12, 8}, 40, {150, 150}, QImage::Format_ARGB32_Premultiplied}, // one block over all
    };
    for (const Case &c : cases) {
        const QImage source = noisePhoto(c.size.width(), c.size.height(), c.format);
        const VQPixellateFilter filter(source, c.side, c.centre);
        const QRect extent = filter.outputExtent();
        // The output covers the image and ends on block edges around it.
        EXPECT_TRUE(extent.contains(QRect(QPoint(0, 0), c.size))) << c.side;
        // Exact equality: the filter's rounding and block edges must match the reference bit for
        // bit.
        EXPECT_EQ(filter.createImage(), expectedPixellation(source, c.side, c.centre, extent)) << c.side;
    }
}

// Any part computed alone is exactly that part of the complete output.
TEST(PixellateFilter, PartsMatchTheWholeOutput)
{
    const QImage source = noisePhoto(300, 200);
    // 20 gives whole-pixel block edges; 7.3 puts edges between pixels.
    for (const double side : {20.0, 7.3}) {
        const VQPixellateFilter filter(source, side, QPointF(150, 150));
        const QRect extent = filter.outputExtent();
        const QImage whole = filter.createImage();
        // Regions: the whole image, an inner patch, one running past the far corner, one starting
        // at negative coordinates, and a single pixel.
        for (const QRect region : {QRect(0, 0, 300, 200), QRect(33, 41, 57, 29), QRect(290, 190, 40, 40),
                                   QRect(-30, -25, 50, 40), QRect(140, 140, 1, 1)}) {
            const QImage part = filter.createImage(region);
            // Only the part of the region inside the extent is compared; the rest has no output to
            // match.
            const QRect inside = region.intersected(extent);
            ASSERT_EQ(part.size(), region.size());
            EXPECT_EQ(cropUp(part, inside.x() - region.x(), inside.y() - region.y(), inside.width(), inside.height()),
                      cropUp(whole, inside.x() - extent.x(), inside.y() - extent.y(), inside.width(), inside.height()))
                << side << " " << region.x() << "," << region.y();
        }
        // Nothing outside the output.
        const QImage far = filter.createImage(QRect(-500, -500, 10, 10));
        // A region far outside the output comes back transparent.
        EXPECT_EQ(qAlpha(far.pixel(5, 5)), 0);
    }
    // Blocks under one pixel leave the picture as it was; bad input gives no output.
    EXPECT_EQ(VQPixellateFilter(source, 0.2, QPointF(150, 150)).createImage(), source);
    EXPECT_EQ(VQPixellateFilter(source, std::nan(""), QPointF(150, 150)).createImage(), source);
    EXPECT_TRUE(VQPixellateFilter(QImage(), 20, QPointF(150, 150)).createImage().isNull());
    EXPECT_TRUE(VQPixellateFilter(source, 1e300, QPointF(150, 150)).createImage(QRect(0, 0, 0, 5)).isNull());
}

TEST(PixellateWatermark, FactoryAndCopy)
{
    auto watermark = VQPixellateWatermark::pixellateWatermark();
    EXPECT_EQ(watermark->type(), unsigned(VQWatermarkTypePixellate));
    EXPECT_EQ(watermark->title(), "Image");
    EXPECT_EQ(watermark->size(), QSizeF(300, 100));
    EXPECT_EQ(watermark->intensity(), 20.0);
    EXPECT_FALSE(watermark->shouldResizeProportionally());
    EXPECT_FALSE(watermark->shouldUseRelativePosition());
    EXPECT_TRUE(watermark->isVisible());

    // The copy keeps the intensity but not the source picture set here.
    watermark->setImage(noisePhoto(10, 10));
    watermark->setIntensity(33);
    auto copy = std::dynamic_pointer_cast<VQPixellateWatermark>(watermark->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->intensity(), 33.0);
    EXPECT_TRUE(copy->image().isNull());

    auto preset = VQPreset::presetWithName("P");
    preset->addWatermark(watermark);
    QCoreApplication::processEvents();
    // Adding to a preset turns on relative position and size, which the factory left off.
    EXPECT_TRUE(watermark->shouldUseRelativePosition());
    EXPECT_TRUE(watermark->shouldUseRelativeSize());
}

// In the renderer the blocks are intensity × the context's scale source pixels, on the grid
// through (150, 150); inside the rectangle the output is the pixellation of the whole photo,
// outside it the photo is untouched.
TEST(PixellateWatermark, BlocksInTheRenderer)
{
    const QImage photo = noisePhoto(400, 300);
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto preset = std::make_shared<VQPreset>();
        // Canvas pixels; the watermark's rectangle is divided by the scale to reach user space.
        const QRect rect(70, 50, 210, 130); // in canvas pixels
        auto watermark = pixellateAt(QRectF(rect.x() / scale, rect.y() / scale, rect.width() / scale,
                                            rect.height() / scale));
        preset->insertWatermark(watermark, 0);
        const QImage out = renderPreset(*preset, photo, scale);

        // The block side in canvas pixels is intensity × scale: 20 at scale 1, 40 at scale 2.
        const int side = int(20 * scale);
        const VQPixellateFilter filter(photo, side, QPointF(150, 150));
        const QRect extent = filter.outputExtent();
        EXPECT_EQ(cropUp(out, rect.x(), rect.y(), rect.width(), rect.height()),
                  cropUp(filter.createImage(), rect.x() - extent.x(), rect.y() - extent.y(), rect.width(), rect.height()));

        // Along a row the colour changes only on the grid lines, and on each of them.
        const int row = out.height() - 1 - (rect.y() + 7);
        int changes = 0;
        for (int x = rect.x() + 1; x < rect.x() + rect.width(); ++x) {
            if (out.pixel(x, row) != out.pixel(x - 1, row)) {
                ++changes;
                // Adding side before the second modulo keeps negative offsets positive, e.g. side
                // 20, x 70: (-80 % 20 + 20) % 20 = 0.
                EXPECT_EQ(((x - 150) % side + side) % side, 0) << x;
            }
        }
        // x runs 71–279; grid lines in that span at side 20 are 90, 110 … 270 (10 of them), at
        // side 40 are 110, 150, 190, 230, 270 (5).
        EXPECT_EQ(changes, scale == 1.0 ? 10 : 5);

        // Outside the rectangle: the photo.
        EXPECT_EQ(cropUp(out, 0, 0, 400, rect.y()), cropUp(photo, 0, 0, 400, rect.y()));
        EXPECT_EQ(cropUp(out, rect.x() + rect.width(), 0, 400 - rect.x() - rect.width(), 300),
                  cropUp(photo, rect.x() + rect.width(), 0, 400 - rect.x() - rect.width(), 300));
    }
}

TEST(PixellateWatermark, OverlappingWatermarksShareTheirBlocks)
{
    const QImage photo = noisePhoto(400, 300);
    const QRectF a(40, 30, 200, 150), b(130, 95, 230, 170);
    const auto renderWith = [&](std::initializer_list<QRectF> rects) {
        auto preset = std::make_shared<VQPreset>();
        for (const QRectF &r : rects)
            preset->insertWatermark(pixellateAt(r), 0);
        return renderPreset(*preset, photo);
    };
    const QImage onlyA = renderWith({a}), onlyB = renderWith({b}), both = renderWith({a, b});
    // The intersection of a (40–240, 30–180) and b (130–360, 95–265).
    const QRect overlap(130, 95, 110, 85);
    const QImage expected = cropUp(onlyA, overlap.x(), overlap.y(), overlap.width(), overlap.height());
    EXPECT_EQ(cropUp(onlyB, overlap.x(), overlap.y(), overlap.width(), overlap.height()), expected);
    EXPECT_EQ(cropUp(both, overlap.x(), overlap.y(), overlap.width(), overlap.height()), expected);
    // Guards against a pass in which nothing was pixellated at all.
    EXPECT_NE(expected, cropUp(photo, overlap.x(), overlap.y(), overlap.width(), overlap.height()));
}

// The pixellation shows the photo alone, not a watermark drawn before it.
TEST(PixellateWatermark, ShowsThePhotoNotAnEarlierText)
{
    const QImage photo = noisePhoto(400, 300);
    auto text = VQTextWatermark::textWatermark();
    text->setStringValue(QStringLiteral("WWWW"));
    text->setFontColor(Qt::black);
    text->setFontSize(120);
    text->setOrigin(QPointF(10, 80));
    // Relative placement is switched off on both, so the given origins and sizes are used.
    text->setShouldUseRelativePosition(false);
    text->setShouldUseRelativeSize(false);
    auto pixellate = pixellateAt(QRectF(0, 0, 200, 300));
    pixellate->setShouldUseRelativePosition(false);
    pixellate->setShouldUseRelativeSize(false);
    auto preset = std::make_shared<VQPreset>();
    preset->insertWatermark(text, 0);
    // Inserted at index 0 after the text, the pixellation is top-most and drawn after it.
    preset->insertWatermark(pixellate, 0);
    const QImage out = renderPreset(*preset, photo);

    const VQPixellateFilter filter(photo, 20, QPointF(150, 150));
    const QRect extent = filter.outputExtent();
    // The left half equals the photo's pixellation, with no trace of the text under it.
    EXPECT_EQ(cropUp(out, 0, 0, 200, 300), cropUp(filter.createImage(), -extent.x(), -extent.y(), 200, 300));
    // The text is there beside the pixellation.
    EXPECT_NE(cropUp(out, 200, 0, 200, 300), cropUp(photo, 200, 0, 200, 300));
}

TEST(PixellateWatermark, WithoutASourceNothingIsDrawn)
{
    auto watermark = pixellateAt(QRectF(10, 10, 50, 50));
    watermark->setBounds(QRectF(0, 0, 100, 100));
    // Editable, so a frame and handles would be drawn if anything were.
    watermark->setEditable(true);
    auto context = VQGraphicsContext::createBitmapContext(100, 100);
    watermark->renderInContext(*context);
    const QImage out = context->createImage();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(qAlpha(out.pixel(x, y)), 0);
    // With a source, the frame and handles come with it.
    watermark->setImage(noisePhoto(100, 100));
    watermark->renderInContext(*context);
    // (60, 60) in y-up terms is the rectangle's far corner, where a handle is drawn once a source
    // exists.
    EXPECT_NE(context->createImage().pixel(60, 100 - 1 - 60), out.pixel(60, 100 - 1 - 60));
}

// Intensities from a damaged preset neither crash nor run away.
TEST(PixellateWatermark, HostileIntensities)
{
    const QImage photo = noisePhoto(300, 200);
    for (const double intensity : {std::nan(""), -5.0, 0.0, 1e30, HUGE_VAL}) {
        auto preset = std::make_shared<VQPreset>();
        preset->insertWatermark(pixellateAt(QRectF(20, 20, 100, 100), intensity), 0);
        const QImage out = renderPreset(*preset, photo);
        // Only the size is checked: the render must finish for NaN, negative, zero, huge and
        // infinite sides.
        EXPECT_EQ(out.size(), photo.size()) << intensity;
    }
}

/*
 * Encodes images with VQGifCodec::encode, decodes the result with Qt's own GIF reader, and
 * compares the decoded pixels against the originals. Images with few colours must come back
 * exactly, transparency included; images with many colours must stay within a small per-channel
 * error of the source. Inputs a GIF cannot hold, such as no frames, a side above 65535 or frames
 * of different sizes, must yield empty output, and the first two cases also leave a message in the
 * error string.
 */
#include "imageio/VQGifCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Reads frames until the reader fails, so invalid or empty data yields an empty list; frames are
// converted to ARGB32 so pixel() comparisons use one format.
QList<QImage> decodeAll(const QByteArray &gif)
{
    QBuffer buffer;
    buffer.setData(gif);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QList<QImage> frames;
    QImage frame;
    while (reader.read(&frame))
        frames.append(frame.convertToFormat(QImage::Format_ARGB32));
    return frames;
}

// Largest absolute difference in red, green or blue over all pixels, ignoring alpha; it walks a's
// dimensions, so b must be at least as large.
int largestChannelError(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(VQGifCodec, FewColoursExactlyAndTransparencyKept)
{
    // Five colours and a transparent corner: nothing to choose, every pixel comes back.
    QImage image(40, 30, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(1, 2, 3), qRgb(250, 250, 250), qRgb(90, 0, 200)};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x < 8 && y < 8 ? qRgba(0, 0, 0, 0) : colours[(x / 8 + y / 6) % 5]);
    QString error;
    const QList<QImage> back = decodeAll(VQGifCodec::encode({{image, 0}}, -1, &error));
    ASSERT_EQ(back.size(), 1) << qPrintable(error);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb expected = image.pixel(x, y), got = back.first().pixel(x, y);
            ASSERT_EQ(qAlpha(got), qAlpha(expected)) << x << "," << y;
            // Only opaque pixels are compared by colour, because the colour stored under a fully
            // transparent pixel is not part of what must survive.
            if (qAlpha(expected) == 255) {
                ASSERT_EQ(got, expected) << x << "," << y;
            }
        }
}

TEST(VQGifCodec, ManyColoursGetAPaletteThatFollowsThePicture)
{
    // 65536 colours: red across, green down. A palette of 256 covers them in a grid of
    // about 16 × 16 steps, so no pixel may be far from its own colour.
    QImage ramp(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ramp.setPixel(x, y, qRgb(x, y, 96));
    // With 65536 distinct colours the palette must use all 256 entries it is allowed.
    EXPECT_EQ(VQGifCodec::palette(ramp, 256).size(), 256);
    QString error;
    const QList<QImage> back = decodeAll(VQGifCodec::encode({{ramp, 0}}, -1, &error));
    ASSERT_EQ(back.size(), 1) << qPrintable(error);
    // A tolerance of 16 matches one step of a 16 × 16 grid spread across the 0 to 255 range of red
    // and green.
    EXPECT_LE(largestChannelError(ramp.convertToFormat(QImage::Format_ARGB32), back.first()), 16);

    // A photo-like sky: a smooth gradient with a small bright disc must keep both.
    QImage sky(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            sky.setPixel(x, y, (x - 220) * (x - 220) + (y - 50) * (y - 50) < 400 ? qRgb(255, 246, 216)
                                                                                : qRgb(45 + y * 170 / 200, 95 + y * 137 / 200, 158 + y * 87 / 200));
    const QList<QImage> skyBack = decodeAll(VQGifCodec::encode({{sky, 0}}, -1, &error));
    ASSERT_EQ(skyBack.size(), 1);
    // A tighter bound of 8 requires palette entries for both the small disc and the smooth
    // gradient, not just the dominant area.
    EXPECT_LE(largestChannelError(sky.convertToFormat(QImage::Format_ARGB32), skyBack.first()), 8);
}

TEST(VQGifCodec, RefusesWhatGifCannotHold)
{
    QString error;
    // An empty frame list gives empty output and a message.
    EXPECT_TRUE(VQGifCodec::encode({}, -1, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // A width of 70000 does not fit the 16-bit dimension fields of the GIF format, and the error
    // names the 65535 limit.
    QImage wide(70000, 1, QImage::Format_RGB32);
    wide.fill(Qt::red);
    EXPECT_TRUE(VQGifCodec::encode({{wide, 0}}, -1, &error).isEmpty());
    EXPECT_TRUE(error.contains("65535")) << qPrintable(error);
    QImage a(10, 10, QImage::Format_RGB32), b(12, 10, QImage::Format_RGB32);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    // Two frames of different sizes are refused together; only the empty result is checked here.
    EXPECT_TRUE(VQGifCodec::encode({{a, 100}, {b, 100}}, 0, &error).isEmpty());
}

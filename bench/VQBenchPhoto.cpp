/*
 * Builds deterministic photo-like test images and camera JPEGs for the benchmarks. createImage
 * layers four passes onto an RGB32 image: a coarse colour grid scaled up smoothly, random shapes
 * and strokes, masked fine texture, and per-pixel grain. All of it is drawn from one seeded
 * xorshift generator, so the order of the random draws fixes the pixels. createJPEG encodes that
 * image, replaces its EXIF in memory through Exiv2 and reads the bytes back. writeJPEG only saves
 * that result to a file.
 */
#include "VQBenchPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// A small, fast, deterministic generator (xorshift32); never seeded with 0.
struct Random {
    quint32 state;
    // Xorshift stays at zero forever once its state is zero, so a mixed seed that lands on zero is
    // moved to 1.
    explicit Random(quint32 seed) : state(seed * 2654435761u + 0x9E3779B9u) { if (!state) state = 1; }
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // n must be positive: zero would divide by zero in the modulo.
    int bounded(int n) { return int(next() % quint32(n)); }
    // Dividing by 2^32 keeps the result in [0, 1), never reaching 1.
    double unit() { return double(next()) / 4294967296.0; }
};

// Answers an empty array when the writer fails; both callers test for that.
QByteArray encodeJPEG(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // Cameras write baseline files; a progressive one would not be decoded at reduced size.
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

std::string rational(double value, int denominator)
{
    // Rounds to the nearest step, for non-negative values: rational(25.2, 100) gives int(2520.5) =
    // 2520, so "2520/100".
    return std::to_string(int(value * denominator + 0.5)) + "/" + std::to_string(denominator);
}

std::string degrees(double value)
{
    // Splits decimal degrees into the EXIF degrees, minutes and seconds triple: 48.857 gives d =
    // 48, minutes = 51.42, m = 51, seconds 25.2, so "48/1 51/1 2520/100".
    const int d = int(value);
    const double minutes = (value - d) * 60;
    const int m = int(minutes);
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + rational((minutes - m) * 60, 100);
}

} // namespace

QImage VQBenchPhoto::createImage(int width, int height, quint32 seed)
{
    Random random(seed);
    // Broad colour fields: a coarse grid of colours, sky above and ground below, smoothly
    // interpolated to the full size.
    const int cell = 96;
    // The extra two cells keep the grid at least 2 × 2 for small images and let it cover the edges
    // once scaled: a width of 6000 gives 62 + 2 = 64 columns.
    const int gw = width / cell + 2, gh = height / cell + 2;
    QImage field(gw, gh, QImage::Format_RGB32);
    for (int y = 0; y < gh; ++y) {
        // t runs from 0 at the top row towards 1 at the bottom, so red rises and blue falls down
        // the picture.
        const double t = double(y) / gh;
        for (int x = 0; x < gw; ++x) {
            const int jitter = random.bounded(40) - 20;
            const int r = std::clamp(int(90 + 90 * t) + jitter + random.bounded(30), 0, 255);
            const int g = std::clamp(int(140 + 20 * t) + jitter + random.bounded(30), 0, 255);
            const int b = std::clamp(int(220 - 150 * t) + jitter + random.bounded(30), 0, 255);
            field.setPixel(x, y, qRgb(r, g, b));
        }
    }
    // The conversion keeps the result RGB32, which the grain pass relies on when it treats each
    // scan line as QRgb values.
    QImage image = field.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);

    // Subjects: hard-edged shapes and thin strokes, the detail a photo has.
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Sizes the shapes to the picture, with a floor of 8 pixels: 6000 × 4000 gives a unit of
        // 100.
        const int unit = std::max(8, std::min(width, height) / 40);
        for (int i = 0; i < 60; ++i) {
            // Alpha lies between 120 and 255, so shapes range from translucent to opaque.
            const QColor color(random.bounded(256), random.bounded(256), random.bounded(256), 120 + random.bounded(136));
            const double cx = random.unit() * width, cy = random.unit() * height;
            const double w = unit * (1 + random.unit() * 6), h = unit * (1 + random.unit() * 6);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            // The shape kind cycles with i: ellipse, rectangle, then a closed cubic curve.
            switch (i % 3) {
            case 0: painter.drawEllipse(QRectF(cx, cy, w, h)); break;
            case 1: painter.drawRect(QRectF(cx, cy, w, h)); break;
            default: {
                QPainterPath path(QPointF(cx, cy));
                path.cubicTo(cx + w, cy - h, cx + 2 * w, cy + h, cx + w / 2, cy + 2 * h);
                path.closeSubpath();
                painter.drawPath(path);
            }
            }
        }
        // The product is taken in 64 bits so large sizes cannot overflow int: 6000 × 4000 / 60000
        // gives 400 strokes, with at least 20.
        const int strokes = std::max(20, int(qint64(width) * height / 60000));
        for (int i = 0; i < strokes; ++i) {
            painter.setPen(QPen(QColor(random.bounded(256), random.bounded(256), random.bounded(256)),
                                1 + random.unit() * unit / 6));
            const QPointF a(random.unit() * width, random.unit() * height);
            painter.drawLine(a, a + QPointF((random.unit() - 0.5) * unit * 8, (random.unit() - 0.5) * unit * 8));
        }
    }

    // Texture (foliage, fabric, gravel) over some regions and not others: fine noise a few
    // pixels across, faded in and out by a coarse mask.
    QImage fine(std::max(1, width / 2), std::max(1, height / 2), QImage::Format_Grayscale8);
    // The noise is made at half resolution and scaled up, so each grain spreads over about two
    // pixels.
    for (int y = 0; y < fine.height(); ++y) {
        uchar *row = fine.scanLine(y);
        for (int x = 0; x < fine.width(); ++x)
            row[x] = uchar(random.next() >> 24);
    }
    fine = fine.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage mask(gw, gh, QImage::Format_Grayscale8);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
            mask.scanLine(y)[x] = uchar(std::clamp(random.bounded(512) - 200, 0, 255));
    mask = mask.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // Grain: luminance noise with a little colour in it.
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *texture = fine.constScanLine(y), *amount = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // One draw per pixel supplies every noise bit below, so the grain costs a single
            // generator step per pixel.
            const quint32 n = random.next();
            // Two 3-bit values minus 7 give a luminance shift in -7..7 that favours small values.
            // The texture adds at most about ±42, scaled by the mask.
            const int luma = int(n & 7) + int((n >> 3) & 7) - 7 + (int(texture[x]) - 128) * amount[x] / 768;
            // Each chroma shift lies in -1..2 and is applied to red and blue only.
            const int cr = int((n >> 6) & 3) - 1, cb = int((n >> 8) & 3) - 1;
            const QRgb p = row[x];
            row[x] = qRgb(std::clamp(qRed(p) + luma + cr, 0, 255), std::clamp(qGreen(p) + luma, 0, 255),
                          std::clamp(qBlue(p) + luma + cb, 0, 255));
        }
    }
    return image;
}

QByteArray VQBenchPhoto::createJPEG(int width, int height, quint32 seed, unsigned orientation, bool gps)
{
    const QImage image = createImage(width, height, seed);
    const QByteArray jpeg = encodeJPEG(image, 90);
    if (jpeg.isEmpty())
        return QByteArray();
    try {
        // Opens the encoded bytes in memory. The EXIF built below replaces whatever metadata the
        // encoder wrote.
        auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), long(jpeg.size()));
        if (!file.get())
            return QByteArray();
        file->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Quillon";
        exif["Exif.Image.Model"] = "Bench Camera";
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        exif["Exif.Image.XResolution"] = Exiv2::Rational(300, 1);
        exif["Exif.Image.YResolution"] = Exiv2::Rational(300, 1);
        exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
        exif["Exif.Image.Software"] = "quillon_bench";
        exif["Exif.Image.DateTime"] = "2024:05:17 10:21:33";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:17 10:21:33";
        exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 250);
        exif["Exif.Photo.FNumber"] = Exiv2::Rational(56, 10);
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        exif["Exif.Photo.FocalLength"] = Exiv2::Rational(35, 1);
        exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
        if (gps) {
            // Small seed-dependent offsets give each photo its own position: seed 7 gives 48.857
            // and 2.357.
            const double latitude = 48.85 + (seed % 100) * 0.001, longitude = 2.35 + (seed % 37) * 0.001;
            exif["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
            exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
            exif["Exif.GPSInfo.GPSLatitude"] = degrees(latitude);
            exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
            exif["Exif.GPSInfo.GPSLongitude"] = degrees(longitude);
            exif["Exif.GPSInfo.GPSAltitudeRef"] = "0";
            exif["Exif.GPSInfo.GPSAltitude"] = "35/1";
            exif["Exif.GPSInfo.GPSTimeStamp"] = "10/1 21/1 33/1";
            exif["Exif.GPSInfo.GPSDateStamp"] = "2024:05:17";
        }
        // A camera's embedded preview.
        const QByteArray thumbnail = encodeJPEG(image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), 75);
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(thumbnail.constData()),
                                                long(thumbnail.size()));
        file->setExifData(exif);
        // Rewrites the in-memory file; its io must then be reopened and read from the start to
        // obtain the new bytes.
        file->writeMetadata();
        Exiv2::BasicIo &io = file->io();
        if (io.open() != 0)
            return QByteArray();
        QByteArray result(long(io.size()), Qt::Uninitialized);
        io.seek(0, Exiv2::BasicIo::beg);
        const long read = io.read(reinterpret_cast<Exiv2::byte *>(result.data()), long(result.size()));
        io.close();
        // A short read yields an empty array rather than a truncated file.
        return read == result.size() ? result : QByteArray();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "VQBenchPhoto: %s\n", e.what());
        return QByteArray();
    }
}

bool VQBenchPhoto::writeJPEG(const QString &path, int width, int height, quint32 seed, unsigned orientation, bool gps)
{
    const QByteArray data = createJPEG(width, height, seed, orientation, gps);
    if (data.isEmpty())
        return false;
    QFile file(path);
    // False when the file cannot be opened, is written short, or fails to flush.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

#pragma GCC diagnostic pop

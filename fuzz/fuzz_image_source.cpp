// Any bytes through the image source, as the batch sees a file: its type, its properties
// (metadata through exiv2), a thumbnail, the full decode, and the metadata copied into a
// newly encoded file of the same type; the frames of an animation; for JPEGs, the full-size
// save that keeps the blocks outside its marks.

#include "FuzzSupport.h"

#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "imageio/VQJpegCoefficientWriter.h"
#include "model/VQPixellateWatermark.h"
#include "model/VQPreset.h"
#include "model/VQShapeWatermark.h"
#include "pipeline/VQFullSizeJpegWriter.h"
#include "pipeline/VQWatermarkRendering.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    VQFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto source = VQImageSource::createWithData(bytes);
    if (!source)
        return 0;
    const VQImageProperties properties = source->properties();
    for (const QString &key : properties.keys())
        (void)properties.value(key);
    (void)properties.xmpPacket();
    (void)source->orientation();

    const QSizeF stored = source->pixelSize();
    if (stored.width() * stored.height() > double(VQImageSource::maxPixelCount())) {
        // Refused before any pixels are allocated: the decode must fail with a reason.
        if (!source->createImage().isNull() || source->lastError().isEmpty()) {
            fprintf(stderr, "an image over the pixel limit was decoded\n");
            std::abort();
        }
        return 0;
    }
    const QImage thumbnail = source->createThumbnail(48);
    if (!thumbnail.isNull() && std::max(thumbnail.width(), thumbnail.height()) > 48) {
        fprintf(stderr, "a thumbnail is larger than asked for\n");
        std::abort();
    }
    const QImage image = source->createImage();
    if (!thumbnail.isNull()
        && VQImageDestination::writableTypeIdentifiers().contains(source->typeIdentifier())) {
        QString error;
        (void)VQImageDestination::encodedData(thumbnail, properties, source->typeIdentifier(), &error);
    }
    (void)image;
    // JPEGs: the full-size save that keeps the blocks outside its marks (a square and a
    // pixellation in opposite corners), turned upright by moving blocks where the file says so.
    // What it writes must read back at the upright size.
    if (source->typeIdentifier() == QLatin1String("public.jpeg")) {
        auto preset = VQPreset::presetWithName(QStringLiteral("fuzz"));
        auto square = VQShapeWatermark::squareShapeWatermark();
        square->setShouldUseRelativePosition(true);
        square->setShouldUseRelativeSize(true);
        square->setRelativeQuadrant(VQRelativeQuadrantTopRight);
        square->setRelativePosition(QPointF(0.1, 0.1));
        square->setRelativeSize(QSizeF(0.2, 0.2));
        square->setShadow(0.5);
        preset->addWatermark(square);
        auto pixellate = VQPixellateWatermark::pixellateWatermark();
        pixellate->setShouldUseRelativePosition(true);
        pixellate->setShouldUseRelativeSize(true);
        pixellate->setRelativeQuadrant(VQRelativeQuadrantBottomLeft);
        pixellate->setRelativeSize(QSizeF(0.3, 0.3));
        preset->addWatermark(pixellate);
        QString fallback;
        const QByteArray kept = VQFullSizeJpegWriter::encodedData(source.get(), preset.get(),
                                                                  propertiesForImageSource(source.get(), false), &fallback);
        if (!kept.isEmpty()) {
            const auto back = VQImageSource::createWithData(kept);
            if (!back || back->pixelSize() != VQWatermarkedImageSize(source.get(), nullptr) || back->createImage().isNull()) {
                fprintf(stderr, "the kept-blocks save wrote a file that does not read back whole\n");
                std::abort();
            }
        } else if (fallback.isEmpty()) {
            fprintf(stderr, "the kept-blocks save failed without a reason\n");
            std::abort();
        }
        (void)VQJpegCoefficientWriter::turnedUpright(bytes, 1 + unsigned(size % 8), &fallback);
        // Row by row, whatever the photo's size, with a square drawn over part of it.
        VQJpegCoefficientWriter::Options rows;
        rows.streamAboveBytes = 0;
        rows.maxPixels = VQImageSource::maxPixelCount();
        rows.areas << QRect(4, 4, 40, 24);
        const QByteArray streamed = VQJpegCoefficientWriter::rewrite(
            bytes, rows, [](QImage &pixels, const QPoint &origin) {
                const QRect square = QRect(8, 8, 30, 16).translated(-origin).intersected(pixels.rect());
                for (int y = square.top(); y <= square.bottom(); ++y)
                    for (int x = square.left(); x <= square.right(); ++x)
                        pixels.setPixel(x, y, qRgb(200, 40, 40));
            },
            &fallback);
        if (!streamed.isEmpty() && VQImageSource::createWithData(streamed) == nullptr) {
            fprintf(stderr, "the row-by-row rewrite wrote a file that does not read\n");
            std::abort();
        }
    }
    // Animations: every frame with its delay, within the pixel limit for all of them.
    int loopCount = 0;
    const QList<VQGifCodec::Frame> frames = source->createFrames(&loopCount);
    if (frames.size() > 1 && qint64(frames.size()) * qint64(stored.width() * stored.height())
                                 > VQImageSource::maxPixelCount()) {
        fprintf(stderr, "an animation over the pixel limit was decoded\n");
        std::abort();
    }
    return 0;
}

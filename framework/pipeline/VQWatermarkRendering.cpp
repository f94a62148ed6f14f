/*
 * Turns one image source and one preset into a finished, upright, watermarked bitmap. The output
 * size comes from the stored size, resized by the preset and then transposed for sideways
 * orientations. The photo is decoded at about that size, placed on a canvas of exactly that size,
 * and then the preset draws its watermarks over it after being given the bounds and put into
 * export mode. propertiesForImageSource separately prepares the metadata written alongside the
 * output.
 */
#include "pipeline/VQWatermarkRendering.h"

#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"

#include <QColorSpace>

#include <climits>
#include <cmath>

bool VQOrientationSwapsDimensions(unsigned orientation)
{
    // 6 and 8 are quarter turns; 5 and 7 are quarter turns with a mirror. All four store
    // the picture sideways, so the upright output swaps width and height.
    return orientation >= 5 && orientation <= 8;
}

// The stored width and height are read from the source's pixel size properties, before any
// orientation is applied.
QSizeF vq_CGImageSourceGetSize(const VQImageSource *source)
{
    if (!source)
        return QSizeF(0, 0);
    const VQImageProperties properties = source->properties();
    return QSizeF(properties.value(kVQImagePropertyPixelWidth).toDouble(),
                  properties.value(kVQImagePropertyPixelHeight).toDouble());
}

unsigned vq_CGImageSourceGetOrientation(const VQImageSource *source)
{
    if (!source)
        return 0;
    return source->properties().value(kVQImagePropertyOrientation).toUInt();
}

QRectF CGRectFromCGSize(const QSizeF &size)
{
    if (size.width() == 0 && size.height() == 0)
        return QRectF(0, 0, 0, 0);
    return QRectF(0, 0, size.width(), size.height());
}

QImage createCGImageThumbnailForRect(const VQImageSource *source, const QRectF &rect)
{
    if (!source)
        return QImage();
    // Integral rectangle at the origin: sizes rounded up to whole pixels.
    const double width = std::ceil(rect.width() - 1e-9);
    const double height = std::ceil(rect.height() - 1e-9);
    // Only the longer side is passed, since the decoder takes a maximum dimension; a 3000x4000
    // rectangle asks for 4000.
    const int maxPixel = int(std::max(width, height));
    if (maxPixel <= 0)
        return QImage();
    return source->createThumbnail(maxPixel);
}

std::unique_ptr<VQGraphicsContext> CGContextCreateWithCGImageForSize(const QImage &image, double width, double height)
{
    // The negated test also rejects NaN sizes, and the INT_MAX bound keeps the int conversion
    // below in range.
    if (!(width >= 1 && height >= 1) || width > INT_MAX || height > INT_MAX)
        return nullptr;
    // The conversion truncates, so a size of 1920.7 gives a 1920-pixel-wide canvas.
    auto context = VQGraphicsContext::createBitmapContext(int(width), int(height));
    if (context && context->bitmap())
        context->bitmap()->setColorSpace(image.colorSpace());
    return context;
}

std::unique_ptr<VQGraphicsContext> CGContextCreateWithCGImage(const QImage &image)
{
    return CGContextCreateWithCGImageForSize(image, image.width(), image.height());
}

QSizeF VQWatermarkedImageSize(const VQImageSource *source, const VQPreset *preset)
{
    QSizeF size = vq_CGImageSourceGetSize(source);
    // The resize is applied to the stored, still sideways, dimensions before transposing.
    if (preset && preset->shouldResize())
        size = preset->scaleSizeWithPresetResizeSettings(size);
    // Example: stored 4000x3000 with orientation 6 gives an upright 3000x4000 output.
    if (VQOrientationSwapsDimensions(vq_CGImageSourceGetOrientation(source)))
        size.transpose();
    return size;
}

namespace {

QImage renderPhoto(QImage photo, const QSizeF &size, VQPreset *preset)
{
    // For a fractional size the rectangle keeps the fractions, while the canvas below is truncated
    // to whole pixels.
    const QRectF rect = CGRectFromCGSize(size);
    if (photo.isNull())
        return QImage();
    std::unique_ptr<VQGraphicsContext> canvas;
    // An integer-sized photo is compared against a floating size, so any fractional output size
    // always goes through the drawing path.
    if (photo.width() == size.width() && photo.height() == size.height()) {
        // The picture decoded exactly fills the canvas: it becomes the canvas. The same pixels
        // as drawing it into a cleared one, without a second bitmap or a pass over it.
        canvas = VQGraphicsContext::createBitmapContextWithImage(std::move(photo), QImage::Format_ARGB32_Premultiplied);
    } else {
        // The photo is scaled into the whole canvas rectangle, and drawing inside the save-state
        // block leaves the canvas state as it was for the watermarks.
        canvas = CGContextCreateWithCGImageForSize(photo, size.width(), size.height());
        if (canvas)
            CGContextSaveStateWithCompletion(*canvas, [&] { canvas->drawImage(rect, photo); });
    }
    if (!canvas)
        return QImage();

    if (preset) {
        // Pixellation always shows the photo alone, never other watermarks.
        bool pixellates = false;
        for (const auto &watermark : preset->watermarks())
            pixellates = pixellates || watermark->type() == VQWatermarkTypePixellate;
        // The snapshot is taken before any watermark is drawn, so a pixellate watermark sees only
        // the photo.
        if (pixellates)
            preset->setPixellateImageSource(canvas->createImage());
        // Export mode and bounds are set before rendering so the watermarks lay out against the
        // output rectangle.
        preset->setEnableExportMode();
        preset->setWatermarkBounds(rect);
        preset->renderInContext(*canvas);
    }
    return canvas->takeImage();
}

} // namespace

QImage CGImageCreateWatermarkedImageWithPreset(const VQImageSource *source, VQPreset *preset)
{
    const QSizeF size = VQWatermarkedImageSize(source, preset);
    // The decode is sized to the output's longer side, and renderPhoto then places it at the exact
    // output size.
    return renderPhoto(createCGImageThumbnailForRect(source, CGRectFromCGSize(size)), size, preset);
}

QImage CGImageCreateWatermarkedImageWithPresetForPicture(const VQImageSource *source, const QImage &picture,
                                                         VQPreset *preset)
{
    // A picture without its source is refused, because the output size is read from the source.
    if (!source || picture.isNull())
        return QImage();
    return renderPhoto(picture, VQWatermarkedImageSize(source, preset), preset);
}

VQImageProperties propertiesForImageSource(const VQImageSource *source, bool stripLocation)
{
    if (!source)
        return VQImageProperties();
    VQImageProperties properties = source->properties();
    // The output's pixel size comes from the rendered bitmap, so the source's stored size is
    // dropped.
    properties.remove(kVQImagePropertyPixelWidth);
    properties.remove(kVQImagePropertyPixelHeight);
    if (properties.contains(kVQImagePropertyDPIWidth))
        properties.setValue(kVQImagePropertyDPIWidth, 72);
    if (properties.contains(kVQImagePropertyDPIHeight))
        properties.setValue(kVQImagePropertyDPIHeight, 72);
    // The pixels are already upright; a kept orientation would make viewers rotate them a second
    // time.
    properties.remove(kVQImagePropertyOrientation);
    if (stripLocation)
        properties.remove(kVQImagePropertyGPSDictionary);
    // TIFF orientation and resolution are removed only when the source has a TIFF group at all.
    if (properties.contains(kVQImagePropertyTIFFDictionary)) {
        properties.removeFromGroup(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFOrientation);
        properties.removeFromGroup(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFXResolution);
        properties.removeFromGroup(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFYResolution);
    }
    return properties;
}

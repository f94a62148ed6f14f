#pragma once

// One source image plus one preset gives one finished bitmap: the output size from the
// preset's resize rule, the photo turned upright and drawn once into a fresh canvas, the
// preset's watermarks drawn over it in list order. Also decides which image properties
// travel with a saved file.
//
// The functions keep no state and may run on several threads at once, each call with its
// own preset (rendering changes the preset's bounds, export mode and pixellate source).

#include "base/VQExport.h"
#include "imageio/VQImageProperties.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <memory>

class VQGraphicsContext;
class VQImageSource;
class VQPreset;

// The watermarked, upright bitmap (premultiplied ARGB, carrying the photo's colour space),
// or a null image when the source has no readable size or no canvas can be made. A null
// preset gives the photo upright at its own size.
QUILLCORE_EXPORT QImage CGImageCreateWatermarkedImageWithPreset(const VQImageSource *source, VQPreset *preset);

// The size of the watermarked image: the preset's resize rule applied to the stored size,
// then turned upright. The editor's canvas uses the same size, so that one canvas unit is
// one saved pixel. (0, 0) for a null source or an unreadable size.
QUILLCORE_EXPORT QSizeF VQWatermarkedImageSize(const VQImageSource *source, const VQPreset *preset);

// The same for a picture of the source decoded already (a frame of an animation), upright at
// the source's size: it is scaled to the output size as the source's own decode would be.
QUILLCORE_EXPORT QImage CGImageCreateWatermarkedImageWithPresetForPicture(const VQImageSource *source,
                                                                         const QImage &picture, VQPreset *preset);

// The source decoded upright with its longer side at most the rectangle's longer side
// (rounded up to whole pixels); never enlarged.
QUILLCORE_EXPORT QImage createCGImageThumbnailForRect(const VQImageSource *source, const QRectF &rect);

// Stored pixel size (before orientation), (0, 0) for a null source or an unreadable size.
QUILLCORE_EXPORT QSizeF vq_CGImageSourceGetSize(const VQImageSource *source);
// Orientation 1-8 as stored, 0 when absent.
QUILLCORE_EXPORT unsigned vq_CGImageSourceGetOrientation(const VQImageSource *source);

// The rectangle at the origin with the given size; the zero rectangle for a zero size.
QUILLCORE_EXPORT QRectF CGRectFromCGSize(const QSizeF &size);

// A premultiplied bitmap context of the given size truncated to whole pixels, carrying the
// image's colour space; null when the size is empty or too large to allocate.
QUILLCORE_EXPORT std::unique_ptr<VQGraphicsContext> CGContextCreateWithCGImageForSize(const QImage &image,
                                                                                       double width, double height);
QUILLCORE_EXPORT std::unique_ptr<VQGraphicsContext> CGContextCreateWithCGImage(const QImage &image);

// The properties to write with the output: the source's, less pixel size, orientation and
// TIFF resolution, with DPI 72 where the source had a DPI, and without location data when
// stripLocation is set.
QUILLCORE_EXPORT VQImageProperties propertiesForImageSource(const VQImageSource *source, bool stripLocation);

// Whether an orientation value turns the picture a quarter (width and height swap).
QUILLCORE_EXPORT bool VQOrientationSwapsDimensions(unsigned orientation);

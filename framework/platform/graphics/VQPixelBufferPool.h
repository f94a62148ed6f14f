#pragma once

// Pixel memory for large images, kept for the next image of the same size instead of going
// back to the system. A batch decodes photographs of one size one after another; memory the
// system hands out fresh costs a page fault per 4 KiB page on its first write, which for a
// 12-megapixel photo is as much time as decoding a good part of it. The allocator keeps
// smaller blocks for reuse by itself; only images of at least kMinimumBytes are pooled.
//
// Thread safety: every function may be called from any thread.

#include "base/VQExport.h"

#include <QImage>
#include <QSize>

class QUILLCORE_EXPORT VQPixelBufferPool
{
public:
    static constexpr qsizetype kMinimumBytes = qsizetype(32) * 1024 * 1024;
    // At most this much idle memory is kept; what would go beyond is freed.
    static constexpr qsizetype kMaximumIdleBytes = qsizetype(128) * 1024 * 1024;

    // An image of the given size and format whose pixels are not initialised. Large images
    // take their memory from the pool and give it back when the last copy of them is gone;
    // others are plain images. A null image when the size is not positive or the memory
    // cannot be allocated. Formats with a colour table are never pooled.
    static QImage createImage(QSize size, QImage::Format format);

    // The memory kept for reuse now.
    static qsizetype idleBytes();
};

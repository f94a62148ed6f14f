#pragma once

// Block-average pixellation.
//
// Coordinates are the source image's pixel space with y up: pixel (i, j) covers the square
// [i, i + 1) × [j, j + 1), row j = 0 being the bottom row of the picture (QImage row
// height − 1 − j). Blocks are squares of side blockSize on the grid whose lines pass
// through the centre point: x = centre.x + k · blockSize and y = centre.y + k · blockSize.
// A pixel belongs to the block that holds its centre; every pixel of a block gets the
// average of the premultiplied source pixels the block covers. A block that hangs over the
// edge of the image averages the pixels it covers inside and is filled whole, so the
// complete output reaches to the block boundaries around the image (outputExtent()).
//
// Any part of the output can be computed on its own: createImage(region) touches only the
// blocks meeting region and answers exactly the pixels that the complete output has there.
// The cost follows the region's area (plus a block's margin around it), not the image's.
//
// A block side below 1 pixel (or not a number) is taken as 1: the output is the source.

#include "base/VQExport.h"

#include <QImage>
#include <QPointF>
#include <QRect>

class QUILLCORE_EXPORT VQPixellateFilter
{
public:
    VQPixellateFilter(const QImage &source, double blockSize, const QPointF &centre);

    double blockSize() const { return m_blockSize; }
    QPointF centre() const { return m_centre; }

    // The pixels (x, y = bottom row, width, height; y up) covered by the blocks that meet
    // the image; empty for a null source.
    QRect outputExtent() const;

    // The output over region (same convention as outputExtent()), ARGB32 premultiplied,
    // transparent outside outputExtent(). A null image for an empty region, a null source,
    // or a region of more than maximumPixels() pixels.
    QImage createImage(const QRect &region) const;
    // The complete output, over outputExtent().
    QImage createImage() const { return createImage(outputExtent()); }

    static qint64 maximumPixels(); // 256 megapixels

    // Which block a pixel column (or row) belongs to along an axis whose grid line passes
    // through origin; and the first pixel of a block.
    static qint64 blockOfPixel(qint64 pixel, double origin, double blockSize);
    static qint64 firstPixelOfBlock(qint64 block, double origin, double blockSize);

private:
    QImage m_source;
    double m_blockSize;
    QPointF m_centre;
};

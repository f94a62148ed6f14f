#pragma once

// A vector picture (SVG) checked before anything draws it, and drawn at any pixel size.
//
// Only self-contained drawings are taken: references to anything outside the file (other
// files, addresses, style sheets) are refused, never followed; so are entity declarations
// (which can expand without bound), documents that are too large or nest too deeply, and
// drawing areas beyond kMaximumSide on a side.
//
// Threads: a picture may be drawn from several threads; each drawing makes its own renderer.

#include "base/VQExport.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

class QUILLCORE_EXPORT VQVectorPicture
{
public:
    static constexpr qsizetype kMaximumBytes = 8 << 20;
    static constexpr int kMaximumElements = 100000;
    static constexpr int kMaximumDepth = 256;
    static constexpr double kMaximumSide = 32768;
    // Rasters are never made larger than this many pixels.
    static constexpr qint64 kMaximumRasterPixels = qint64(16384) * 16384;

    VQVectorPicture() = default;

    // The picture of an SVG document, or a null picture with error set to a sentence a
    // person can read ("it refers to an outside file (logo.png)").
    static VQVectorPicture fromData(const QByteArray &data, QString *error = nullptr);
    // Whether data starts like an SVG document (an XML declaration or an <svg> element).
    static bool looksLikeSvg(const QByteArray &data);

    bool isNull() const { return m_data.isEmpty(); }
    const QByteArray &data() const { return m_data; }
    // The drawing's own size (its view box, or its width and height).
    QSizeF defaultSize() const { return m_size; }

    // The picture drawn to fill a transparent raster of the given size (premultiplied
    // ARGB); null for a null picture or a size that is empty or beyond kMaximumRasterPixels.
    QImage rasterize(QSize size) const;
    // A raster with its longer side at longerSide pixels, in the drawing's proportions.
    QImage rasterizeWithLongerSide(int longerSide) const;

private:
    QByteArray m_data;
    QSizeF m_size;
};

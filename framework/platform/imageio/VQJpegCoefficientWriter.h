#pragma once

// Rewrites a JPEG with marks drawn over parts of it, re-encoding only the blocks the marks
// change: the photo's DCT coefficients are read, the MCUs under the marks' areas (with a
// margin of context around them) are decoded to pixels and handed to a drawing function,
// and every MCU whose pixels the drawing changed is transformed and quantised back with the
// photo's own tables. Every other block keeps its coefficients as they were, so a decoder
// gives the same pixels there as it gives for the photo, but for the one pixel next to a
// changed MCU that chroma upsampling reads across the block edge.
//
// The output keeps the photo's quantisation tables, sampling, restart interval and
// baseline or progressive form. It holds a JFIF header with the density asked for and the
// colour profile given, nothing else: metadata is the caller's.
//
// What it cannot do exactly it refuses with a reason, and writes nothing: CMYK, RGB-coded
// and arithmetic-coded sources, 12-bit samples, samplings other than 4:4:4, 4:2:2, 4:4:0 and
// 4:2:0, damaged data, and drawing that reaches past the margin it was given.

#include "base/VQExport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class QUILLCORE_EXPORT VQJpegCoefficientWriter
{
public:
    // 96 MiB: the coefficients of a 32-megapixel 4:2:0 photo.
    static constexpr qint64 kDefaultStreamAboveBytes = qint64(96) << 20;

    // Draws onto part of the photo: pixels (ARGB32_Premultiplied, opaque) hold the photo
    // decoded at origin, in stored pixels with y down. Pixels may be drawn anywhere in it.
    using DrawFunction = std::function<void(QImage &pixels, const QPoint &origin)>;

    struct Options {
        // Where the drawing may change pixels, in stored pixels with y down.
        QList<QRect> areas;
        // Pixels of context the drawing needs around what it changes (a blur's reach).
        int margin = 0;
        // JFIF density in dots per inch; 0 writes "aspect ratio 1:1".
        int dpiX = 0;
        int dpiY = 0;
        // Written as APP2 segments right after the JFIF header when not empty.
        QByteArray iccProfile;
        // A photo of more pixels than this is refused before its coefficients are read (0: no
        // limit).
        qint64 maxPixels = 0;
        // Single-scan baseline files whose coefficients take more bytes than this are read,
        // drawn on and written a few MCU rows at a time, in memory for those rows only (0:
        // every such file; -1: none). Smaller files, progressive ones and other forms hold all
        // their coefficients at once, through the library's faster coder.
        qint64 streamAboveBytes = kDefaultStreamAboveBytes;
    };

    // Where the time went, and how much was re-encoded.
    struct Statistics {
        qint64 readNanoseconds = 0;    // entropy decoding of the whole photo
        qint64 redrawNanoseconds = 0;  // decoding, drawing and re-encoding the MCUs under the marks
        qint64 writeNanoseconds = 0;   // entropy encoding of the whole photo
        qint64 blocks = 0;             // blocks of every component
        qint64 blocksReencoded = 0;
    };

    // Why the photo cannot take this path, or an empty string when it can (the header alone
    // is read).
    static QString unsupportedReason(const QByteArray &jpeg);

    // The photo turned upright for an EXIF orientation (2 to 8) by moving its coefficients,
    // in its own baseline or progressive form, without metadata. Empty when the turn cannot be
    // done without trimming or changing the picture's edge blocks (a size that is not whole
    // MCUs along the edge the turn moves), with *reason.
    static QByteArray turnedUpright(const QByteArray &jpeg, unsigned orientation, QString *reason);

    // The rewritten JPEG, or empty with *reason saying why it could not be done exactly.
    static QByteArray rewrite(const QByteArray &jpeg, const Options &options, const DrawFunction &draw,
                              QString *reason, Statistics *statistics = nullptr);
};

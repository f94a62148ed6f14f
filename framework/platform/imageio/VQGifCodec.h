#pragma once

// Writes GIF files, still or animated. Every frame is written whole (the full logical
// screen) with a palette of its own: the frame's exact colours when it has at most 256 of
// them, else a palette chosen by median cut over the frame's colours and each pixel given its
// nearest entry (no dithering, so that animations and fine text do not shimmer). Pixels less
// than half opaque become the transparent entry.
//
// Thread safety: the functions keep no state and may run on several threads at once.

#include "base/VQExport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>
#include <QRgb>

class QUILLCORE_EXPORT VQGifCodec
{
public:
    struct Frame {
        QImage image;    // every frame of one file has the same size
        int delayMs = 0; // how long the frame shows; stored in hundredths of a second
    };

    // The file; loopCount -1 plays an animation once (no loop block), 0 loops forever, n
    // repeats n times. Empty with *error set on failure.
    static QByteArray encode(const QList<Frame> &frames, int loopCount, QString *error);

    // The palette chosen for the at least half opaque pixels of an image (at most maxColors
    // entries, 1...256; opaque colours). Exposed for tests and tools.
    static QVector<QRgb> palette(const QImage &image, int maxColors);
};

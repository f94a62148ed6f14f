#pragma once

// The chunks of a WebP file (a RIFF container), and the extended header (VP8X) that a file
// with metadata or a colour profile needs. Lets the EXIF and XMP of one file be put beside
// the pixels of another.

#include "base/VQExport.h"

#include <QByteArray>
#include <QList>
#include <QSize>

class QUILLCORE_EXPORT VQWebpChunks
{
public:
    struct Chunk {
        QByteArray type; // four characters: "VP8 ", "VP8L", "VP8X", "ALPH", "ICCP", "EXIF", "XMP "…
        QByteArray data;
    };

    // False when the bytes are not a WebP file whose chunks fit in it.
    static bool split(const QByteArray &webp, QList<Chunk> *chunks);

    // A still image's file: an extended header stating what follows, then the colour profile,
    // the image chunks (ALPH, VP8 or VP8L) of encoded, then EXIF and XMP where given. Empty
    // when encoded is not a still WebP image.
    static QByteArray compose(const QList<Chunk> &encoded, QSize canvas, const QByteArray &icc,
                              const QByteArray &exif, const QByteArray &xmp);
};

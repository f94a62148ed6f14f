#pragma once

// The chunks of a PNG file, and the text chunks (tEXt, zTXt, iTXt) read and written. Lets
// metadata chunks be taken from one file and put around the pixels of another.

#include "base/VQExport.h"

#include <QByteArray>
#include <QList>

class QUILLCORE_EXPORT VQPngChunks
{
public:
    struct Chunk {
        QByteArray type; // four letters
        QByteArray data;
        // Length, type, data and checksum, as in a file.
        QByteArray bytes() const;
    };

    struct Text {
        QByteArray keyword;
        QByteArray text; // Latin-1 in tEXt and zTXt, UTF-8 in iTXt
        QByteArray language;
        QByteArray translatedKeyword;
    };

    // Splits a file after its signature. False when it is not a PNG or a chunk runs past the end.
    static bool split(const QByteArray &png, QList<Chunk> *chunks);
    // The signature and the chunks.
    static QByteArray compose(const QList<Chunk> &chunks);

    static bool isText(const Chunk &chunk);
    // Reads a text chunk, inflating it when it is compressed. False when it is damaged or
    // inflates to more than maxBytes.
    static bool readText(const Chunk &chunk, Text *text, qsizetype maxBytes = qsizetype(16) << 20);
    // A chunk of the same type (and compression) as like, holding text.
    static Chunk textChunk(const Chunk &like, const Text &text);

    // The text of a "Raw profile type …" entry, as ImageMagick writes it: a line with the
    // profile's name, a line with its length, then its bytes in hex. False when the text is not
    // one or its length does not match.
    static bool readRawProfile(const QByteArray &text, QByteArray *name, QByteArray *bytes);
    static QByteArray rawProfileText(const QByteArray &name, const QByteArray &bytes);
};

#pragma once

// Encoded images made hostile on purpose, built in memory from small pictures Qt encodes:
// cut short, lying about their size, with metadata out of bounds or looping. Shared by the
// decoder tests and the command-line tests.

#include <QByteArray>
#include <QList>
#include <QString>

namespace VQHostile {

// A small colour ramp encoded by Qt ("jpeg", "png", "tiff", "webp", "bmp").
QByteArray encoded(const char *format, int width = 96, int height = 64);
// A 2 × 2 GIF with a palette (Qt reads GIF but cannot write it).
QByteArray smallGif();

// The standard CRC-32 (as PNG chunks use).
quint32 crc32(const QByteArray &bytes);
// One PNG chunk: length, type, data, CRC.
QByteArray pngChunk(const char *type, const QByteArray &data);
// A PNG with the chunk inserted right after IHDR.
QByteArray pngWithChunkAfterHeader(const QByteArray &png, const QByteArray &chunk);

// Headers announcing width × height while the data holds a small picture.
QByteArray pngClaiming(quint32 width, quint32 height);
QByteArray jpegClaiming(quint16 width, quint16 height);
QByteArray bmpClaiming(qint32 width, qint32 height);
QByteArray gifScreenClaiming(quint16 width, quint16 height);
QByteArray tiffClaiming(quint16 width, quint16 height);
QByteArray webpCanvasClaiming(quint32 width, quint32 height);

// A JPEG whose EXIF block (APP1) has directory and value offsets far past its end.
QByteArray jpegWithExifPointingOutside();
// A TIFF whose first directory names itself as the next one.
QByteArray tiffWithDirectoryLoop();
// A PNG with a text chunk whose length field announces `length` bytes but holds a few.
QByteArray pngWithChunkClaiming(quint32 length);
// A PNG whose image-data checksum is wrong.
QByteArray pngWithBadChecksum();

struct NamedFile {
    QString name;
    QByteArray bytes;
};

// Files that must be refused with a reason: cut short at several points, empty, noise,
// and headers announcing billions of pixels.
QList<NamedFile> refusedFiles();
// Damaged in ways a decoder may survive (bad metadata, a looping directory chain, a wrong
// checksum): such a file is either written whole or refused with a reason.
QList<NamedFile> damagedFiles();

} // namespace VQHostile

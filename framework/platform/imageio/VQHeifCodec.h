#pragma once

// Reads and writes the HEIF family: HEIC (HEVC pictures) and AVIF (AV1 pictures), and reads
// other HEIF files. Only the primary image of a file is used. The container's own rotation,
// mirror and crop are applied when decoding, so the pixels come out as the container says
// they are to be shown; the size answered by inspect() is that shown size.
//
// Thread safety: every function may be called from several threads at once.

#include "base/VQExport.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QUILLCORE_EXPORT VQHeifCodec
{
public:
    // What the container says about its primary image, read without decoding any pixels.
    struct Info {
        QSize size;       // as shown (after the container's rotation and crop)
        QSize storedSize; // as coded, the size the decoder allocates
        QByteArray exif;  // the EXIF block from its TIFF header on, empty when absent
        QByteArray xmp;   // the XMP packet, empty when absent
        QByteArray icc;   // the colour profile, empty when absent
        bool hasAlpha = false;
        // Whether the container turns or mirrors its pictures itself (rotation or mirror
        // properties). An EXIF orientation beside them states the same turn; without them,
        // the EXIF orientation is the only one and is the reader's to apply.
        bool transforms = false;
    };

    // Whether this machine's decoders and encoders handle "public.heic", "public.heif" or
    // "public.avif".
    static bool canDecode(const QString &typeIdentifier);
    static bool canEncode(const QString &typeIdentifier);

    // False with *error set when the data is no readable HEIF file.
    static bool inspect(const QByteArray &data, Info *info, QString *error);

    // The primary image as the container shows it, 8 bits per channel, ARGB32_Premultiplied
    // (RGB32 when opaque), with its colour profile. Callers check the size from inspect()
    // against their pixel limit first. Null with *error set on failure.
    static QImage decode(const QByteArray &data, QString *error);

    // One still image, lossy at the given quality (0...100), with the EXIF block (a TIFF
    // structure), the XMP packet and the colour profile when not empty. No thumbnail is
    // stored. Empty with *error set on failure.
    static QByteArray encode(const QImage &image, const QString &typeIdentifier, int quality,
                             const QByteArray &exif, const QByteArray &xmp, const QByteArray &icc, QString *error);
};

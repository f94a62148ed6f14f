#pragma once

// An encoded image (a file or bytes in memory) that can be asked for its type, its properties
// and its pixels. The bytes are read once and kept, so properties and pixels always come from
// the same data. Only the first image of a file is used. HEIF files (HEIC, AVIF) come out
// as their container shows them: its rotation and mirror are applied in decoding, and their
// pixel size is the size shown; an EXIF orientation counts only when the container has no
// rotation or mirror of its own.
//
// Thread safety: every const member may be called from several threads at once.

#include "base/VQExport.h"
#include "imageio/VQGifCodec.h"
#include "imageio/VQImageProperties.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QUILLCORE_EXPORT VQImageSource
{
public:
    // Null when the file cannot be read or its content is not an image type we read.
    static std::shared_ptr<VQImageSource> createWithURL(const QString &path);
    static std::shared_ptr<VQImageSource> createWithData(const QByteArray &data);

    // "public.jpeg", "public.png", "public.tiff", "org.webmproject.webp", "com.compuserve.gif",
    // "com.microsoft.bmp", and "public.heic", "public.heif", "public.avif" and
    // "public.svg-image" where the decoder is installed.
    static QStringList readableTypeIdentifiers();
    // The type the leading bytes of an encoded image announce, or an empty string. Besides
    // the readable types this knows "public.heic", "public.heif" and "public.avif".
    static QString typeIdentifierForData(const QByteArray &head);
    // Whether a file looks like an image, by its leading bytes or its name's extension, even
    // when it is of a type we cannot read (camera RAW files, Photoshop documents, JPEG 2000).
    // Sidecars (.xmp), text and other documents do not.
    static bool looksLikeImage(const QByteArray &head, const QString &fileName);

    // Images with more stored pixels than this are refused before any pixels are allocated.
    static void setMaxPixelCount(qint64 count);
    static qint64 maxPixelCount();

    QString typeIdentifier() const { return m_type; }
    const QByteArray &data() const { return m_data; }

    // Properties of the image: pixel size, orientation, DPI and metadata. Read once, cached.
    VQImageProperties properties() const;
    // The stored pixel size, before orientation; (0, 0) when unknown.
    QSizeF pixelSize() const;
    // The EXIF orientation, 0 when absent (values outside 1...8 are passed on as they are).
    unsigned orientation() const;

    // The image upright, its longer side at most maxPixelSize (never enlarged), decoded from
    // the full image (at reduced size where the format allows). Format ARGB32_Premultiplied
    // (or RGB32 when opaque), colour space kept. A null image on failure, see lastError().
    QImage createThumbnail(int maxPixelSize) const;
    // The whole image, upright.
    QImage createImage() const;

    // Animated GIFs: how many frames the file shows (1 for any other image).
    int frameCount() const;
    // Every frame of an animated GIF as a viewer shows it (earlier frames beneath, as the
    // file's disposal says), whole, with its delay; and how often the animation repeats
    // (-1 once, 0 forever, n times). All frames together must stay within the pixel limit.
    // Empty on failure, see lastError().
    QList<VQGifCodec::Frame> createFrames(int *loopCount) const;

    // Why the last createThumbnail/createImage/createFrames on this source failed.
    QString lastError() const;

    // Turns an image stored with the given EXIF orientation upright (1 and unknown values
    // leave it as it is).
    static QImage imageByApplyingOrientation(const QImage &image, unsigned orientation);

private:
    VQImageSource(const QByteArray &data, const QString &type, QSize size);
    QImage decode(int maxPixelSize) const;
    void setLastError(const QString &error) const;

    QByteArray m_data;
    QString m_type;
    QSize m_storedSize;
    QSize m_codedSize; // HEIF: the coded size the container declares, when it differs
    bool m_containerTransforms = false; // HEIF: the container turns or mirrors the picture

    mutable std::once_flag m_propertiesOnce;
    mutable VQImageProperties m_properties;

    mutable QMutex m_errorMutex; // guards m_lastError
    mutable QString m_lastError;
};

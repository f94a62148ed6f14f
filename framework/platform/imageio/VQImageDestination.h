#pragma once

// Writes one image with its properties into a new file of a given type. The file is encoded
// and given its metadata in memory, then written in one step under a hidden temporary name and
// moved into place: it never exists half-written under its final name, and an existing file
// is never replaced.

#include "base/VQExport.h"
#include "imageio/VQImageProperties.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QUILLCORE_EXPORT VQImageDestination
{
public:
    // Null for a type we cannot write (SVG, unknown identifiers, HEIF types without an encoder).
    static std::unique_ptr<VQImageDestination> createWithURL(const QString &path, const QString &typeIdentifier);

    // "public.jpeg", "public.png", "public.tiff", "org.webmproject.webp", "com.microsoft.bmp",
    // "com.compuserve.gif", and "public.heic", "public.heif" and "public.avif" where the
    // encoders are installed.
    static QStringList writableTypeIdentifiers();
    // "jpg", "png", "tif", "webp", "bmp", "gif", "svg", "heic", "heif", "avif"; empty for
    // unknown types.
    static QString preferredExtension(const QString &typeIdentifier);

    // The encoded file in memory: JPEG and WebP at quality 90, HEIC and AVIF at quality 60 (of
    // their encoders' scale), PNG and TIFF lossless, GIF through a palette of its own; the
    // image's colour profile and the metadata of the properties included where the format
    // holds them. A density is written only where the properties have one. Empty on failure,
    // with *error (when given) saying why.
    // Metadata that could not be carried over faithfully is left out, and *warnings (when
    // given) says which and why ("written without XMP: …").
    static QByteArray encodedData(const QImage &image, const VQImageProperties &properties,
                                  const QString &typeIdentifier, QString *error = nullptr,
                                  QStringList *warnings = nullptr);

    // A JPEG encoded elsewhere (its JFIF header and colour profile written already) given
    // the metadata of the properties as encodedData() gives it. Empty on failure, with *error.
    static QByteArray jpegWithMetadata(const QByteArray &encoded, const VQImageProperties &properties, QSize size,
                                       const QByteArray &iccProfile, QString *error = nullptr,
                                       QStringList *warnings = nullptr);

    // The image to write (one per destination; a second call replaces the first).
    void addImage(const QImage &image, const VQImageProperties &properties);

    // Writes the file. False when nothing was written, with errorString() saying why; no file
    // is left behind then. A destination writes once.
    bool finalize();
    QString errorString() const { return m_error; }
    // What the written file goes without (see encodedData()).
    QStringList warnings() const { return m_warnings; }

    QString path() const { return m_path; }
    QString typeIdentifier() const { return m_type; }

private:
    VQImageDestination(const QString &path, const QString &type);

    QString m_path;
    QString m_type;
    QImage m_image;
    VQImageProperties m_properties;
    bool m_hasImage = false;
    bool m_finalized = false;
    QString m_error;
    QStringList m_warnings;
};

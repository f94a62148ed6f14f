#include "imageio/VQImageDestination.h"

#include "files/VQAtomicFile.h"
#include "imageio/VQGifCodec.h"
#include "imageio/VQHeifCodec.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct WritableType {
    const char *type;
    const char *format;
    const char *extension;
};

const WritableType kWritable[] = {
    {"public.jpeg", "jpeg", "jpg"},
    {"public.png", "png", "png"},
    {"public.tiff", "tiff", "tif"},
    {"org.webmproject.webp", "webp", "webp"},
    {"com.microsoft.bmp", "bmp", "bmp"},
};

// Types written by codecs of our own rather than Qt's writers.
bool isHeifType(const QString &type)
{
    return type == QLatin1String("public.heic") || type == QLatin1String("public.heif")
        || type == QLatin1String("public.avif");
}

bool isGifType(const QString &type)
{
    return type == QLatin1String("com.compuserve.gif");
}

QByteArray writerFormat(const QString &type)
{
    if (isHeifType(type))
        return VQHeifCodec::canEncode(type) ? QByteArray("heif") : QByteArray();
    if (isGifType(type))
        return QByteArray("gif");
    for (const auto &entry : kWritable)
        if (type == QLatin1String(entry.type))
            return QImageWriter::supportedImageFormats().contains(entry.format) ? QByteArray(entry.format)
                                                                                 : QByteArray();
    return QByteArray();
}

// A profile read from the source may only go with RGB pixels.
bool isRgbProfile(const QByteArray &icc)
{
    return icc.size() >= 20 && icc.mid(16, 4) == "RGB ";
}

// With no resolution to state, the JFIF header says "aspect ratio 1:1" instead of the
// density Qt derives from the image's default (screen) resolution.
void clearJfifDensity(QByteArray &jpeg)
{
    if (jpeg.size() < 18)
        return;
    auto *b = reinterpret_cast<uchar *>(jpeg.data());
    if (b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF || b[3] != 0xE0 || std::memcmp(b + 6, "JFIF", 5) != 0)
        return;
    b[13] = 0;
    b[14] = 0;
    b[15] = 1;
    b[16] = 0;
    b[17] = 1;
}

// Qt's PNG writer states a density whatever the image says (the screen's default when it
// has none); without a resolution to state, the pHYs chunk goes.
void removePngDensity(QByteArray &png)
{
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const auto *b = reinterpret_cast<const uchar *>(png.constData());
        const quint32 length = quint32(b[pos]) << 24 | quint32(b[pos + 1]) << 16 | quint32(b[pos + 2]) << 8 | b[pos + 3];
        if (qint64(length) > qint64(png.size() - pos - 12))
            return;
        const QByteArray type = png.mid(pos + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return;
        if (type == "pHYs") {
            png.remove(pos, 12 + qsizetype(length));
            return;
        }
        pos += 12 + qsizetype(length);
    }
}

// Qt's TIFF writer states a resolution whatever the image says, and the metadata writer keeps
// the first directory's tags of an existing TIFF; without a resolution to state, the three
// entries are taken out of that directory. The values they pointed to stay unreferenced.
void removeTiffResolution(QByteArray &tiff)
{
    if (tiff.size() < 8)
        return;
    const bool little = tiff.startsWith("II*");
    if (!little && !tiff.startsWith("MM\0*"))
        return; // not a classic TIFF
    auto *b = reinterpret_cast<uchar *>(tiff.data());
    const auto read16 = [&](qsizetype at) { return little ? qFromLittleEndian<quint16>(b + at) : qFromBigEndian<quint16>(b + at); };
    const auto read32 = [&](qsizetype at) { return little ? qFromLittleEndian<quint32>(b + at) : qFromBigEndian<quint32>(b + at); };
    const auto write16 = [&](qsizetype at, quint16 v) { little ? qToLittleEndian(v, b + at) : qToBigEndian(v, b + at); };
    const qsizetype ifd = qsizetype(read32(4));
    if (ifd < 8 || ifd + 2 > tiff.size())
        return;
    const int count = read16(ifd);
    const qsizetype entries = ifd + 2;
    if (entries + qsizetype(count) * 12 + 4 > tiff.size())
        return;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype from = entries + qsizetype(i) * 12;
        const quint16 tag = read16(from);
        if (tag == 0x011A || tag == 0x011B || tag == 0x0128) // XResolution, YResolution, ResolutionUnit
            continue;
        if (kept != i)
            std::memmove(b + entries + qsizetype(kept) * 12, b + from, 12);
        ++kept;
    }
    if (kept == count)
        return;
    // The offset of the next directory follows the last entry.
    std::memmove(b + entries + qsizetype(kept) * 12, b + entries + qsizetype(count) * 12, 4);
    std::memset(b + entries + qsizetype(kept) * 12 + 4, 0, size_t(count - kept) * 12);
    write16(ifd, quint16(kept));
}

// On the codec library's 0...100 scale, for HEVC and AV1 alike: no visible loss on photos,
// as with the JPEG path's quality 90 (its own default of 50 softens fine detail).
constexpr int kHeifQuality = 60;

} // namespace

VQImageDestination::VQImageDestination(const QString &path, const QString &type)
    : m_path(path)
    , m_type(type)
{
}

std::unique_ptr<VQImageDestination> VQImageDestination::createWithURL(const QString &path,
                                                                      const QString &typeIdentifier)
{
    if (path.isEmpty() || writerFormat(typeIdentifier).isEmpty())
        return nullptr;
    return std::unique_ptr<VQImageDestination>(new VQImageDestination(path, typeIdentifier));
}

QStringList VQImageDestination::writableTypeIdentifiers()
{
    QStringList result;
    for (const auto &entry : kWritable)
        if (!writerFormat(QLatin1String(entry.type)).isEmpty())
            result.append(QLatin1String(entry.type));
    for (const char *type : {"public.heic", "public.heif", "public.avif", "com.compuserve.gif"})
        if (!writerFormat(QLatin1String(type)).isEmpty())
            result.append(QLatin1String(type));
    return result;
}

QString VQImageDestination::preferredExtension(const QString &typeIdentifier)
{
    for (const auto &entry : kWritable)
        if (typeIdentifier == QLatin1String(entry.type))
            return QLatin1String(entry.extension);
    if (typeIdentifier == QLatin1String("com.compuserve.gif"))
        return QStringLiteral("gif");
    if (typeIdentifier == QLatin1String("public.heic"))
        return QStringLiteral("heic");
    if (typeIdentifier == QLatin1String("public.heif"))
        return QStringLiteral("heif");
    if (typeIdentifier == QLatin1String("public.avif"))
        return QStringLiteral("avif");
    if (typeIdentifier == QLatin1String("public.svg-image"))
        return QStringLiteral("svg");
    return QString();
}

QByteArray VQImageDestination::encodedData(const QImage &source, const VQImageProperties &properties,
                                           const QString &typeIdentifier, QString *error, QStringList *warnings)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    const QByteArray format = writerFormat(typeIdentifier);
    if (format.isEmpty())
        return fail(QStringLiteral("images of type %1 cannot be written").arg(typeIdentifier));
    if (source.isNull())
        return fail(QStringLiteral("there is no image to write"));

    // The settings below change the image's metadata only; on an image the caller still
    // holds, that would copy every pixel. A second image over the same (read-only) pixels
    // takes them instead.
    QImage image(source.constBits(), source.width(), source.height(), source.bytesPerLine(), source.format());
    image.setColorTable(source.colorTable());
    image.setColorSpace(source.colorSpace());
    image.setDotsPerMeterX(source.dotsPerMeterX());
    image.setDotsPerMeterY(source.dotsPerMeterY());
    image.setDevicePixelRatio(source.devicePixelRatio());
    image.setOffset(source.offset());
    for (const QString &key : source.textKeys())
        image.setText(key, source.text(key));
    const double dpiX = properties.value(kVQImagePropertyDPIWidth).toDouble();
    const double dpiY = properties.value(kVQImagePropertyDPIHeight).toDouble();
    // A caller's resolution is kept within what the formats can state.
    if (dpiX > 0)
        image.setDotsPerMeterX(int(std::lround(std::min(dpiX, 1e6) / 0.0254)));
    if (dpiY > 0)
        image.setDotsPerMeterY(int(std::lround(std::min(dpiY, 1e6) / 0.0254)));

    // The profile the pixels are in; the source's own when the image does not say.
    QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
    if (icc.isEmpty() && isRgbProfile(properties.iccProfile())) {
        icc = properties.iccProfile();
        const QColorSpace space = QColorSpace::fromIccProfile(icc);
        if (space.isValid())
            image.setColorSpace(space);
    }

    if (format == "heif") {
        // The container keeps metadata as items: EXIF and XMP go in as blocks. HEIF has no
        // density of its own; the EXIF resolution is the only one.
        QByteArray exif, xmp;
        QString reason;
        if (!properties.metadataBlocks(image.size(), &exif, &xmp, &reason, warnings))
            return fail(reason);
        const QByteArray encoded = VQHeifCodec::encode(image, typeIdentifier, kHeifQuality, exif, xmp, icc, &reason);
        return encoded.isEmpty() ? fail(reason) : encoded;
    }
    if (format == "gif") {
        // GIF keeps no metadata we carry; its pixels are indexed by a palette of its own.
        QString reason;
        const QByteArray encoded = VQGifCodec::encode({VQGifCodec::Frame{image, 0}}, 0, &reason);
        return encoded.isEmpty() ? fail(reason) : encoded;
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg" || format == "webp")
        writer.setQuality(90);
    if (format == "tiff")
        writer.setCompression(1); // LZW, lossless
    if (!writer.write(image))
        return fail(QStringLiteral("the image cannot be encoded: %1").arg(writer.errorString()));
    buffer.close();
    QByteArray encoded = buffer.data();

    if (format == "jpeg" && !(dpiX > 0 || dpiY > 0))
        clearJfifDensity(encoded);
    if (format == "png" && !(dpiX > 0 || dpiY > 0))
        removePngDensity(encoded);
    if (format == "bmp")
        return encoded; // no metadata in BMP files

    QString reason;
    QByteArray result = properties.insertMetadata(encoded, typeIdentifier, image.size(), icc, &reason, warnings);
    if (result.isEmpty())
        return fail(reason);
    if (format == "tiff" && !(dpiX > 0 || dpiY > 0))
        removeTiffResolution(result);
    return result;
}

QByteArray VQImageDestination::jpegWithMetadata(const QByteArray &encoded, const VQImageProperties &properties,
                                                QSize size, const QByteArray &iccProfile, QString *error,
                                                QStringList *warnings)
{
    return properties.insertMetadata(encoded, QStringLiteral("public.jpeg"), size, iccProfile, error, warnings);
}

void VQImageDestination::addImage(const QImage &image, const VQImageProperties &properties)
{
    m_image = image;
    m_properties = properties;
    m_hasImage = true;
}

bool VQImageDestination::finalize()
{
    const QString name = QFileInfo(m_path).fileName();
    if (m_finalized) {
        m_error = QStringLiteral("%1 has already been written").arg(name);
        return false;
    }
    m_finalized = true;
    if (!m_hasImage) {
        m_error = QStringLiteral("no image was given for %1").arg(name);
        return false;
    }
    if (QFileInfo::exists(m_path)) {
        m_error = QStringLiteral("%1 already exists").arg(name);
        return false;
    }
    QString reason;
    const QByteArray data = encodedData(m_image, m_properties, m_type, &reason, &m_warnings);
    if (data.isEmpty()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(name, reason);
        return false;
    }
    m_image = QImage();
    if (!VQAtomicFile::write(m_path, data, VQAtomicFile::NoReplace, &reason)) {
        m_error = reason;
        return false;
    }
    return true;
}

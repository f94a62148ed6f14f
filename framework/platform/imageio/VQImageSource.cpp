#include "imageio/VQImageSource.h"

#include "imageio/VQImagePropertiesData.h"

#include "imageio/VQHeifCodec.h"
#include "graphics/VQPixelBufferPool.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

std::atomic<qint64> maxPixels{250000000};

// Qt refuses decodes above its own allocation limit (256 MB by default), which would refuse
// large but legal photos; the pixel limit of this class is what decides instead.
void applyAllocationLimit(qint64 pixelCount)
{
    const qint64 megabytes = pixelCount * 4 / (1024 * 1024) + 1;
    QImageReader::setAllocationLimit(int(std::clamp<qint64>(megabytes, 256, INT_MAX)));
}

void ensureAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] { applyAllocationLimit(maxPixels.load()); });
}

struct TypeFormat {
    const char *type;
    const char *format;
};

const TypeFormat kTypes[] = {
    {"public.jpeg", "jpeg"},
    {"public.png", "png"},
    {"public.tiff", "tiff"},
    {"org.webmproject.webp", "webp"},
    {"com.compuserve.gif", "gif"},
    {"com.microsoft.bmp", "bmp"},
    {"public.svg-image", "svg"},
};

QByteArray formatForType(const QString &type)
{
    for (const auto &entry : kTypes)
        if (type == QLatin1String(entry.type))
            return entry.format;
    return QByteArray();
}

bool startsWith(const QByteArray &head, const char *magic, int length, int offset = 0)
{
    return head.size() >= offset + length && std::memcmp(head.constData() + offset, magic, size_t(length)) == 0;
}

quint32 readLE(const QByteArray &data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | uchar(data.at(at + i));
    return value;
}

// The size of a GIF's logical screen, which the decoder allocates whatever the first frame
// says (and which its size() does not report).
QSize gifScreenSize(const QByteArray &data)
{
    if (data.size() < 10)
        return QSize();
    return QSize(int(readLE(data, 6, 2)), int(readLE(data, 8, 2)));
}

// Decoders that fill a missing end with grey or leave it unset instead of failing: a JPEG
// must reach its end-of-image marker after the start of its scan, an uncompressed BMP must
// hold every row its header announces. Empty when the data is complete (or cannot be told).
QString truncation(const QByteArray &data, const QString &type)
{
    static const QString truncated = QStringLiteral("The file ends before its image data does (it is truncated)");
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    if (type == QLatin1String("public.jpeg")) {
        // Walk the segments before the first scan; metadata segments may hold whole JPEG
        // thumbnails with markers of their own.
        qsizetype pos = 2;
        while (pos + 4 <= size) {
            if (b[pos] != 0xFF)
                return {}; // not a segment boundary: leave the verdict to the decoder
            const uchar marker = b[pos + 1];
            if (marker == 0xFF) {
                ++pos;
                continue;
            }
            if (marker == 0xDA) {
                for (qsizetype i = size - 2; i > pos; --i)
                    if (b[i] == 0xFF && b[i + 1] == 0xD9)
                        return {};
                return truncated;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                pos += 2;
                continue;
            }
            pos += 2 + ((qsizetype(b[pos + 2]) << 8) | b[pos + 3]);
        }
        return truncated;
    }
    if (type == QLatin1String("public.png")) {
        // Every chunk before the end marker must be whole: the decoder allocates what a
        // chunk's length announces before it reads the chunk.
        qsizetype pos = 8;
        while (pos + 12 <= size) {
            const quint32 length = qFromBigEndian<quint32>(b + pos);
            if (qint64(length) > qint64(size - pos - 12))
                return truncated;
            if (memcmp(b + pos + 4, "IEND", 4) == 0)
                return {};
            pos += 12 + qsizetype(length);
        }
        return pos == size ? QString() : truncated;
    }
    if (type == QLatin1String("com.microsoft.bmp") && size >= 34) {
        const quint32 offset = readLE(data, 10, 4);
        const quint32 header = readLE(data, 14, 4);
        if (header < 40)
            return {};
        const qint64 width = qint32(readLE(data, 18, 4));
        const qint64 height = std::abs(qint64(qint32(readLE(data, 22, 4))));
        const qint64 bits = readLE(data, 28, 2);
        const quint32 compression = readLE(data, 30, 4);
        if (compression != 0 && compression != 3) // run-length data has no fixed size
            return {};
        if (width <= 0 || bits <= 0 || bits > 64)
            return {};
        const qint64 stride = (width * bits + 31) / 32 * 4;
        // Compared by division: the product of a lying width and height overflows.
        if (qint64(offset) > qint64(size) || (height > 0 && stride > (qint64(size) - offset) / height))
            return truncated;
    }
    return {};
}

// The image without the text Qt's decoders attach (PNG text chunks, among them the XMP
// packet; JPEG comments). Qt's encoders write such text back out, which would carry
// metadata past the properties (and their limits and removals) into every output. The
// pixels are shared, not copied.
QImage withoutText(const QImage &image)
{
    if (image.textKeys().isEmpty())
        return image;
    auto *holder = new QImage(image);
    QImage bare(holder->constBits(), holder->width(), holder->height(), holder->bytesPerLine(), holder->format(),
                [](void *info) { delete static_cast<QImage *>(info); }, holder);
    bare.setColorSpace(image.colorSpace());
    bare.setDotsPerMeterX(image.dotsPerMeterX());
    bare.setDotsPerMeterY(image.dotsPerMeterY());
    bare.setOffset(image.offset());
    return bare;
}

// The image a quarter turn clockwise (or counter-clockwise), the same pixels as
// QImage::transformed() with a rotation of 90 (or 270) degrees. 32-bit images, the decoder's
// output, turn into memory from the pixel buffer pool, tile by tile; others through Qt.
QImage quarterTurn(const QImage &image, bool clockwise)
{
    if (image.depth() != 32)
        return image.transformed(QTransform().rotate(clockwise ? 90 : 270));
    const int w = image.width(), h = image.height();
    QImage result = VQPixelBufferPool::createImage(QSize(h, w), image.format());
    if (result.isNull())
        return QImage();
    const uchar *from = image.constBits();
    uchar *to = result.bits();
    const qsizetype fromStride = image.bytesPerLine(), toStride = result.bytesPerLine();
    constexpr int tile = 64;
    for (int y0 = 0; y0 < h; y0 += tile) {
        const int y1 = std::min(h, y0 + tile);
        for (int x0 = 0; x0 < w; x0 += tile) {
            const int x1 = std::min(w, x0 + tile);
            for (int y = y0; y < y1; ++y) {
                const auto *row = reinterpret_cast<const quint32 *>(from + y * fromStride);
                for (int x = x0; x < x1; ++x) {
                    // Clockwise, (x, y) goes to (h - 1 - y, x); counter-clockwise to (y, w - 1 - x).
                    const qsizetype toRow = clockwise ? x : w - 1 - x;
                    reinterpret_cast<quint32 *>(to + toRow * toStride)[clockwise ? h - 1 - y : y] = row[x];
                }
            }
        }
    }
    return result;
}

bool isHeifFamily(const QString &type)
{
    return type == QLatin1String("public.heic") || type == QLatin1String("public.heif")
        || type == QLatin1String("public.avif");
}

bool looksLikeSvg(const QByteArray &head)
{
    QByteArray text = head.left(4096);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text = text.trimmed();
    if (!text.startsWith("<?xml") && !text.startsWith("<svg") && !text.startsWith("<!--")
        && !text.startsWith("<!DOCTYPE svg"))
        return false;
    return text.contains("<svg");
}

// The brands of an ISO base media file ("ftyp" box first): the major brand, then the
// compatible ones. Empty when the data does not start with such a box.
QList<QByteArray> isoBrands(const QByteArray &head)
{
    if (!startsWith(head, "ftyp", 4, 4) || head.size() < 16)
        return {};
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    const qsizetype boxSize = std::min<qsizetype>(qFromBigEndian<quint32>(b), head.size());
    QList<QByteArray> brands{head.mid(8, 4)};
    for (qsizetype at = 16; at + 4 <= boxSize; at += 4)
        brands.append(head.mid(at, 4));
    return brands;
}

// The HEIF family: AVIF (AV1 pictures), HEIC (HEVC pictures) or another HEIF.
QString heifType(const QByteArray &head)
{
    const QList<QByteArray> brands = isoBrands(head);
    if (brands.isEmpty())
        return {};
    const auto has = [&brands](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (brands.contains(QByteArray(name)))
                return true;
        return false;
    };
    // The major brand decides first: a HEIC may list "avif" among compatible brands only in
    // theory, but a file whose major brand is one of these is that type.
    const QByteArray &major = brands.first();
    if (major == "avif" || major == "avis")
        return QStringLiteral("public.avif");
    if (major == "heic" || major == "heix" || major == "heim" || major == "heis" || major == "hevc"
        || major == "hevx")
        return QStringLiteral("public.heic");
    if (has({"avif", "avis"}))
        return QStringLiteral("public.avif");
    if (has({"heic", "heix", "heim", "heis", "hevc", "hevx"}))
        return QStringLiteral("public.heic");
    if (has({"mif1", "msf1"}))
        return QStringLiteral("public.heif");
    return {};
}

// Image formats we do not read but recognise by their first bytes.
bool hasOtherImageSignature(const QByteArray &head)
{
    static const struct {
        const char *magic;
        int length;
        int offset;
    } signatures[] = {
        {"8BPS", 4, 0},                         // layered editor documents
        {"FUJIFILMCCD-RAW", 15, 0},             // camera RAW
        {"FOVb", 4, 0},                         // camera RAW
        {"IIRO", 4, 0}, {"IIRS", 4, 0}, {"MMOR", 4, 0}, // camera RAW (TIFF variants)
        {"IIU\0", 4, 0},                        // camera RAW (TIFF variant)
        {"\0MRM", 4, 0},                        // camera RAW
        {"\0\0\0\x0CjP  \r\n\x87\n", 12, 0}, // JPEG 2000
        {"\xFF\x4F\xFF\x51", 4, 0},            // JPEG 2000 codestream
        {"\0\0\0\x0CJXL \r\n\x87\n", 12, 0}, // JPEG XL
        {"\x76\x2F\x31\x01", 4, 0},            // OpenEXR
        {"#?RADIANCE", 10, 0}, {"#?RGBE", 6, 0}, // Radiance HDR
        {"gimp xcf", 8, 0},
        {"\0\0\1\0", 4, 0}, {"\0\0\2\0", 4, 0}, // icons and cursors
        {"icns", 4, 0},
        {"qoif", 4, 0},
    };
    for (const auto &s : signatures)
        if (startsWith(head, s.magic, s.length, s.offset))
            return true;
    // Other ISO media files with picture brands: RAW containers, JPEG XL, JPEG 2000.
    for (const QByteArray &brand : isoBrands(head))
        if (brand == "crx " || brand == "jxl " || brand == "jp2 " || brand == "jpx " || brand == "mif2")
            return true;
    return false;
}

} // namespace

VQImageSource::VQImageSource(const QByteArray &data, const QString &type, QSize size)
    : m_data(data)
    , m_type(type)
    , m_storedSize(size)
{
}

QStringList VQImageSource::readableTypeIdentifiers()
{
    // The decoders installed do not change while the program runs.
    static const QStringList readable = [] {
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        QStringList result;
        for (const auto &entry : kTypes)
            if (formats.contains(QByteArray(entry.format)))
                result.append(QLatin1String(entry.type));
        for (const char *type : {"public.heic", "public.heif", "public.avif"})
            if (VQHeifCodec::canDecode(QLatin1String(type)))
                result.append(QLatin1String(type));
        return result;
    }();
    return readable;
}

QString VQImageSource::typeIdentifierForData(const QByteArray &head)
{
    if (startsWith(head, "\xFF\xD8\xFF", 3))
        return QStringLiteral("public.jpeg");
    if (startsWith(head, "\x89PNG\r\n\x1A\n", 8))
        return QStringLiteral("public.png");
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4) || startsWith(head, "II+\0", 4)
        || startsWith(head, "MM\0+", 4))
        return QStringLiteral("public.tiff");
    if (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8))
        return QStringLiteral("org.webmproject.webp");
    if (const QString heif = heifType(head); !heif.isEmpty())
        return heif;
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return QStringLiteral("com.compuserve.gif");
    if (startsWith(head, "BM", 2) && head.size() >= 18) {
        // "BM" alone is too weak: the size of the info header that follows must be a known one.
        const auto *b = reinterpret_cast<const uchar *>(head.constData());
        const quint32 infoSize = quint32(b[14]) | quint32(b[15]) << 8 | quint32(b[16]) << 16 | quint32(b[17]) << 24;
        if (infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64
            || infoSize == 108 || infoSize == 124)
            return QStringLiteral("com.microsoft.bmp");
    }
    if (looksLikeSvg(head))
        return QStringLiteral("public.svg-image");
    return QString();
}

bool VQImageSource::looksLikeImage(const QByteArray &head, const QString &fileName)
{
    if (!typeIdentifierForData(head).isEmpty() || hasOtherImageSignature(head))
        return true;
    static const QSet<QString> extensions{
        // readable and common types
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif"),
        QStringLiteral("png"), QStringLiteral("apng"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("dib"),
        QStringLiteral("svg"), QStringLiteral("svgz"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("hif"), QStringLiteral("avif"), QStringLiteral("jp2"), QStringLiteral("j2k"),
        QStringLiteral("jpf"), QStringLiteral("jpx"), QStringLiteral("jxl"), QStringLiteral("psd"),
        QStringLiteral("psb"), QStringLiteral("ico"), QStringLiteral("icns"), QStringLiteral("tga"),
        QStringLiteral("exr"), QStringLiteral("hdr"), QStringLiteral("xcf"), QStringLiteral("pbm"),
        QStringLiteral("pgm"), QStringLiteral("ppm"), QStringLiteral("pnm"), QStringLiteral("qoi"),
        // camera RAW
        QStringLiteral("3fr"), QStringLiteral("ari"), QStringLiteral("arw"), QStringLiteral("bay"),
        QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("crw"), QStringLiteral("dcr"),
        QStringLiteral("dcs"), QStringLiteral("dng"), QStringLiteral("erf"), QStringLiteral("fff"),
        QStringLiteral("iiq"), QStringLiteral("k25"), QStringLiteral("kdc"), QStringLiteral("mef"),
        QStringLiteral("mos"), QStringLiteral("mrw"), QStringLiteral("nef"), QStringLiteral("nrw"),
        QStringLiteral("orf"), QStringLiteral("pef"), QStringLiteral("raf"), QStringLiteral("raw"),
        QStringLiteral("rw2"), QStringLiteral("rwl"), QStringLiteral("sr2"), QStringLiteral("srf"),
        QStringLiteral("srw"), QStringLiteral("x3f"),
    };
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1)
        return false;
    const QString extension = fileName.mid(dot + 1).toLower();
    return !fileName.mid(dot + 1).contains(QLatin1Char('/')) && extensions.contains(extension);
}

void VQImageSource::setMaxPixelCount(qint64 count)
{
    maxPixels.store(std::max<qint64>(count, 1));
    applyAllocationLimit(maxPixels.load());
}

qint64 VQImageSource::maxPixelCount()
{
    return maxPixels.load();
}

std::shared_ptr<VQImageSource> VQImageSource::createWithURL(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Cannot read" << path << ":" << file.errorString();
        return nullptr;
    }
    // Look at the content before reading a file that is not an image at all.
    if (typeIdentifierForData(file.peek(4096)).isEmpty())
        return nullptr;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning().noquote() << "Cannot read" << path << ":" << file.errorString();
        return nullptr;
    }
    return createWithData(data);
}

std::shared_ptr<VQImageSource> VQImageSource::createWithData(const QByteArray &data)
{
    const QString type = typeIdentifierForData(data.left(4096));
    if (type.isEmpty() || !readableTypeIdentifiers().contains(type))
        return nullptr;
    if (isHeifFamily(type)) {
        // The container's size, read without decoding; the decoder applies the container's
        // rotation, so the shown size is the one the rest of the program works with.
        VQHeifCodec::Info info;
        QString error;
        if (!VQHeifCodec::inspect(data, &info, &error)) {
            qWarning().noquote() << "Cannot read a HEIF image:" << error;
            return nullptr;
        }
        auto source = std::shared_ptr<VQImageSource>(new VQImageSource(data, type, info.size));
        source->m_codedSize = info.storedSize;
        source->m_containerTransforms = info.transforms;
        return source;
    }
    ensureAllocationLimit();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatForType(type));
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return nullptr;
    // A damaged PNG is not asked for its size: its decoder would allocate whatever a chunk
    // announces. Decoding it later gives the reason.
    QSize size;
    if (type != QLatin1String("public.png") || truncation(data, type).isEmpty())
        size = reader.size();
    if (!size.isValid())
        size = QSize();
    if (type == QLatin1String("com.compuserve.gif") && size.isValid())
        size = size.expandedTo(gifScreenSize(data));
    return std::shared_ptr<VQImageSource>(new VQImageSource(data, type, size));
}

VQImageProperties VQImageSource::properties() const
{
    std::call_once(m_propertiesOnce, [this] {
        VQImageProperties properties = VQImageProperties::readFromData(m_data, m_type);
        // The container's rotation and mirror are applied when decoding; an EXIF orientation
        // beside them describes the same turn and must not turn the picture a second time.
        // Without them (some converters write only the EXIF tag) the EXIF orientation is
        // applied, as for a JPEG.
        if (isHeifFamily(m_type) && m_containerTransforms)
            properties.remove(kVQImagePropertyOrientation);
        if (m_storedSize.isValid()) {
            properties.d->storedSize = m_storedSize;
            properties.setValue(kVQImagePropertyPixelWidth, m_storedSize.width());
            properties.setValue(kVQImagePropertyPixelHeight, m_storedSize.height());
        }
        m_properties = properties;
    });
    return m_properties;
}

QSizeF VQImageSource::pixelSize() const
{
    return m_storedSize.isValid() ? QSizeF(m_storedSize) : QSizeF(0, 0);
}

unsigned VQImageSource::orientation() const
{
    return properties().value(kVQImagePropertyOrientation).toUInt();
}

QImage VQImageSource::createThumbnail(int maxPixelSize) const
{
    if (maxPixelSize <= 0) {
        setLastError(QStringLiteral("The thumbnail size %1 is not positive").arg(maxPixelSize));
        return QImage();
    }
    return decode(maxPixelSize);
}

QImage VQImageSource::createImage() const
{
    return decode(0);
}

QImage VQImageSource::decode(int maxPixelSize) const
{
    ensureAllocationLimit();
    if (m_storedSize.isEmpty()) {
        const QString why = truncation(m_data, m_type);
        setLastError(why.isEmpty() ? QStringLiteral("The image has no readable pixel size") : why);
        return QImage();
    }
    const qint64 width = m_storedSize.width();
    const qint64 height = m_storedSize.height();
    const qint64 coded = qint64(m_codedSize.width()) * qint64(m_codedSize.height());
    if (width * height > maxPixelCount() || coded > maxPixelCount()) {
        setLastError(QStringLiteral("The image has %1 × %2 pixels, more than the %3 pixels allowed")
                         .arg(width)
                         .arg(height)
                         .arg(maxPixelCount()));
        return QImage();
    }

    QSize target = m_storedSize;
    const qint64 longer = std::max(width, height);
    if (maxPixelSize > 0 && longer > maxPixelSize) {
        const double scale = double(maxPixelSize) / double(longer);
        target = QSize(std::max(1, int(std::lround(double(width) * scale))),
                       std::max(1, int(std::lround(double(height) * scale))));
    }

    if (isHeifFamily(m_type)) {
        // No reduced-size decode here: the whole picture, then scaled.
        QString error;
        QImage image = VQHeifCodec::decode(m_data, &error);
        if (image.isNull()) {
            setLastError(error);
            return QImage();
        }
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return imageByApplyingOrientation(image, orientation());
    }

    if (const QString why = truncation(m_data, m_type); !why.isEmpty()) {
        setLastError(why);
        return QImage();
    }

    QBuffer buffer;
    buffer.setData(m_data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formatForType(m_type));
    // Orientation is applied below, the same way for every format.
    reader.setAutoTransform(false);
    if (target != m_storedSize)
        reader.setScaledSize(target); // JPEG scales inside the decoder
    // The JPEG decoder writes every row into an image of the right size and format it is
    // given, so large photos reuse the memory of earlier ones.
    QImage image = m_type == QLatin1String("public.jpeg") ? VQPixelBufferPool::createImage(target, QImage::Format_RGB32)
                                                          : QImage();
    if (!reader.read(&image) || image.isNull()) {
        setLastError(QStringLiteral("The image cannot be decoded: %1").arg(reader.errorString()));
        return QImage();
    }
    if (image.size() != target) // a decoder that ignored the scaled size
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return imageByApplyingOrientation(withoutText(image), orientation());
}

int VQImageSource::frameCount() const
{
    if (m_type != QLatin1String("com.compuserve.gif") || m_storedSize.isEmpty())
        return 1;
    QBuffer buffer;
    buffer.setData(m_data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return std::max(1, reader.imageCount());
}

QList<VQGifCodec::Frame> VQImageSource::createFrames(int *loopCount) const
{
    if (loopCount)
        *loopCount = -1;
    const int count = frameCount();
    if (count <= 1) {
        const QImage image = createImage();
        return image.isNull() ? QList<VQGifCodec::Frame>() : QList<VQGifCodec::Frame>{{image, 0}};
    }
    const qint64 pixels = qint64(m_storedSize.width()) * m_storedSize.height();
    if (pixels * count > maxPixelCount()) {
        setLastError(QStringLiteral("The animation has %1 frames of %2 × %3 pixels, more than the %4 pixels "
                                    "allowed together")
                         .arg(count)
                         .arg(m_storedSize.width())
                         .arg(m_storedSize.height())
                         .arg(maxPixelCount()));
        return {};
    }
    ensureAllocationLimit();
    QBuffer buffer;
    buffer.setData(m_data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    // The decoder answers -1 for "forever" and 0 for no repeat block.
    const int repeats = reader.loopCount();
    if (loopCount)
        *loopCount = repeats < 0 ? 0 : repeats == 0 ? -1 : repeats;
    QList<VQGifCodec::Frame> frames;
    for (int i = 0; i < count; ++i) {
        QImage image;
        if (!reader.read(&image) || image.isNull()) {
            setLastError(QStringLiteral("Frame %1 of the animation cannot be decoded: %2").arg(i + 1).arg(reader.errorString()));
            return {};
        }
        const int delay = reader.nextImageDelay();
        if (image.size() != m_storedSize) // the decoder composes on the logical screen
            image = image.copy(QRect(QPoint(0, 0), m_storedSize));
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        frames.append({withoutText(image), delay});
    }
    return frames;
}

QImage VQImageSource::imageByApplyingOrientation(const QImage &image, unsigned orientation)
{
    if (orientation < 2 || orientation > 8 || image.isNull())
        return image;
    QImage result;
    switch (orientation) {
    case 2: result = image.mirrored(true, false); break;
    case 3: result = image.mirrored(true, true); break;
    case 4: result = image.mirrored(false, true); break;
    case 5: result = image.transformed(QTransform().rotate(90)).mirrored(true, false); break;
    case 6: result = quarterTurn(image, true); break;
    case 7: result = image.transformed(QTransform().rotate(90)).mirrored(false, true); break;
    case 8: result = quarterTurn(image, false); break;
    }
    result.setColorSpace(image.colorSpace());
    result.setDotsPerMeterX(orientation >= 5 ? image.dotsPerMeterY() : image.dotsPerMeterX());
    result.setDotsPerMeterY(orientation >= 5 ? image.dotsPerMeterX() : image.dotsPerMeterY());
    return result;
}

QString VQImageSource::lastError() const
{
    QMutexLocker locker(&m_errorMutex);
    return m_lastError;
}

void VQImageSource::setLastError(const QString &error) const
{
    QMutexLocker locker(&m_errorMutex);
    m_lastError = error;
}

/*
 * Tests the image source's type detection, its defences against damaged or oversized input, its
 * orientation handling, its thumbnails and the properties it reads, using photographs built byte
 * by byte below. The builders lay out a TIFF structure: Tag values go through ifdSize to fix each
 * directory's offset, and through ifdBytes to serialise it. exifBlock chains those directories,
 * segment wraps the EXIF, XMP and IPTC blocks, and taggedJpeg splices them into an encoded JPEG.
 * storedForOrientation produces the pixels a camera would store, and patch, near and
 * showsQuadrants check that what comes back is upright. Fixture-based tests skip when no fixtures
 * directory is configured.
 */
#include "imageio/VQImageSource.h"

#include "imageio/VQImageDestination.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>

// Test photographs built byte by byte: a JPEG with an EXIF block (first directory, EXIF
// directory, GPS directory, a thumbnail directory), an XMP packet and IPTC datasets, written
// here without the library under test so that reading them proves something.
// VQImageDestinationTest.cpp uses these too.
namespace VQImageTestFiles {

// One directory entry before serialisation; count is in units of the type, so a three-rational tag
// has count 3 and 24 bytes of data.
struct Tag {
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data; // little endian
};

Tag ascii(quint16 tag, const QByteArray &text)
{
    // The count includes the terminating zero, so "N" gives count 2.
    const QByteArray data = text + '\0';
    return {tag, 2, quint32(data.size()), data};
}

Tag shortTag(quint16 tag, quint16 value)
{
    QByteArray data(2, 0);
    qToLittleEndian(value, data.data());
    return {tag, 3, 1, data};
}

Tag longTag(quint16 tag, quint32 value)
{
    QByteArray data(4, 0);
    qToLittleEndian(value, data.data());
    return {tag, 4, 1, data};
}

Tag rationals(quint16 tag, const QList<QPair<quint32, quint32>> &values)
{
    QByteArray data;
    for (const auto &[num, den] : values) {
        QByteArray pair(8, 0);
        qToLittleEndian(num, pair.data());
        qToLittleEndian(den, pair.data() + 4);
        data += pair;
    }
    return {tag, 5, quint32(values.size()), data};
}

quint32 ifdSize(const QList<Tag> &tags)
{
    // The entry table costs 2 bytes of count, 12 per entry and 4 for the next pointer; values over
    // 4 bytes go out of line, padded to even. Example: three tags, one holding a 9-byte string,
    // gives 2 + 36 + 4 + 10 = 52.
    quint32 size = 2 + 12 * quint32(tags.size()) + 4;
    for (const Tag &t : tags)
        if (t.data.size() > 4)
            size += quint32(t.data.size() + (t.data.size() & 1));
    return size;
}

QByteArray ifdBytes(QList<Tag> tags, quint32 offset, quint32 next)
{
    // Entries are written in ascending tag order, as TIFF readers expect; sorting a copy leaves
    // the caller's list unchanged.
    std::sort(tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.tag < b.tag; });
    QByteArray out, extra;
    // Out-of-line data starts right after the next pointer, at the same place ifdSize counts it,
    // so both functions must agree on the padding.
    const quint32 extraOffset = offset + 2 + 12 * quint32(tags.size()) + 4;
    char buf[4];
    qToLittleEndian(quint16(tags.size()), buf);
    out.append(buf, 2);
    for (const Tag &t : tags) {
        qToLittleEndian(t.tag, buf);
        out.append(buf, 2);
        qToLittleEndian(t.type, buf);
        out.append(buf, 2);
        qToLittleEndian(t.count, buf);
        out.append(buf, 4);
        if (t.data.size() <= 4) {
            // Values of 4 bytes or fewer are stored in the offset field itself, zero-padded on the
            // right.
            out.append(t.data.leftJustified(4, '\0'));
        } else {
            // The offset is absolute within the TIFF structure: the directory's own offset plus
            // what precedes this value in the extra area.
            qToLittleEndian(quint32(extraOffset + extra.size()), buf);
            out.append(buf, 4);
            extra += t.data;
            if (t.data.size() & 1)
                extra += '\0';
        }
    }
    qToLittleEndian(next, buf);
    out.append(buf, 4);
    return out + extra;
}

struct Metadata {
    // Any non-zero value is written as given, including out-of-range ones, so tests can feed 9.
    int orientation = 0;          // 0: no tag
    // A zero numerator leaves out all three resolution tags; the pair is numerator and denominator
    // of a rational.
    QPair<quint32, quint32> resolution{0, 1}; // 0: no tags
    int resolutionUnit = 2;
    bool gps = true;
    bool exifThumbnail = true;
    bool xmp = true;
    bool iptc = true;
};

// The TIFF structure of an APP1 EXIF segment.
QByteArray exifBlock(const Metadata &m)
{
    // Offsets in every directory count from the start of the "II" header, which is how EXIF
    // readers resolve them.
    QList<Tag> ifd0{ascii(0x010F, "Quillcam"), ascii(0x0110, "QC-100"), ascii(0x0131, "Darkroom 2")};
    if (m.orientation)
        ifd0 << shortTag(0x0112, quint16(m.orientation));
    if (m.resolution.first) {
        ifd0 << rationals(0x011A, {m.resolution}) << rationals(0x011B, {m.resolution})
             << shortTag(0x0128, quint16(m.resolutionUnit));
    }
    // The Exif sub-directory is always written, so IFD0 always carries a pointer to it.
    const QList<Tag> exif{rationals(0x829A, {{1, 250}}), ascii(0x9003, "2023:05:01 10:00:00"),
                          longTag(0xA002, 4000), longTag(0xA003, 3000)};
    QList<Tag> gps;
    if (m.gps) {
        // The first GPS entry has type 1 and four bytes, small enough to sit inline.
        gps = {{0x0000, 1, 4, QByteArray("\x02\x02\x00\x00", 4)},
               ascii(0x0001, "N"),
               rationals(0x0002, {{48, 1}, {51, 1}, {30, 1}}),
               ascii(0x0003, "E"),
               rationals(0x0004, {{2, 1}, {21, 1}, {5, 1}})};
    }
    QByteArray thumbnail;
    if (m.exifThumbnail) {
        // A 16x16 magenta JPEG serves as the embedded thumbnail; when disabled the array stays
        // empty.
        QImage small(16, 16, QImage::Format_RGB32);
        small.fill(Qt::magenta);
        QBuffer buffer(&thumbnail);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPEG");
    }
    // Pointer tags are added with a placeholder so ifdSize counts them; their 4-byte value is
    // inline, so patching it later leaves every size and offset unchanged.
    ifd0 << longTag(0x8769, 0);
    if (!gps.isEmpty())
        ifd0 << longTag(0x8825, 0);
    const quint32 off0 = 8;
    const quint32 offExif = off0 + ifdSize(ifd0);
    const quint32 offGps = offExif + ifdSize(exif);
    // Directories are packed back to back: IFD0 at 8, then Exif, then GPS if present, then IFD1.
    const quint32 offIfd1 = offGps + (gps.isEmpty() ? 0 : ifdSize(gps));
    QList<Tag> ifd1{shortTag(0x0103, 6), longTag(0x0201, 0), longTag(0x0202, quint32(thumbnail.size()))};
    // The thumbnail bytes follow IFD1 directly, so its data offset is known once IFD1's size is.
    const quint32 offThumb = offIfd1 + ifdSize(ifd1);
    ifd1[1] = longTag(0x0201, offThumb);
    for (Tag &t : ifd0) {
        if (t.tag == 0x8769)
            t = longTag(0x8769, offExif);
        if (t.tag == 0x8825)
            t = longTag(0x8825, offGps);
    }
    // Little-endian byte order, the value 42, and the first directory at offset 8.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    // IFD0's next pointer links to IFD1 only when a thumbnail is written; otherwise 0 ends the
    // chain.
    tiff += ifdBytes(ifd0, off0, m.exifThumbnail ? offIfd1 : 0);
    tiff += ifdBytes(exif, offExif, 0);
    if (!gps.isEmpty())
        tiff += ifdBytes(gps, offGps, 0);
    if (m.exifThumbnail)
        tiff += ifdBytes(ifd1, offIfd1, 0) + thumbnail;
    return tiff;
}

QByteArray segment(uchar marker, const QByteArray &payload)
{
    QByteArray out(4, 0);
    out[0] = char(0xFF);
    out[1] = char(marker);
    // The length field counts its own two bytes but not the marker: a 100-byte payload is stored
    // as 102.
    qToBigEndian(quint16(payload.size() + 2), out.data() + 2);
    return out + payload;
}

QByteArray xmpPacket(int orientation)
{
    // tiff:Orientation mirrors the EXIF value, and the GPS attributes give the removal test in
    // PropertiesOfATaggedPhoto something to strip from the XMP.
    return QByteArray("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                      "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
                      "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
                      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" tiff:Orientation=\"")
        + QByteArray::number(orientation)
        + "\" exif:GPSLatitude=\"48,51.5N\" exif:GPSLongitude=\"2,21.08E\">"
          "<dc:creator><rdf:Seq><rdf:li>Ada Lovelace</rdf:li></rdf:Seq></dc:creator>"
          "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

QByteArray iptcResource()
{
    QByteArray iptc;
    // Each dataset is 0x1C, record number, dataset number and a two-byte big-endian length, then
    // the value.
    const auto dataset = [&iptc](uchar record, uchar number, const QByteArray &value) {
        iptc += char(0x1C);
        iptc += char(record);
        iptc += char(number);
        iptc += char(value.size() >> 8);
        iptc += char(value.size() & 0xFF);
        iptc += value;
    };
    dataset(2, 5, "Harbour at dawn");
    dataset(2, 25, "harbour");
    // A repeated dataset; PropertiesOfATaggedPhoto expects the two keywords joined with a comma.
    dataset(2, 25, "boats");
    // 22 bytes: the 14-byte identifier with its zero, then "8BIM", a two-byte resource id and an
    // empty two-byte name.
    QByteArray block("Photoshop 3.0\0" "8BIM\x04\x04\0\0", 14 + 8);
    char size[4];
    qToBigEndian(quint32(iptc.size()), size);
    block.append(size, 4);
    block += iptc;
    // Resource data is padded to an even length, while the size field above keeps the unpadded
    // count.
    if (iptc.size() & 1)
        block += '\0';
    return block;
}

QByteArray encode(const QImage &image, const char *format, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality only matters for lossy formats; the other formats written through here ignore it.
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A JPEG of the stored pixels with the given metadata inserted after its JFIF header.
QByteArray taggedJpeg(const QImage &stored, const Metadata &m)
{
    QByteArray jpeg = encode(stored, "jpeg");
    const auto *b = reinterpret_cast<const uchar *>(jpeg.constData());
    // Without an APP0 segment the metadata goes straight after the two SOI bytes.
    int at = 2;
    if (b[2] == 0xFF && b[3] == 0xE0) {
        // The APP0 length counts itself, so its segment ends at 2 (SOI) + 2 (marker) + length; a
        // 16-byte length gives 20.
        at = 4 + qFromBigEndian<quint16>(b + 4);
        // Byte 13 is the units byte: 2 SOI, 2 marker, 2 length, 5 identifier and 2 version bytes
        // precede it.
        jpeg[13] = 0; // JFIF: no density, so that resolution comes from the EXIF block alone
    }
    QByteArray inserted = segment(0xE1, QByteArray("Exif\0\0", 6) + exifBlock(m));
    if (m.xmp)
        inserted += segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmpPacket(m.orientation ? m.orientation : 1));
    if (m.iptc)
        inserted += segment(0xED, iptcResource());
    // All segments go in before the quantisation tables and scan, where readers look for metadata.
    return jpeg.insert(at, inserted);
}

// Four coloured quadrants, upright.
const QColor kQuadrants[4] = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220), QColor(230, 220, 40)};

QImage quadrantImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
    return image;
}

// The pixels a camera stores for the upright picture with the given EXIF orientation:
// stored (x, y) is shown at the upright position below.
QImage storedForOrientation(const QImage &upright, int orientation)
{
    // Orientations 5 to 8 swap axes, so the stored image has the upright height as its width.
    const bool turned = orientation >= 5 && orientation <= 8;
    const int w = turned ? upright.height() : upright.width();
    const int h = turned ? upright.width() : upright.height();
    QImage stored(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QPoint u;
            switch (orientation) {
            case 2: u = {w - 1 - x, y}; break;
            case 3: u = {w - 1 - x, h - 1 - y}; break;
            case 4: u = {x, h - 1 - y}; break;
            case 5: u = {y, x}; break;
            // Example for upright 240x160: stored is 160x240 and stored (0, 0) takes upright (239,
            // 0), the top-right corner.
            case 6: u = {h - 1 - y, x}; break;
            case 7: u = {h - 1 - y, w - 1 - x}; break;
            case 8: u = {y, w - 1 - x}; break;
            // 0, 1 and any value outside 1 to 8 store the pixels unchanged.
            default: u = {x, y}; break;
            }
            stored.setPixel(x, y, upright.pixel(u));
        }
    }
    return stored;
}

// The average colour of a small patch around a point given in fractions of the image.
QColor patch(const QImage &image, double fx, double fy, int radius = 4)
{
    // The centre truncates: 0.25 of 120 is 30, of 121 is 30.
    const int cx = int(fx * image.width()), cy = int(fy * image.height());
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = cy - radius; y <= cy + radius; ++y) {
        for (int x = cx - radius; x <= cx + radius; ++x) {
            // Coordinates are clamped, so a patch near an edge repeats edge pixels and n is always
            // (2 * radius + 1) squared, 81 for radius 4.
            const QColor c = image.pixelColor(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1));
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    }
    return QColor(int(r / n), int(g / n), int(b / n));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Each channel must be within the tolerance, inclusive; alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

::testing::AssertionResult showsQuadrants(const QImage &image)
{
    // The centres of the four quadrants, in the same order as kQuadrants.
    const double at[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int i = 0; i < 4; ++i) {
        const QColor c = patch(image, at[i][0], at[i][1]);
        // 24 per channel absorbs JPEG loss and scaling blur around the sampled centres.
        if (!near(c, kQuadrants[i], 24))
            return ::testing::AssertionFailure() << "quadrant " << i << " is " << c.name().toStdString()
                                                 << ", expected " << kQuadrants[i].name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// For the destination tests: a photo with every block (EXIF with a thumbnail, GPS, XMP, IPTC).
QByteArray taggedJpeg(const QImage &stored, int orientation, quint32 dpi)
{
    // Leaves every block enabled and the unit at 2, so dpi is written per inch.
    Metadata m;
    m.orientation = orientation;
    m.resolution = {dpi, 1};
    return taggedJpeg(stored, m);
}

} // namespace VQImageTestFiles

using namespace VQImageTestFiles;

namespace {

quint32 crc32(const QByteArray &data)
{
    // Bitwise CRC-32 in the reflected form PNG chunks use; 0 - (crc & 1) is all ones when the low
    // bit is set, selecting the polynomial without a branch.
    quint32 crc = 0xFFFFFFFF;
    for (char ch : data) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &payload)
{
    QByteArray out(4, 0);
    // The length covers the payload alone, while the CRC covers type and payload.
    qToBigEndian(quint32(payload.size()), out.data());
    out += type + payload;
    QByteArray crc(4, 0);
    qToBigEndian(crc32(type + payload), crc.data());
    return out + crc;
}

QString fixture(const QString &relative)
{
    const QString dir = VQTestFixturesDir();
    // An empty result tells the fixture tests to skip.
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + relative;
}

} // namespace

TEST(VQImageSourceTest, TypeComesFromTheContent)
{
    // Each format is checked four ways: static detection, the created source, the readable list
    // and an actual decode.
    const QImage image = quadrantImage(40, 30);
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    const struct {
        QByteArray bytes;
        const char *type;
    } cases[] = {
        {encode(image, "jpeg"), "public.jpeg"},
        {encode(image, "png"), "public.png"},
        {encode(image, "tiff"), "public.tiff"},
        {encode(image, "webp"), "org.webmproject.webp"},
        {encode(image, "bmp"), "com.microsoft.bmp"},
        {gif, "com.compuserve.gif"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(VQImageSource::typeIdentifierForData(c.bytes), QLatin1String(c.type));
        const auto source = VQImageSource::createWithData(c.bytes);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->typeIdentifier(), QLatin1String(c.type));
        EXPECT_TRUE(VQImageSource::readableTypeIdentifiers().contains(QLatin1String(c.type)));
        EXPECT_FALSE(source->createThumbnail(100).isNull()) << source->lastError().toStdString();
    }

    // The name says JPEG, the bytes say PNG.
    QTemporaryDir dir;
    // A PNG under a .jpg name shows the type is read from the bytes, not the extension.
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encode(image, "png"));
    file.close();
    const auto source = VQImageSource::createWithURL(path);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->typeIdentifier(), QStringLiteral("public.png"));
    EXPECT_EQ(source->pixelSize(), QSizeF(40, 30));

    // A path that does not exist yields no source rather than an empty one.
    EXPECT_EQ(VQImageSource::createWithURL(dir.filePath(QStringLiteral("missing.png"))), nullptr);
}

// An ISO media file's first box as phones and encoders write it: size, "ftyp", the major
// brand, a minor version and the compatible brands.
QByteArray ftypBox(const QByteArray &major, const QList<QByteArray> &compatible)
{
    // The first four bytes are a size placeholder, patched below once the brands are appended.
    QByteArray box(4, 0);
    // The minor version is four zero bytes; major and each compatible brand are four characters.
    box += "ftyp" + major + QByteArray(4, 0);
    for (const QByteArray &brand : compatible)
        box += brand;
    // Example: one major and two compatible brands give 4 + 4 + 4 + 4 + 8 = 24.
    qToBigEndian(quint32(box.size()), box.data());
    // An 8-byte meta box header follows, so the ftyp box is not the whole input.
    return box + QByteArray("\0\0\0\x08meta", 8);
}

TEST(VQImageSourceTest, HeifBrandsAndImagesWeCannotRead)
{
    const struct {
        QByteArray head;
        const char *type;
    } brands[] = {
        {ftypBox("heic", {"mif1", "heic"}), "public.heic"},
        {ftypBox("mif1", {"mif1", "heic"}), "public.heic"},
        {ftypBox("avif", {"avif", "mif1", "miaf"}), "public.avif"},
        {ftypBox("mif1", {"mif1", "avif"}), "public.avif"},
        {ftypBox("mif1", {"mif1"}), "public.heif"},
        {ftypBox("isom", {"isom", "mp41"}), ""}, // a video
        {ftypBox("crx ", {"crx ", "isom"}), ""}, // a RAW container
    };
    for (const auto &c : brands) {
        // Bytes 8 to 11 are the major brand, which names the case in failure output.
        SCOPED_TRACE(c.head.mid(8, 4).toStdString());
        // The expected types show compatible brands deciding as well as the major one: mif1 with
        // avif is AVIF, mif1 alone is plain HEIF, and video or RAW brands are no image type.
        EXPECT_EQ(VQImageSource::typeIdentifierForData(c.head), QLatin1String(c.type));
    }

    QByteArray noise(4096, 0);
    // A fixed seed keeps the noise the same on every run.
    QRandomGenerator generator(7);
    for (auto &byte : noise)
        byte = char(generator.bounded(256));
    noise[0] = 'x'; // no signature by chance
    const struct {
        QByteArray head;
        const char *name;
        bool image;
    } files[] = {
        {noise, "IMG_0001.CR2", true},                        // unreadable RAW, known by its name
        {noise, "DSC_0001.nef", true},
        {QByteArray("IIU\0\x08\0\0\0", 8) + noise, "P1000001", true}, // RAW by its bytes alone
        {ftypBox("crx ", {"crx ", "isom"}), "photo.bin", true},
        {QByteArray("8BPS\0\x01", 6), "layers", true},
        {ftypBox("heic", {"mif1", "heic"}), "IMG_0002", true},
        {QByteArray("\x89PNG\r\n\x1A\n", 8), "picture.txt", true}, // the content wins
        {QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"), "IMG_0001.xmp", false},
        {QByteArray("Notes for the shoot\n"), "notes.txt", false},
        {noise, "archive.zip", false},
        {noise, "no-extension", false},
        {noise, "trailing.", false},
    };
    for (const auto &c : files) {
        SCOPED_TRACE(c.name);
        // Names help only when the bytes are unknown: noise with a RAW extension counts as an
        // image, noise named .zip or with no usable extension does not, and PNG bytes win over a
        // .txt name.
        EXPECT_EQ(VQImageSource::looksLikeImage(c.head, QLatin1String(c.name)), c.image);
    }
}

TEST(VQImageSourceTest, HostileBytesNeverCrashOrAllocateHugely)
{
    const QByteArray jpeg = taggedJpeg(quadrantImage(200, 100), Metadata{});
    const QByteArray png = encode(quadrantImage(200, 100), "png");
    QByteArray random(4096, 0);
    QRandomGenerator generator(7);
    for (char &ch : random)
        ch = char(generator.bounded(256));

    // Not images at all.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("hello, this is plain text\n"), random,
                                    QByteArray("\xFF\xD8", 2), QByteArray("\x89PNG", 4)}) {
        // Empty input, text, noise and bare two- or four-byte signatures all yield no source.
        EXPECT_EQ(VQImageSource::createWithData(bytes), nullptr);
    }

    // Cut short: either refused up front, or the decode fails or gives what there is.
    for (const QByteArray &bytes : {jpeg.left(jpeg.size() / 2), jpeg.left(300), png.left(png.size() / 2), png.left(40)}) {
        const auto source = VQImageSource::createWithData(bytes);
        if (!source)
            continue;
        (void)source->properties();
        const QImage thumbnail = source->createThumbnail(64);
        if (thumbnail.isNull())
            EXPECT_FALSE(source->lastError().isEmpty());
        else
            EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 64);
    }

    // A header claiming 100000 x 100000 pixels is refused before decoding.
    QByteArray ihdr(13, 0);
    qToBigEndian(quint32(100000), ihdr.data());
    qToBigEndian(quint32(100000), ihdr.data() + 4);
    // Bytes 10 to 12 stay zero; only size, depth and colour type matter for the check.
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    const QByteArray huge = QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr)
        + pngChunk("IDAT", QByteArray("\x78\x9C\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", QByteArray());
    const auto source = VQImageSource::createWithData(huge);
    ASSERT_NE(source, nullptr);
    // The header is read, so the source exists and reports the claimed size; only decoding is
    // refused.
    EXPECT_EQ(source->pixelSize(), QSizeF(100000, 100000));
    EXPECT_TRUE(source->createThumbnail(256).isNull());
    EXPECT_TRUE(source->createImage().isNull());
    // The error names the dimension so a user can see why.
    EXPECT_TRUE(source->lastError().contains(QLatin1String("100000")));

    // The limit is what decides: lowered, it refuses an ordinary picture too.
    const qint64 saved = VQImageSource::maxPixelCount();
    // 19999 pixels is one below the 200x100 image's 20000, the smallest limit that refuses it.
    VQImageSource::setMaxPixelCount(200 * 100 - 1);
    const auto ordinary = VQImageSource::createWithData(png);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_TRUE(ordinary->createThumbnail(50).isNull());
    // The limit is restored before the last check, so later tests see the default and the same
    // source then succeeds, showing the limit is read at decode time.
    VQImageSource::setMaxPixelCount(saved);
    EXPECT_FALSE(ordinary->createThumbnail(50).isNull());
}

TEST(VQImageSourceTest, ThumbnailsAreUprightForEveryOrientation)
{
    const QImage upright = quadrantImage(240, 160);
    // 0 means no tag and 9 is a tag outside 1 to 8; both are expected to leave the pixels as
    // stored.
    for (int orientation = 0; orientation <= 9; ++orientation) {
        SCOPED_TRACE(orientation);
        Metadata m;
        m.orientation = orientation;
        // Without XMP, only the EXIF tag can turn the picture.
        m.xmp = false;
        const QImage stored = storedForOrientation(upright, orientation);
        const auto source = VQImageSource::createWithData(taggedJpeg(stored, m));
        ASSERT_NE(source, nullptr);
        // pixelSize is the stored size, 160x240 for orientations 5 to 8, while the decoded images
        // below are upright at 240x160.
        EXPECT_EQ(source->pixelSize(), QSizeF(stored.size()));
        EXPECT_EQ(source->orientation(), unsigned(orientation));
        // The property is present exactly when a tag was written, including the out-of-range 9.
        EXPECT_EQ(source->properties().contains(kVQImagePropertyOrientation), orientation != 0);

        const QImage full = source->createImage();
        EXPECT_EQ(full.size(), QSize(240, 160));
        EXPECT_TRUE(showsQuadrants(full));
        const QImage small = source->createThumbnail(120);
        // The longer side is scaled to the requested 120, keeping the 3:2 aspect.
        EXPECT_EQ(small.size(), QSize(120, 80));
        EXPECT_TRUE(showsQuadrants(small));
        EXPECT_EQ(small.format(), QImage::Format_RGB32);
        // Never enlarged.
        EXPECT_EQ(source->createThumbnail(5000).size(), QSize(240, 160));
    }
}

TEST(VQImageSourceTest, ThumbnailKeepsAlphaAndColourSpace)
{
    QImage image(64, 32, QImage::Format_ARGB32);
    // Half transparency makes a lost alpha channel show up as a format change.
    image.fill(QColor(200, 100, 50, 128));
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const auto source = VQImageSource::createWithData(encode(image, "png"));
    ASSERT_NE(source, nullptr);
    const QImage thumbnail = source->createThumbnail(32);
    EXPECT_EQ(thumbnail.size(), QSize(32, 16));
    // Alpha survives as the premultiplied format, unlike the opaque RGB32 thumbnails above.
    EXPECT_EQ(thumbnail.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(thumbnail.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_FALSE(source->properties().iccProfile().isEmpty());
}

TEST(VQImageSourceTest, PropertiesOfATaggedPhoto)
{
    Metadata m;
    // The pixels are not turned, so width and height below are the stored 120x80 despite
    // orientation 6.
    m.orientation = 6;
    m.resolution = {300, 1};
    const auto source = VQImageSource::createWithData(taggedJpeg(quadrantImage(120, 80), m));
    ASSERT_NE(source, nullptr);
    const VQImageProperties p = source->properties();
    EXPECT_EQ(p.value(kVQImagePropertyPixelWidth).toInt(), 120);
    EXPECT_EQ(p.value(kVQImagePropertyPixelHeight).toInt(), 80);
    EXPECT_EQ(p.value(kVQImagePropertyOrientation).toUInt(), 6u);
    EXPECT_DOUBLE_EQ(p.value(kVQImagePropertyDPIWidth).toDouble(), 300);
    EXPECT_DOUBLE_EQ(p.value(kVQImagePropertyDPIHeight).toDouble(), 300);

    for (const QString &group : {kVQImagePropertyTIFFDictionary, kVQImagePropertyExifDictionary,
                                 kVQImagePropertyGPSDictionary, kVQImagePropertyIPTCDictionary})
        EXPECT_TRUE(p.contains(group)) << group.toStdString();
    const QVariantMap tiff = p.value(kVQImagePropertyTIFFDictionary).toMap();
    EXPECT_EQ(tiff.value(QStringLiteral("Make")).toString(), QStringLiteral("Quillcam"));
    // Rationals are reported as numerator/denominator text, not as a division.
    EXPECT_EQ(tiff.value(kVQImagePropertyTIFFXResolution).toString(), QStringLiteral("300/1"));
    EXPECT_FALSE(tiff.contains(QStringLiteral("ExifTag"))); // directory offsets are not tags
    EXPECT_TRUE(p.groupContains(kVQImagePropertyExifDictionary, QStringLiteral("ExposureTime")));
    EXPECT_TRUE(p.groupContains(kVQImagePropertyGPSDictionary, QStringLiteral("Latitude")));
    // The GPS group answers to both the short and the prefixed key.
    EXPECT_TRUE(p.groupContains(kVQImagePropertyGPSDictionary, QStringLiteral("GPSLatitude")));
    EXPECT_EQ(p.groupValue(kVQImagePropertyIPTCDictionary, QStringLiteral("Keywords")), QStringLiteral("harbour, boats"));
    // The thumbnail directory's data offset shows up as a metadata key.
    EXPECT_TRUE(p.metadataKeys().contains(QStringLiteral("Exif.Thumbnail.JPEGInterchangeFormat")));
    EXPECT_TRUE(p.xmpPacket().contains("Ada Lovelace"));

    // Copies are independent; removing location removes it from the XMP as well.
    VQImageProperties stripped = p;
    stripped.remove(kVQImagePropertyGPSDictionary);
    stripped.removeFromGroup(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFXResolution);
    EXPECT_FALSE(stripped.contains(kVQImagePropertyGPSDictionary));
    // Dropping the GPS group also strips the GPS attributes from the copy's XMP but keeps the
    // creator.
    EXPECT_FALSE(stripped.xmpPacket().contains("GPS"));
    EXPECT_TRUE(stripped.xmpPacket().contains("Ada Lovelace"));
    EXPECT_FALSE(stripped.groupContains(kVQImagePropertyTIFFDictionary, kVQImagePropertyTIFFXResolution));
    EXPECT_TRUE(stripped.groupContains(kVQImagePropertyTIFFDictionary, QStringLiteral("Model")));
    // The original still has both, so the copy shares no state with it.
    EXPECT_TRUE(p.contains(kVQImagePropertyGPSDictionary));
    EXPECT_TRUE(p.xmpPacket().contains("GPSLatitude"));
}

TEST(VQImageSourceTest, ResolutionFromEveryPlaceItIsKept)
{
    const QImage image = quadrantImage(60, 40);
    const auto dpiOf = [](const QByteArray &bytes) {
        const auto source = VQImageSource::createWithData(bytes);
        // -1 marks a refused file, distinct from an invalid variant for missing resolution.
        return source ? source->properties().value(kVQImagePropertyDPIWidth) : QVariant(-1);
    };
    Metadata centimetres;
    // 11811/100 pixels per centimetre is 118.11, times 2.54 is 299.9994, so the exact 300 expected
    // needs the source to round.
    centimetres.resolution = {11811, 100}; // pixels per centimetre
    centimetres.resolutionUnit = 3;
    EXPECT_DOUBLE_EQ(dpiOf(taggedJpeg(image, centimetres)).toDouble(), 300);

    Metadata none;
    // The default Metadata writes no resolution tags, and taggedJpeg zeroes the JFIF units.
    EXPECT_FALSE(dpiOf(taggedJpeg(image, none)).isValid()); // JFIF says nothing either

    QImage dense = image;
    // 240 / 0.0254 is 9448.8, stored as 9449 dots per metre, which is 240.0046 dpi back, again
    // expected as exactly 240.
    dense.setDotsPerMeterX(int(240 / 0.0254 + 0.5));
    dense.setDotsPerMeterY(int(240 / 0.0254 + 0.5));
    EXPECT_DOUBLE_EQ(dpiOf(encode(dense, "jpeg")).toDouble(), 240); // JFIF density
    EXPECT_DOUBLE_EQ(dpiOf(encode(dense, "png")).toDouble(), 240);  // pHYs
    EXPECT_DOUBLE_EQ(dpiOf(encode(dense, "tiff")).toDouble(), 240); // the TIFF's own tags

    // A damaged resolution (about 4.3 million dpi, or 11 billion in centimetres) counts as
    // absent, and a caller's absurd one is stated within range: the file still saves.
    for (const int unit : {2, 3}) {
        Metadata absurd;
        // Unit 2: 4294967295/1000 is about 4.3 million dpi; unit 3: 4294967295 per centimetre,
        // times 2.54, is about 11 billion.
        absurd.resolution = {4294967295u, unit == 2 ? 1000u : 1u};
        absurd.resolutionUnit = unit;
        const QByteArray damaged = taggedJpeg(image, absurd);
        EXPECT_FALSE(dpiOf(damaged).isValid()) << unit;
        // The damaged file still yields a source; only its resolution is dropped.
        VQImageProperties properties = VQImageSource::createWithData(damaged)->properties();
        properties.setValue(kVQImagePropertyDPIWidth, 1e12);
        properties.setValue(kVQImagePropertyDPIHeight, 4294967.5);
        QString error;
        const QByteArray saved = VQImageDestination::encodedData(image, properties, QStringLiteral("public.jpeg"), &error);
        ASSERT_FALSE(saved.isEmpty()) << qPrintable(error);
        // Only the width is read back: the 1e12 request comes back as 1e6.
        EXPECT_DOUBLE_EQ(dpiOf(saved).toDouble(), 1e6) << unit;
    }
}

TEST(VQImageSourceTest, CameraPhotographsWithLocation)
{
    const QString dir = fixture(QStringLiteral("gps"));
    if (dir.isEmpty())
        GTEST_SKIP() << "no test photographs";
    // Both fixtures are expected at 640x480 and 300 dpi, with location and camera make and model.
    for (const QString &name : {QStringLiteral("DSCN0010.jpg"), QStringLiteral("DSCN0021.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const auto source = VQImageSource::createWithURL(dir + QLatin1Char('/') + name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->pixelSize(), QSizeF(640, 480));
        const VQImageProperties p = source->properties();
        EXPECT_DOUBLE_EQ(p.value(kVQImagePropertyDPIWidth).toDouble(), 300);
        EXPECT_DOUBLE_EQ(p.value(kVQImagePropertyDPIHeight).toDouble(), 300);
        EXPECT_TRUE(p.groupContains(kVQImagePropertyGPSDictionary, QStringLiteral("Latitude")));
        EXPECT_TRUE(p.groupContains(kVQImagePropertyGPSDictionary, QStringLiteral("Longitude")));
        EXPECT_FALSE(p.groupValue(kVQImagePropertyTIFFDictionary, QStringLiteral("Make")).isEmpty());
        EXPECT_FALSE(p.groupValue(kVQImagePropertyTIFFDictionary, QStringLiteral("Model")).isEmpty());
    }
}

TEST(VQImageSourceTest, CameraPhotographsInEveryOrientation)
{
    const QString dir = fixture(QStringLiteral("orientation"));
    if (dir.isEmpty())
        GTEST_SKIP() << "no test photographs";
    // The error is read after the thumbnail call, so it reflects that decode.
    const auto thumbnailOf = [&dir](const QString &name, int maxPixel, QString *error = nullptr) {
        const auto source = VQImageSource::createWithURL(dir + QLatin1Char('/') + name);
        if (!source)
            return QImage();
        const QImage image = source->createThumbnail(maxPixel);
        if (error)
            *error = source->lastError();
        return image;
    };
    const auto compare = [](const QImage &image, const QImage &reference) {
        ASSERT_EQ(image.size(), reference.size());
        // Away from the labels (the centre shows the file's number, the edges say top, left...).
        const double at[][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.5, 0.3}, {0.5, 0.7}, {0.3, 0.5}, {0.7, 0.5}};
        for (const auto &[fx, fy] : at)
            EXPECT_TRUE(near(patch(image, fx, fy, 6), patch(reference, fx, fy, 6), 40)) << "at " << fx << "," << fy;
    };

    const QImage landscape = thumbnailOf(QStringLiteral("Landscape_1.jpg"), 600);
    ASSERT_EQ(landscape.size(), QSize(600, 400));
    // Landscape_0 has no valid orientation and 2 to 8 are turned by the source; all must match the
    // untagged-upright Landscape_1.
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE(n);
        QString error;
        const QImage image = thumbnailOf(QStringLiteral("Landscape_%1.jpg").arg(n), 600, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        compare(image, landscape);
    }
    const QImage portrait = thumbnailOf(QStringLiteral("Portrait_1.jpg"), 600);
    ASSERT_EQ(portrait.size(), QSize(400, 600));
    for (const QString &name : {QStringLiteral("Portrait_6.jpg"), QStringLiteral("Portrait_8.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = thumbnailOf(name, 600);
        compare(image, portrait);
    }
    // Asking beyond the full size returns the whole upright portrait, 1200x1800, not enlarged.
    EXPECT_EQ(thumbnailOf(QStringLiteral("Portrait_6.jpg"), 5000).size(), QSize(1200, 1800));
}

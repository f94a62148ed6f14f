// The metadata of a written file: what the rules change, changed; pictures of the photo and
// (when asked) coordinates gone from every block; everything else as the source had it.

#include "metadata/VQExifBlock.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "metadata/VQJpegSegments.h"
#include "metadata/VQPictureScanner.h"
#include "metadata/VQPngChunks.h"
#include "pipeline/VQWatermarkRendering.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

#include <optional>

#include <algorithm>

namespace {

using Segment = VQJpegSegments::Segment;

// Encodes the image in the named format entirely in memory and returns the bytes the writer
// produced. These serve both as test sources and as embedded previews and thumbnails.
QByteArray encode(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return buffer.data();
}

// An RGB32 picture of w by h pixels in one flat colour, which is enough for the encoders and for
// size checks.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    return image;
}

// A small TIFF structure, little-endian, laid out directory after directory, each followed
// by the values it keeps elsewhere.
struct TiffEntry {
    // TIFF tag number; writeDirectory sorts entries by it before writing.
    quint16 tag;
    // TIFF field type as the helpers below use it: 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 7
    // UNDEFINED.
    quint16 type;
    // Number of values of that type, not bytes; for ASCII it counts the trailing nul.
    quint32 count;
    // Values of four bytes or fewer go inline into the entry; longer ones are stored after the
    // directory.
    QByteArray value; // little-endian bytes
};

// Little-endian encodings of 16- and 32-bit values, matching the "II" byte order that every
// structure here declares.
QByteArray le16(quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; }
QByteArray le32(quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; }
// Entry builders set type and count to agree with the value bytes. For example,
// rationalEntry(0x011A, 300, 1) gives count 1 and eight bytes, so its value is stored out of line.
TiffEntry shortEntry(quint16 tag, quint16 v) { return {tag, 3, 1, le16(v)}; }
TiffEntry longEntry(quint16 tag, quint32 v) { return {tag, 4, 1, le32(v)}; }
TiffEntry rationalEntry(quint16 tag, quint32 n, quint32 d) { return {tag, 5, 1, le32(n) + le32(d)}; }
// The ASCII count includes the nul appended here: "NIKON D70" gives count 10 and ten bytes.
TiffEntry asciiEntry(quint16 tag, const QByteArray &text) { return {tag, 2, quint32(text.size() + 1), text + '\0'}; }
TiffEntry undefinedEntry(quint16 tag, const QByteArray &bytes) { return {tag, 7, quint32(bytes.size()), bytes}; }

// Bytes a directory occupies, including its out-of-line values: a 2-byte count, 12 bytes per entry
// and a 4-byte next pointer. Each value over four bytes adds its length rounded up to even. Two
// inline entries give 2 + 24 + 4 = 30.
qsizetype directorySize(const QList<TiffEntry> &entries)
{
    qsizetype size = 2 + 12 * entries.size() + 4;
    // Only values longer than four bytes take room after the directory, each padded to even as
    // writeDirectory pads it.
    for (const TiffEntry &e : entries)
        if (e.value.size() > 4)
            size += e.value.size() + (e.value.size() & 1);
    return size;
}

// Writes a directory at out's end (which is at base + out.size() in the structure).
void writeDirectory(QByteArray &out, QList<TiffEntry> entries, quint32 next, qsizetype base = 0)
{
    // Entries are sorted by tag before any offset is assigned, so callers may list them in any
    // order. The list is taken by value, so the caller's copy stays unsorted.
    std::sort(entries.begin(), entries.end(), [](const TiffEntry &a, const TiffEntry &b) { return a.tag < b.tag; });
    const qsizetype start = out.size();
    // Where this directory's out-of-line values begin in structure coordinates: after the count,
    // the entries and the next pointer. base covers a buffer that starts later than the structure;
    // every call here leaves it 0 because each buffer begins with the TIFF header.
    qsizetype data = base + start + 2 + 12 * entries.size() + 4;
    out += le16(quint16(entries.size()));
    QByteArray values;
    for (const TiffEntry &e : entries) {
        out += le16(e.tag) + le16(e.type) + le32(e.count);
        // A value of up to four bytes sits in the entry, padded with zeros to four; SHORT 80
        // becomes 50 00 00 00.
        if (e.value.size() <= 4) {
            out += e.value + QByteArray(4 - e.value.size(), '\0');
        } else {
            // A longer value gets an offset of data plus what has been queued so far. It is held
            // back until all entries and the next pointer are written.
            out += le32(quint32(data + values.size()));
            values += e.value;
            // Padding to even keeps each later value on a word boundary and matches what
            // directorySize counted.
            if (values.size() & 1)
                values += '\0';
        }
    }
    // Next-directory pointer (0 ends the chain), followed by the queued values.
    out += le32(next);
    out += values;
}

// An EXIF block: the first directory, the Exif directory, optionally GPS, and a thumbnail.
QByteArray exifBlock(QList<TiffEntry> image, QList<TiffEntry> photo, QList<TiffEntry> gps, const QByteArray &thumbnail)
{
    // Layout: an 8-byte header, IFD0 at 8, the Exif directory right after IFD0, the GPS directory
    // next when given, then IFD1 and the thumbnail. Every position is computed before writing
    // because IFD0 must carry them.
    const qsizetype ifd0 = 8;
    const qsizetype extraPointers = 1 + (gps.isEmpty() ? 0 : 1);
    // IFD0's size counts the pointer entries appended below; they hold LONGs inline, so each adds
    // exactly 12 bytes.
    const qsizetype ifd0Size = directorySize(image) + 12 * extraPointers;
    const qsizetype exifAt = ifd0 + ifd0Size;
    const qsizetype gpsAt = exifAt + directorySize(photo);
    // With no GPS entries, the thumbnail directory follows the Exif directory directly.
    const qsizetype ifd1At = gpsAt + (gps.isEmpty() ? 0 : directorySize(gps));
    // 0x8769 and 0x8825 point to the Exif and GPS directories; the sort in writeDirectory places
    // them after the lower image tags.
    image.append(longEntry(0x8769, quint32(exifAt)));
    if (!gps.isEmpty())
        image.append(longEntry(0x8825, quint32(gpsAt)));
    // Little-endian TIFF header whose first-directory offset is 8, where IFD0 is written next.
    QByteArray out = QByteArray("II*\0", 4) + le32(8);
    // IFD0 links to IFD1 only when there is a thumbnail; the Exif and GPS directories end their
    // own chains with 0.
    writeDirectory(out, image, thumbnail.isEmpty() ? 0 : quint32(ifd1At));
    writeDirectory(out, photo, 0);
    if (!gps.isEmpty())
        writeDirectory(out, gps, 0);
    if (!thumbnail.isEmpty()) {
        // IFD1 has two inline entries, 2 + 24 + 4 = 30 bytes, so the thumbnail starts 30 bytes
        // after it. 0x0201 gives that offset and 0x0202 the thumbnail's length.
        const qsizetype thumbAt = ifd1At + 2 + 2 * 12 + 4;
        writeDirectory(out, {longEntry(0x0201, quint32(thumbAt)), longEntry(0x0202, quint32(thumbnail.size()))}, 0);
        out += thumbnail;
    }
    return out;
}

// A maker note in the layout of one camera maker: a header, then a TIFF structure of its own
// whose offsets count from that structure's start, with a preview image in a directory of
// its own (tag 0x0011).
QByteArray makerNoteWithPreview(const QByteArray &preview)
{
    // The note's own TIFF header starts here, so its offsets count from this point, not from the
    // EXIF block's header.
    QByteArray tiff = QByteArray("II*\0", 4) + le32(8);
    // The preview pointer is listed with a placeholder 0 so directorySize(main) already counts it;
    // swapping in the real offset leaves the size unchanged.
    const QList<TiffEntry> main{undefinedEntry(0x0001, "0210"), asciiEntry(0x0004, "FINE   "),
                                asciiEntry(0x0005, "AUTO        "), longEntry(0x0011, 0)};
    // The preview directory goes right after the main directory and its out-of-line values.
    const qsizetype previewIfd = 8 + directorySize(main);
    QList<TiffEntry> withPointer = main;
    withPointer.last() = longEntry(0x0011, quint32(previewIfd));
    writeDirectory(tiff, withPointer, 0);
    // As with exifBlock's IFD1, the two-entry directory takes 30 bytes and the preview follows it.
    const qsizetype previewAt = previewIfd + 2 + 2 * 12 + 4;
    writeDirectory(tiff, {longEntry(0x0201, quint32(previewAt)), longEntry(0x0202, quint32(preview.size()))}, 0);
    tiff += preview;
    // A 10-byte maker header precedes the structure and does not count in its offsets.
    return QByteArray("Nikon\0\x02\x10\0\0", 10) + tiff;
}

// One image resource: the 8BIM signature, a big-endian id, an empty name padded to two bytes, a
// big-endian data length, then the data.
QByteArray photoshopResource(quint16 id, const QByteArray &data)
{
    QByteArray out = "8BIM";
    QByteArray be(2, 0);
    qToBigEndian(id, be.data());
    out += be + QByteArray(2, '\0'); // empty name, padded
    QByteArray length(4, 0);
    qToBigEndian(quint32(data.size()), length.data());
    out += length + data;
    // An odd length gets one zero byte so the next resource starts at an even position. The 1-byte
    // 0x040A resource below takes 12 + 1 + 1 = 14 bytes.
    if (data.size() & 1)
        out += '\0';
    return out;
}

// One IPTC dataset: the 0x1C marker, the record and dataset numbers, a two-byte big-endian length,
// then the value.
QByteArray iptcDataset(quint8 record, quint8 dataset, const QByteArray &value)
{
    QByteArray out;
    out += char(0x1C);
    out += char(record);
    out += char(dataset);
    QByteArray length(2, 0);
    qToBigEndian(quint16(value.size()), length.data());
    return out + length + value;
}

// A JPEG of the picture with the given segments in place of the encoder's metadata.
QByteArray jpegWith(const QImage &image, const QList<Segment> &metadata)
{
    QList<Segment> segments;
    QByteArray rest;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(VQJpegSegments::split(encode(image, "jpeg"), &segments, &rest));
    // The given segments come first, in the order given, followed by the encoder's non-metadata
    // segments. The encoder's own metadata segments are dropped, so only the test's metadata
    // reaches the source.
    QList<Segment> out = metadata;
    for (const Segment &s : segments)
        if (!s.isMetadata())
            out.append(s);
    return VQJpegSegments::compose(out, rest);
}

// Segments of a JPEG, ignoring what follows them; a failed split is recorded as a test failure.
QList<Segment> segmentsOf(const QByteArray &jpeg)
{
    QList<Segment> segments;
    QByteArray rest;
    EXPECT_TRUE(VQJpegSegments::split(jpeg, &segments, &rest));
    return segments;
}

// Writes source as the batch does, optionally resized to outputSize.
QByteArray written(const QByteArray &source, bool strip, QSize outputSize = {}, QStringList *warnings = nullptr)
{
    // Reads the source as the batch does: decode, optionally scale with Qt's default
    // aspect-ignoring mode, then encode. The output keeps the source's type and uses properties
    // derived from the source and the strip flag.
    const auto s = VQImageSource::createWithData(source);
    EXPECT_NE(s, nullptr);
    // On an unreadable source the failure is recorded and an empty array returned.
    if (!s)
        return {};
    QImage image = s->createImage();
    if (outputSize.isValid())
        image = image.scaled(outputSize);
    QString error;
    const QByteArray out = VQImageDestination::encodedData(image, propertiesForImageSource(s.get(), strip),
                                                           s->typeIdentifier(), &error, warnings);
    // An empty result counts as a failure and shows the error the encoder reported.
    EXPECT_FALSE(out.isEmpty()) << qPrintable(error);
    return out;
}

// APP1 identifier of an XMP packet, 29 bytes including the terminating nul that the explicit
// length keeps.
const QByteArray kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);

// Wraps RDF description content in a full XMP packet with the dc, exif and Iptc4xmpExt namespaces
// declared, so callers pass only the properties.
QByteArray xmpPacket(const QByteArray &description)
{
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:Iptc4xmpExt=\"http://iptc.org/std/Iptc4xmpExt/2008-02-29/\">"
        + description + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

} // namespace

TEST(MetadataCopy, NoPictureOfThePhotoLeavesAndTheMakerNoteStaysAsItWas)
{
    // The preview goes into the maker note. The thumbnail goes into IFD1, the 0x040C resource and
    // a JFXX segment, so each of these hiding places is tested.
    const QByteArray preview = encode(picture(40, 30), "jpeg");
    const QByteArray thumbnail = encode(picture(16, 12), "jpeg");
    const QByteArray makerNote = makerNoteWithPreview(preview);
    // IFD0 holds make, model, orientation 6, resolutions of 300/1 and their unit. The Exif
    // directory holds an 80 by 60 pixel size, focal-plane resolutions of 4000/1 and the maker note
    // as UNDEFINED bytes.
    const QByteArray exif = exifBlock(
        {asciiEntry(0x010F, "NIKON CORPORATION"), asciiEntry(0x0110, "NIKON D70"), shortEntry(0x0112, 6),
         rationalEntry(0x011A, 300, 1), rationalEntry(0x011B, 300, 1), shortEntry(0x0128, 2)},
        {rationalEntry(0x829A, 1, 250), shortEntry(0xA002, 80), shortEntry(0xA003, 60),
         rationalEntry(0xA20E, 4000, 1), rationalEntry(0xA20F, 4000, 1), shortEntry(0xA210, 2),
         undefinedEntry(0x927C, makerNote)},
        {}, thumbnail);
    // IPTC record 2 holds the record version, one keyword and a time; it is wrapped in resource
    // 0x0404 below.
    const QByteArray iptc = iptcDataset(2, 0, QByteArray("\x00\x04", 2)) + iptcDataset(2, 25, "harbour")
        + iptcDataset(2, 60, "101500");
    // 0x040C holds 28 header bytes followed by the thumbnail, and is the one resource the output
    // must lose.
    const QByteArray photoshop = QByteArray("Photoshop 3.0\0", 14) + photoshopResource(0x0404, iptc)
        + photoshopResource(0x040A, QByteArray(1, '\1')) + photoshopResource(0x040C, QByteArray(28, '\0') + thumbnail)
        + photoshopResource(0x0425, QByteArray(16, '\x5A'));
    // A minimal MPF segment and a JFXX extension carrying the thumbnail; neither segment may reach
    // the output.
    const QByteArray mpf = QByteArray("MPF\0", 4) + QByteArray("II*\0", 4) + le32(8) + QByteArray(6, '\0');
    const QByteArray jfxx = QByteArray("JFXX\0\x10", 6) + thumbnail;
    const QByteArray source = jpegWith(picture(80, 60), {{0xE1, QByteArray("Exif\0\0", 6) + exif},
                                                         {0xE0, jfxx},
                                                         {0xE2, mpf},
                                                         {0xED, photoshop}});

    // Scaling 80 by 60 to 40 by 30 drives the size-dependent rules checked below; strip is off.
    const QByteArray out = written(source, false, QSize(40, 30));
    const QList<Segment> segments = segmentsOf(out);
    // No output segment may hold a JPEG stream, and the MPF and JFXX segments must be gone
    // altogether.
    for (const Segment &s : segments) {
        EXPECT_TRUE(VQPictureScanner::findJpegStreams(s.payload).isEmpty()) << "a picture in marker " << int(s.marker);
        EXPECT_FALSE(s.hasIdentifier("MPF") || s.hasIdentifier("JFXX"));
    }

    const auto back = VQImageSource::createWithData(out);
    ASSERT_NE(back, nullptr);
    const VQImageProperties p = back->properties();
    const QStringList keys = p.metadataKeys();
    // Orientation and every thumbnail key must be absent, while the model is copied as it stood.
    EXPECT_FALSE(keys.contains(QStringLiteral("Exif.Image.Orientation")));
    EXPECT_TRUE(std::none_of(keys.begin(), keys.end(), [](const QString &k) { return k.startsWith("Exif.Thumbnail"); }));
    EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Image.Model")), QStringLiteral("NIKON D70"));
    // Resolution comes out as 72/1, not the source's 300/1.
    EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Image.XResolution")), QStringLiteral("72/1"));
    // Pixel dimensions follow the written size, 40 by 30, not the recorded 80 by 60.
    EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("40"));
    EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Photo.PixelYDimension")), QStringLiteral("30"));
    // Half the pixels across the same sensor.
    EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Photo.FocalPlaneXResolution")), QStringLiteral("2000/1"));
    // Y scales the same way: 60 rows becoming 30 takes 4000/1 to 2000/1.
    EXPECT_EQ(p.metadataValue(QStringLiteral("Exif.Photo.FocalPlaneYResolution")), QStringLiteral("2000/1"));
    // The IPTC keyword still reads back through the IPTC group.
    EXPECT_EQ(p.groupValue(kVQImagePropertyIPTCDictionary, QStringLiteral("Keywords")), QStringLiteral("harbour"));

    // The maker note: the same bytes at the same place, but for the preview, now zeros.
    const Segment exifOut = *std::find_if(segments.begin(), segments.end(), [](const Segment &s) {
        // Picks the APP1 segment identified as Exif; the output must contain one for the
        // dereference.
        return s.marker == 0xE1 && s.hasIdentifier("Exif");
    });
    const qsizetype at = exifOut.payload.indexOf(QByteArray("Nikon\0\x02\x10", 8));
    // The payload starts with the Exif identifier, so the note's offset inside it must equal its
    // distance from the first "Exif" in the source. Equal offsets show the block was copied
    // without moving the note.
    ASSERT_EQ(at, source.indexOf(QByteArray("Nikon\0\x02\x10", 8)) - source.indexOf("Exif") + 0);
    const QByteArray noteOut = exifOut.payload.mid(at, makerNote.size());
    // Everything before the preview must match byte for byte, and the preview's span must be zeros
    // of the same length. Because no byte moves, the note's internal offsets stay valid.
    const qsizetype previewAt = makerNote.indexOf(preview);
    EXPECT_EQ(noteOut.left(previewAt), makerNote.left(previewAt));
    EXPECT_EQ(noteOut.mid(previewAt), QByteArray(preview.size(), '\0'));

    // Photoshop resources: all but the thumbnail, the IPTC as it was (digest and all).
    const Segment psOut = *std::find_if(segments.begin(), segments.end(), [](const Segment &s) { return s.marker == 0xED; });
    // The resource block must equal the source's minus the 0x040C thumbnail, with the other
    // resources in their order and bytes.
    EXPECT_EQ(psOut.payload, QByteArray("Photoshop 3.0\0", 14) + photoshopResource(0x0404, iptc)
                                 + photoshopResource(0x040A, QByteArray(1, '\1'))
                                 + photoshopResource(0x0425, QByteArray(16, '\x5A')));
}

// The values of an entry of the Exif directory of a block built by exifBlock(): type, count
// and the four bytes of the entry that hold (or point to) them.
struct EntryRead {
    // Field type read from the entry.
    quint16 type = 0;
    quint32 count = 0;
    // The entry's four value bytes: the value itself when it fits, otherwise an offset.
    QByteArray inlineValue;
};

// Follows a block built by exifBlock: IFD0's offset at byte 4, the 0x8769 entry there, its inline
// value as the Exif directory's offset, then the wanted tag. Returns nullopt when either entry is
// missing. No bounds are checked, so the input must be well formed.
std::optional<EntryRead> photoEntry(const QByteArray &tiff, quint16 tag)
{
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(tiff.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(tiff.constData() + at); };
    // Linear search of one directory's entries by tag, returning the entry's position or -1.
    const auto find = [&](qsizetype ifd, quint16 wanted) -> qsizetype {
        for (int i = 0; i < u16(ifd); ++i)
            if (u16(ifd + 2 + 12 * i) == wanted)
                return ifd + 2 + 12 * i;
        return -1;
    };
    const qsizetype pointer = find(u32(4), 0x8769);
    if (pointer < 0)
        return std::nullopt;
    // An entry's value field is 8 bytes in, after tag, type and count.
    const qsizetype at = find(u32(pointer + 8), tag);
    if (at < 0)
        return std::nullopt;
    return EntryRead{u16(at + 2), u32(at + 4), tiff.mid(at + 8, 4)};
}

TEST(MetadataCopy, EveryFormOfThePixelSizeTakesTheNewSize)
{
    // Cameras store the pixel size as a short, a long, or (some Kodak models) a pair of shorts
    // whose first value is the size. A size past what a short holds turns it into one long.
    struct Case {
        const char *name;
        // The width entry as the source stores it.
        TiffEntry width;
        QSize size;
        // Type, count and value bytes expected after the edit.
        quint16 type;
        quint32 count;
        QByteArray value;
    };
    // Pair form: width 80 then a zero second short, four bytes in all, so it stays inline.
    const QByteArray pair = le16(80) + le16(0);
    // A short 80 edited to 40 stays a SHORT with bytes 28 00 00 00. 70000 exceeds 65535, so both
    // short forms become one LONG with bytes 70 11 01 00 and count 1.
    const Case cases[] = {
        {"short", shortEntry(0xA002, 80), {40, 30}, 3, 1, le16(40) + le16(0)},
        {"long", longEntry(0xA002, 80), {40, 30}, 4, 1, le32(40)},
        {"pair of shorts", {0xA002, 3, 2, pair}, {40, 30}, 3, 2, le16(40) + le16(0)},
        {"short, too large", shortEntry(0xA002, 80), {70000, 30}, 4, 1, le32(70000)},
        {"pair of shorts, too large", {0xA002, 3, 2, pair}, {70000, 30}, 4, 1, le32(70000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh block for each case, so every edit starts from that case's own width entry; the
        // height is always a SHORT of 60.
        QByteArray block = exifBlock({asciiEntry(0x010F, "Quillcam")}, {c.width, shortEntry(0xA003, 60)}, {}, {});
        VQExifBlock::Edits edits;
        edits.pixelSize = c.size;
        QString error;
        // The edit rewrites block in place with only pixelSize set.
        ASSERT_TRUE(VQExifBlock::edit(block, edits, nullptr, &error)) << qPrintable(error);
        const auto width = photoEntry(block, 0xA002);
        ASSERT_TRUE(width.has_value());
        EXPECT_EQ(width->type, c.type);
        EXPECT_EQ(width->count, c.count);
        EXPECT_EQ(width->inlineValue, c.value);
        const auto height = photoEntry(block, 0xA003);
        ASSERT_TRUE(height.has_value());
        // The height becomes 30 as a SHORT, zero-padded to four bytes.
        EXPECT_EQ(height->inlineValue, le16(30) + le16(0));
    }

    // Through a whole save of a resized photo, as the file is read back.
    const QByteArray exif = exifBlock({asciiEntry(0x010F, "Quillcam")}, {{0xA002, 3, 2, pair}, shortEntry(0xA003, 60)}, {}, {});
    // The pair-of-shorts width goes through decode, resize to 40 by 30 and encode, and must read
    // back starting with 40. startsWith accepts a reader that lists both shorts.
    const QByteArray out = written(jpegWith(picture(80, 60), {{0xE1, QByteArray("Exif\0\0", 6) + exif}}), false, QSize(40, 30));
    const auto back = VQImageSource::createWithData(out);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->properties().metadataValue(QStringLiteral("Exif.Photo.PixelXDimension")).startsWith(QStringLiteral("40")))
        << qPrintable(back->properties().metadataValue(QStringLiteral("Exif.Photo.PixelXDimension")));
}

TEST(MetadataCopy, SegmentsAndCommentsComeThroughAsTheyStand)
{
    // APP0, two APP12, APP3 and comment segments, each carrying text or a small header.
    const QList<Segment> kept{
        {0xE0, QByteArray("II\x1a\0\0\0HEAPCCDR\x02\0\0\x01\0\0\0\0Canon owner", 31)}, // CIFF
        {0xEC, QByteArray("[picture info] Timedate=14:02:20 Shutter=12\0", 45)},       // PictureInfo
        {0xEC, QByteArray("Ducky\0\x01\0\0\0\x3c", 11)},
        {0xE3, QByteArray("Meta\0\0MM\0*\0\0\0\x08\0\0", 16)},
        {0xFE, "A caption written by the camera's owner"},
    };
    const QByteArray source = jpegWith(picture(32, 24), kept);
    // Both strip settings must give back the same segments.
    for (const bool strip : {false, true}) {
        QList<Segment> out;
        // Only metadata segments other than JFIF and ICC_PROFILE are compared against those given.
        for (const Segment &s : segmentsOf(written(source, strip)))
            if (s.isMetadata() && !s.hasIdentifier("JFIF") && !s.hasIdentifier("ICC_PROFILE"))
                out.append(s);
        ASSERT_EQ(out.size(), kept.size());
        // Order matters: the i-th kept segment must match the i-th given in marker and bytes.
        for (qsizetype i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(out[i].marker, kept[i].marker);
            EXPECT_EQ(out[i].payload, kept[i].payload);
        }
    }
}

TEST(MetadataCopy, StrippingRemovesEveryCoordinateAndKeepsPlaceNames)
{
    // The GPS directory holds a version, latitude reference N and latitude 48/1 51/1 30/1. The
    // make in IFD0 shows that non-location data survives.
    const QByteArray exif = exifBlock({asciiEntry(0x010F, "Quillcam")}, {shortEntry(0xA002, 32)},
                                      {{0x0000, 1, 4, QByteArray("\2\3\0\0", 4)}, asciiEntry(0x0001, "N"),
                                       {0x0002, 5, 3, le32(48) + le32(1) + le32(51) + le32(1) + le32(30) + le32(1)}},
                                      {});
    // One coordinate sits at the top level and another inside a LocationShown entry beside a city,
    // with a creator elsewhere.
    const QByteArray xmp = xmpPacket(
        "<exif:GPSLatitude>48,51.5N</exif:GPSLatitude><dc:creator><rdf:Seq><rdf:li>Ada</rdf:li></rdf:Seq></dc:creator>"
        "<Iptc4xmpExt:LocationShown><rdf:Bag><rdf:li rdf:parseType=\"Resource\"><Iptc4xmpExt:City>Paris</Iptc4xmpExt:City>"
        "<exif:GPSLongitude>2,21.1E</exif:GPSLongitude></rdf:li></rdf:Bag></Iptc4xmpExt:LocationShown>");
    const QByteArray source = jpegWith(picture(32, 24), {{0xE1, QByteArray("Exif\0\0", 6) + exif}, {0xE1, kXmpId + xmp}});

    // Without strip, the packet is copied exactly and the GPS group still reads back.
    const QByteArray kept = written(source, false);
    EXPECT_TRUE(kept.contains(xmp)) << "an XMP packet no rule changes is kept byte for byte";
    EXPECT_TRUE(VQImageSource::createWithData(kept)->properties().contains(kVQImagePropertyGPSDictionary));

    // With strip, both textual coordinates and the GPS group vanish, while the city, the creator
    // and the make remain.
    const QByteArray stripped = written(source, true);
    const VQImageProperties p = VQImageSource::createWithData(stripped)->properties();
    EXPECT_FALSE(p.contains(kVQImagePropertyGPSDictionary));
    EXPECT_FALSE(stripped.contains("48,51.5N"));
    EXPECT_FALSE(stripped.contains("2,21.1E"));
    EXPECT_TRUE(stripped.contains("Paris"));
    EXPECT_TRUE(stripped.contains("Ada"));
    EXPECT_EQ(p.groupValue(kVQImagePropertyTIFFDictionary, QStringLiteral("Make")), QStringLiteral("Quillcam"));
    // The coordinates' bytes are gone from the EXIF block too, not only unlinked.
    EXPECT_FALSE(stripped.contains(le32(48) + le32(1) + le32(51) + le32(1)));
}

TEST(MetadataCopy, AnUnreadableXmpPacketIsKeptOrLeftOutWithAWarning)
{
    // An XMP packet cut off mid-element, so it cannot be parsed.
    const QByteArray broken = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><dc:rights>(c) Ada</dc:rights>"
                              "<exif:GPSLatitude>48,51.5N";
    const QByteArray source = jpegWith(picture(32, 24), {{0xE1, kXmpId + broken}});
    QStringList warnings;
    // Without strip the packet is copied as it stands, with no warning.
    EXPECT_TRUE(written(source, false, {}, &warnings).contains(broken));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));

    // The same list is reused; it is still empty here, so exactly one warning means the strip path
    // dropped the packet and reported it.
    const QByteArray stripped = written(source, true, {}, &warnings);
    EXPECT_FALSE(stripped.contains("48,51.5N"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith("written without XMP: ")) << qPrintable(warnings.first());
}

TEST(MetadataCopy, PngTextStaysAndItsRawProfilesFollowTheRules)
{
    // EXIF with a make, orientation 3 and a GPS latitude reference and rational, to be carried in
    // a PNG raw profile.
    const QByteArray exif = exifBlock({asciiEntry(0x010F, "Quillcam"), shortEntry(0x0112, 3)}, {shortEntry(0xA002, 16)},
                                      {asciiEntry(0x0001, "N"), rationalEntry(0x0002, 4851, 100)}, {});
    // Raw profile text: a newline and the profile name, the byte length right-justified in eight
    // columns, then the bytes as hex. The length adds 6 for the Exif identifier that the hex
    // includes.
    const QByteArray profile = "\nexif\n" + QByteArray::number(exif.size() + 6).rightJustified(8, ' ') + "\n"
        + (QByteArray("Exif\0\0", 6) + exif).toHex() + "\n";
    QList<VQPngChunks::Chunk> chunks;
    ASSERT_TRUE(VQPngChunks::split(encode(picture(16, 12), "png"), &chunks));
    const VQPngChunks::Chunk title{"tEXt", QByteArray("Title\0Harbour at dawn", 21)};
    const VQPngChunks::Chunk copyright{"iTXt", QByteArray("Copyright\0\0\0en\0\0(c) Ada", 24)};
    VQPngChunks::Text raw;
    raw.keyword = "Raw profile type exif";
    raw.text = profile;
    chunks.insert(1, VQPngChunks::textChunk({"zTXt", {}}, raw));
    chunks.insert(1, copyright);
    chunks.insert(1, title);
    const QByteArray source = VQPngChunks::compose(chunks);
    // The source must read back with GPS, so that the GPS check below means something.
    ASSERT_TRUE(VQImageSource::createWithData(source)->properties().contains(kVQImagePropertyGPSDictionary));

    // In both modes the text chunks stay, the make stays and orientation is absent; GPS is present
    // only without strip.
    for (const bool strip : {false, true}) {
        const QByteArray out = written(source, strip);
        QList<VQPngChunks::Chunk> outChunks;
        ASSERT_TRUE(VQPngChunks::split(out, &outChunks));
        const auto has = [&outChunks](const VQPngChunks::Chunk &c) {
            return std::any_of(outChunks.begin(), outChunks.end(),
                               [&c](const VQPngChunks::Chunk &o) { return o.type == c.type && o.data == c.data; });
        };
        EXPECT_TRUE(has(title));
        EXPECT_TRUE(has(copyright));
        const VQImageProperties p = VQImageSource::createWithData(out)->properties();
        EXPECT_EQ(p.contains(kVQImagePropertyGPSDictionary), !strip);
        EXPECT_EQ(p.groupValue(kVQImagePropertyTIFFDictionary, QStringLiteral("Make")), QStringLiteral("Quillcam"));
        EXPECT_FALSE(p.metadataKeys().contains(QStringLiteral("Exif.Image.Orientation")));
    }
}

TEST(MetadataCopy, NothingIsInventedForASourceWithoutIt)
{
    // 11811 dots per metre is about 300 dpi (11811 / 39.37), set with no metadata segment or chunk
    // of the test's own.
    QImage dense = picture(16, 12);
    dense.setDotsPerMeterX(11811);
    dense.setDotsPerMeterY(11811);
    for (const char *format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        // Stripped and resized, the output must have no metadata keys, and its density must be 72
        // rather than 300.
        const QByteArray out = written(encode(dense, format), true, QSize(8, 6));
        const VQImageProperties p = VQImageSource::createWithData(out)->properties();
        EXPECT_TRUE(p.metadataKeys().isEmpty()) << qPrintable(p.metadataKeys().join(' '));
        EXPECT_DOUBLE_EQ(p.value(kVQImagePropertyDPIWidth).toDouble(), 72); // the format's own density
    }
}

TEST(MetadataCopy, PicturesAreFoundOnlyWhereTheyAre)
{
    const QByteArray jpeg = encode(picture(8, 8), "jpeg");
    // A JPEG embedded at offset 100 between filler bytes, so the scanner must report exactly where
    // it starts and ends.
    QByteArray bytes = QByteArray(100, '\x11') + jpeg + QByteArray(50, '\x22');
    // A start-of-image look-alike with nothing after it is no picture.
    bytes += QByteArray("\xFF\xD8\xFF\xE0\x00\x02", 6) + QByteArray(20, '\x33');
    const auto streams = VQPictureScanner::findJpegStreams(bytes);
    ASSERT_EQ(streams.size(), 1);
    // start is the offset of the first byte and end is one past the last, 100 + jpeg.size().
    EXPECT_EQ(streams.first().start, 100);
    EXPECT_EQ(streams.first().end, 100 + jpeg.size());
    // A preview cut short by the end of its block is blanked to that end.
    EXPECT_EQ(VQPictureScanner::findJpegStreams(jpeg.left(jpeg.size() - 6)).size(), 1);
}

namespace {

// exiftool's reading of a file, as "Family0:Family1:Name" → value (binary values in base64);
// nothing without exiftool.
std::optional<QJsonObject> exiftoolTags(const QByteArray &file)
{
    // Returns nullopt when exiftool is not on the path or no temporary file opens. A run that does
    // not finish within 60 seconds, or output that is not a JSON array, gives an empty object
    // instead.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (program.isEmpty())
        return std::nullopt;
    QTemporaryFile temporary;
    if (!temporary.open())
        return std::nullopt;
    temporary.write(file);
    // Flushed so the separate exiftool process sees every byte; the file is removed when temporary
    // goes out of scope.
    temporary.flush();
    QProcess process;
    // -j for JSON, -a to keep duplicate tags, -b for binary values (given as base64) and -n for
    // unformatted numbers. -G0:1 prefixes each name with its family 0 and 1 groups, the key form
    // compared below.
    process.start(program, {"-j", "-a", "-b", "-n", "-G0:1", temporary.fileName()});
    if (!process.waitForFinished(60000))
        return QJsonObject();
    const QJsonArray array = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

// Real camera files, cut down by scripts/make-camera-fixtures (see docs/camera-fixtures.md).
// They come from public collections and are not kept in the repository: the shared fixtures
// hold them where present, or QUILLON_CAMERA_FIXTURES names their folder.
QByteArray cameraFixture(const char *name)
{
    // A non-empty environment variable overrides the compiled-in folder. A missing file reads as
    // an empty array, which the test treats as no fixtures.
    const QString folder = qEnvironmentVariableIsEmpty("QUILLON_CAMERA_FIXTURES")
        ? QStringLiteral(QUILLON_CAMERA_FIXTURES_DIR)
        : qEnvironmentVariable("QUILLON_CAMERA_FIXTURES");
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Real camera files: exiftool reads every maker-note value of the output as it reads the
// source's, but for the previews, which are gone.
TEST(MetadataCopy, CameraMakerNotesReadTheSameAndTheirPreviewsAreGone)
{
    const struct {
        const char *file;
        const char *preview; // a tag that held a picture in the source, "" for none
    } cases[] = {
        {"nikon-d90-preview-ifd.jpg", "MakerNotes:PreviewIFD:PreviewImage"},
        {"canon-a85-shifted-makernote.jpg", ""},
        {"canon-5d3-makernote.jpg", ""},
        {"casio-exz3-preview.jpg", "MakerNotes:Casio:PreviewImage"},
        {"sony-a55-mpf.jpg", "MPF:MPImage2:PreviewImage"},
        {"canon-7d-photoshop-app13.jpg", "Photoshop:PhotoshopThumbnail"},
        {"photoshop-ducky-app12.jpg", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray source = cameraFixture(c.file);
        // GTEST_SKIP returns from the whole test, so the remaining cases are skipped too.
        if (source.isEmpty())
            GTEST_SKIP() << "no camera fixtures here; scripts/make-camera-fixtures makes them";
        // Without stripping, no output segment may hold a JPEG stream.
        const QByteArray out = written(source, false);
        for (const Segment &s : segmentsOf(out))
            EXPECT_TRUE(VQPictureScanner::findJpegStreams(s.payload).isEmpty()) << "a picture in " << int(s.marker);
        const auto before = exiftoolTags(source);
        if (!before)
            GTEST_SKIP() << "exiftool is not installed";
        // Dereferenced directly, since exiftool was just found for the source.
        const QJsonObject after = *exiftoolTags(out);
        // True when the preview tag name is not empty.
        if (*c.preview) {
            // The source does hold the picture, so that its absence in the output means something.
            const QList<Segment> sourceSegments = segmentsOf(source);
            // The source must show its picture either as the named tag or as a JPEG stream inside
            // one of its segments.
            EXPECT_TRUE(before->contains(c.preview)
                        || std::any_of(sourceSegments.begin(), sourceSegments.end(), [](const Segment &s) {
                               return !VQPictureScanner::findJpegStreams(s.payload).isEmpty();
                           }));
            const QString value = after.value(c.preview).toString();
            // In the output the preview tag may be absent or hold something else, but not base64
            // data that begins like a JPEG.
            EXPECT_TRUE(value.isEmpty() || !value.startsWith("base64:/9j/")) << qPrintable(value);
        }
        int compared = 0;
        // Compares each maker-note, image-resource, IPTC, APP12 and Ducky tag except previews and
        // thumbnails, value for value.
        for (auto it = before->begin(); it != before->end(); ++it) {
            const QString key = it.key();
            const bool kept = key.startsWith("MakerNotes:") || key.startsWith("Photoshop:") || key.startsWith("IPTC:")
                || key.startsWith("APP12:") || key.startsWith("Ducky:");
            if (!kept || key.contains("Preview") || key.contains("Thumbnail"))
                continue;
            ++compared;
            EXPECT_EQ(after.value(key), it.value()) << qPrintable(key);
        }
        // At least one tag must have been compared, so a fixture with none of these groups cannot
        // pass without checking anything.
        EXPECT_GT(compared, 0);
        // exiftool's warning, if any, must match the source's, and the MPF version must be gone.
        EXPECT_EQ(after.value("ExifTool:ExifTool:Warning"), before->value("ExifTool:ExifTool:Warning"));
        EXPECT_FALSE(after.contains("MPF:MPF0:MPFVersion"));
    }
}

TEST(MetadataCopy, ExtendedXmpGoesWhenItHoldsAPicture)
{
    // Guid of 32 characters linking the main packet to its extension segment.
    const QByteArray guid(32, 'A');
    // One extension segment holding a whole packet: the identifier with its nul, the guid, the
    // big-endian full length, a zero offset, then the packet.
    const auto extendedSegment = [&guid](const QByteArray &packet) {
        QByteArray payload = QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) + guid;
        QByteArray length(4, 0), offset(4, 0);
        qToBigEndian(quint32(packet.size()), length.data());
        return Segment{0xE1, payload + length + offset + packet};
    };
    // The main packet names the guid in HasExtendedXMP.
    const QByteArray main = xmpPacket("<dc:creator><rdf:Seq><rdf:li>Ada</rdf:li></rdf:Seq></dc:creator>"
                                      "<xmpNote:HasExtendedXMP xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\">"
                                      + guid + "</xmpNote:HasExtendedXMP>");
    // Extension whose description carries a base64 JPEG in GImage:Data; ::picture names the
    // helper, which this local hides.
    const QByteArray picture = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                               "xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\" GImage:Mime=\"image/jpeg\" "
                               "GImage:Data=\"" + encode(::picture(8, 8), "jpeg").toBase64() + "\"/></rdf:RDF></x:xmpmeta>";
    const QByteArray other = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:source=\"roll 12\"/></rdf:RDF></x:xmpmeta>";

    QStringList warnings;
    // The picture-bearing extension must go along with the main packet's pointer to it. The
    // creator must stay, and no warning is given.
    const QByteArray withPicture = written(jpegWith(::picture(16, 12), {{0xE1, kXmpId + main}, extendedSegment(picture)}),
                                           false, {}, &warnings);
    EXPECT_FALSE(withPicture.contains("GImage"));
    EXPECT_FALSE(withPicture.contains("HasExtendedXMP")) << "the main packet no longer points to it";
    EXPECT_TRUE(withPicture.contains("Ada"));
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));

    // An extension without a picture is kept byte for byte, and the main packet stays unchanged,
    // pointer included.
    const Segment kept = extendedSegment(other);
    const QByteArray withText = written(jpegWith(::picture(16, 12), {{0xE1, kXmpId + main}, kept}), false);
    EXPECT_TRUE(withText.contains(kept.bytes()));
    EXPECT_TRUE(withText.contains(main)) << "nothing changed: the main packet as it was";
}

TEST(MetadataCopy, DataAfterTheImageIsNamedWhenItIsMoreThanStrayBytes)
{
    // A small JPEG with a comment, to which each case appends bytes after the end of the image.
    const QByteArray image = jpegWith(picture(16, 12), {{0xFE, "caption"}});
    const struct {
        const char *name;
        QByteArray trailer;
        const char *warning; // "" for none
    } cases[] = {
        {"padding", QByteArray(4000, '\0'), ""},
        {"stray bytes", QByteArray("\x80\x0a\x28\xa2", 4), ""},
        {"a preview", encode(picture(8, 8), "jpeg"), ""},
        {"a catalogue record", QByteArray(300, 'x') + QByteArray("\xA1\xB2\xC3\xD4", 4),
         "written without the FotoStation data after the image: "},
        {"a large unknown block", QByteArray(5000, 'x'), "written without the 5000 bytes after the image: "},
    };
    // In every case the trailer is left out. Only the catalogue record, known by its four-byte
    // ending, and the 5000-byte unknown block earn a warning, the latter naming its size. Zero
    // padding, four stray bytes and an appended JPEG are dropped silently.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList warnings;
        const QByteArray out = written(image + c.trailer, false, {}, &warnings);
        EXPECT_FALSE(out.contains(c.trailer));
        // True when a warning is expected for this case.
        if (*c.warning) {
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings.first().startsWith(QLatin1String(c.warning))) << qPrintable(warnings.first());
        } else {
            EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
        }
    }
}

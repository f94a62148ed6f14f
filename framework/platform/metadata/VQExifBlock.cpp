/*
 * Edits a TIFF-structured EXIF block in place through the Tiff helper, which reads and writes
 * numbers in the block's byte order through a reference to a working copy. edit() reads the first
 * directory, then the Exif, GPS and interoperability directories it points to, all before any
 * entry moves. It then cuts and zeroes the thumbnail chain, writes new values into entries that
 * already exist, and removes entries from last to first. Every range zeroed is recorded in
 * Tiff::blanked, together with the JPEG streams the picture scanner blanks, so that zeroed bytes
 * at the very end can be cut off. The caller's block is replaced only once all of this has run.
 */
#include "metadata/VQExifBlock.h"

#include "metadata/VQPictureScanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A directory larger than this is damage, not a camera's.
constexpr quint32 kMaxEntries = 1000;
// Thumbnail chains and sub-directory lists are short; anything longer is a loop.
constexpr int kMaxLinkedDirectories = 8;

constexpr quint16 kTagImageWidth = 0x0100;
constexpr quint16 kTagImageLength = 0x0101;
constexpr quint16 kTagStripOffsets = 0x0111;
constexpr quint16 kTagOrientation = 0x0112;
constexpr quint16 kTagStripByteCounts = 0x0117;
constexpr quint16 kTagXResolution = 0x011A;
constexpr quint16 kTagYResolution = 0x011B;
constexpr quint16 kTagResolutionUnit = 0x0128;
constexpr quint16 kTagSubIFDs = 0x014A;
constexpr quint16 kTagTileOffsets = 0x0144;
constexpr quint16 kTagTileByteCounts = 0x0145;
constexpr quint16 kTagJPEGInterchangeFormat = 0x0201;
constexpr quint16 kTagJPEGInterchangeFormatLength = 0x0202;
constexpr quint16 kTagExifIFD = 0x8769;
constexpr quint16 kTagGPSIFD = 0x8825;
constexpr quint16 kTagInteropIFD = 0xA005;
constexpr quint16 kTagPixelXDimension = 0xA002;
constexpr quint16 kTagPixelYDimension = 0xA003;
constexpr quint16 kTagFocalPlaneXResolution = 0xA20E;
constexpr quint16 kTagFocalPlaneYResolution = 0xA20F;

// Bytes per value of each TIFF field type: BYTE, ASCII, SBYTE and UNDEFINED take 1, SHORT and
// SSHORT 2, LONG, SLONG, FLOAT and IFD 4, and RATIONAL, SRATIONAL and DOUBLE 8. An unknown type
// gives 0, so its entry's size is 0 and it is treated as an empty inline value.
int typeSize(quint16 type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

// One directory entry as read, with the place of its value already resolved: values of up to four
// bytes sit in the entry's last four bytes, and longer ones sit at the offset stored there.
struct Entry {
    qsizetype at = 0; // the entry's 12 bytes
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    qsizetype valueAt = -1; // the value's bytes, inline or elsewhere; -1 when out of bounds
    qsizetype valueSize = 0;
};

// Holds a reference to the caller's QByteArray, so every put and blank changes that array
// directly, and the array must outlive the Tiff. open() has to run first, because it sets the byte
// order that u16, u32, put16 and put32 all follow.
class Tiff
{
public:
    explicit Tiff(QByteArray &bytes) : b(bytes) {}

    bool open(QString *error)
    {
        // Both bytes of the mark must be equal, 'II' for little-endian or 'MM' for big-endian, and
        // at least 8 bytes are needed for the mark, the magic number and the first directory's
        // offset.
        if (b.size() < 8 || !((b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M'))) {
            *error = QStringLiteral("no TIFF header");
            return false;
        }
        little = b[0] == 'I';
        // The magic number is read in the byte order just chosen, so it can only be checked after
        // little is set.
        if (u16(2) != 42) {
            *error = QStringLiteral("no TIFF header");
            return false;
        }
        return true;
    }

    bool in(qsizetype offset, qsizetype length) const
    {
        // Written as a subtraction from b.size() so that a large length cannot overflow offset +
        // length. For example, in a 16-byte block, offset 10 with length 6 passes and length 7
        // fails.
        return offset >= 0 && length >= 0 && offset <= b.size() && length <= b.size() - offset;
    }

    // Reads without a bounds check, so the offset must already be known to lie inside the block.
    quint16 u16(qsizetype o) const
    {
        const auto *p = reinterpret_cast<const uchar *>(b.constData()) + o;
        return little ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]);
    }
    quint32 u32(qsizetype o) const
    {
        const auto *p = reinterpret_cast<const uchar *>(b.constData()) + o;
        return little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                      : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }
    // The low byte goes first for 'II' and second for 'MM'.
    void put16(qsizetype o, quint16 v)
    {
        char *p = b.data() + o;
        p[little ? 0 : 1] = char(v & 0xFF);
        p[little ? 1 : 0] = char(v >> 8);
    }
    // Byte i of the value, counted from the low end, lands at position i for little-endian and at
    // 3 - i for big-endian; for example, 0x11223344 in 'MM' is stored as 11 22 33 44.
    void put32(qsizetype o, quint32 v)
    {
        char *p = b.data() + o;
        for (int i = 0; i < 4; ++i)
            p[little ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
    }

    // The entries of the directory at offset, or false when it does not fit in the block.
    bool directory(qsizetype offset, QList<Entry> *entries) const
    {
        entries->clear();
        // An offset below 8 would fall inside the header, which also rules out a zero pointer
        // meaning no directory.
        if (offset < 8 || !in(offset, 2))
            return false;
        const quint32 count = u16(offset);
        // The count, all entries and the four-byte next pointer must lie inside the block, and
        // more than kMaxEntries entries count as damage; for example, 3 entries need 2 + 36 + 4 =
        // 42 bytes from offset.
        if (count > kMaxEntries || !in(offset, 2 + 12 * qsizetype(count) + 4))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            Entry e;
            e.at = offset + 2 + 12 * qsizetype(i);
            e.tag = u16(e.at);
            e.type = u16(e.at + 2);
            e.count = u32(e.at + 4);
            // Taken in 64 bits, so that a count near 2^32 times 8 bytes cannot wrap around.
            const qint64 size = qint64(typeSize(e.type)) * e.count;
            if (size <= 4) {
                e.valueAt = e.at + 8;
                e.valueSize = qsizetype(size);
            } else if (size <= b.size() && in(u32(e.at + 8), qsizetype(size))) {
                e.valueAt = u32(e.at + 8);
                e.valueSize = qsizetype(size);
            }
            entries->append(e);
        }
        return true;
    }

    // The four-byte link to the next directory sits right after the last entry.
    qsizetype nextPointerAt(qsizetype offset) const { return offset + 2 + 12 * qsizetype(u16(offset)); }

    // Each zeroed range is recorded in blanked so that edit() can later cut zeros that end the
    // block. Empty or out-of-block ranges are neither zeroed nor recorded.
    void blank(qsizetype offset, qsizetype length)
    {
        if (length <= 0 || !in(offset, length))
            return;
        std::memset(b.data() + offset, 0, size_t(length));
        blanked.append({offset, offset + length});
    }

    // Removes the entry at index of the directory at offset: the entries after it move up,
    // the pointer to the next directory follows them, and the 12 bytes freed at the end are
    // zeroed. A value stored elsewhere is zeroed too.
    void removeEntry(qsizetype offset, const Entry &entry)
    {
        // Only values stored outside the entry are zeroed here; an inline value goes with the
        // entry's own 12 bytes.
        if (entry.valueAt >= 0 && entry.valueSize > 4)
            blank(entry.valueAt, entry.valueSize);
        // The count is read from the block again rather than taken from the entry list, because
        // earlier removals from this directory have already lowered it.
        const quint16 count = u16(offset);
        const qsizetype end = offset + 2 + 12 * qsizetype(count) + 4;
        // Directories that overlap (only in a damaged block) may have moved under the entry.
        if (count == 0 || entry.at < offset + 2 || entry.at + 12 > end - 4 || !in(offset, end - offset))
            return;
        // Everything from the next entry through the next pointer moves up 12 bytes, which keeps
        // the link right after the last entry. With 3 entries and the first removed, 24 + 4 bytes
        // move.
        const qsizetype from = entry.at + 12;
        std::memmove(b.data() + entry.at, b.data() + from, size_t(end - from));
        // The 12 bytes now past the new end are zeroed, so no copy of the last entry and pointer
        // is left behind them.
        std::memset(b.data() + end - 12, 0, 12);
        // Only entries after the removed one move, so removing from last to first, as edit() does,
        // keeps the at offsets of entries still to be removed valid.
        put16(offset, quint16(count - 1));
    }

    // Zeroes a directory, every value it keeps elsewhere and the image data it points to.
    void blankDirectory(qsizetype offset)
    {
        QList<Entry> entries;
        if (!directory(offset, &entries))
            return;
        const auto find = [&entries](quint16 tag) -> const Entry * {
            for (const Entry &e : entries)
                if (e.tag == tag)
                    return &e;
            return nullptr;
        };
        // A thumbnail given as an offset and length pair is zeroed, with the length cut at the
        // block's end.
        const Entry *jpeg = find(kTagJPEGInterchangeFormat);
        const Entry *jpegLength = find(kTagJPEGInterchangeFormatLength);
        if (jpeg && jpegLength && jpeg->count >= 1 && jpegLength->count >= 1)
            blankClamped(value(*jpeg, 0), value(*jpegLength, 0));
        // Strip and tile pictures list offsets and byte counts in parallel; the shorter list, and
        // at most 4096 pieces, bound the loop.
        for (const auto &[offsets, counts] : {std::pair(kTagStripOffsets, kTagStripByteCounts),
                                              std::pair(kTagTileOffsets, kTagTileByteCounts)}) {
            const Entry *o = find(offsets);
            const Entry *c = find(counts);
            if (o && c && o->valueAt >= 0 && c->valueAt >= 0)
                for (quint32 i = 0; i < std::min(o->count, c->count) && i < 4096; ++i)
                    blankClamped(value(*o, i), value(*c, i));
        }
        // Values kept outside the entries are zeroed after the pictures, because the offset and
        // count lists just used are among them.
        for (const Entry &e : entries)
            if (e.valueAt >= 0 && e.valueSize > 4)
                blank(e.valueAt, e.valueSize);
        // Last come the count, the entries and the next pointer themselves, so callers must read
        // the next pointer before calling this.
        blank(offset, nextPointerAt(offset) + 4 - offset);
    }

    // The i-th number of a SHORT or LONG entry (0 when there is none).
    quint32 value(const Entry &e, quint32 i) const
    {
        // Types 3 and 8 (SHORT, SSHORT) read two bytes per value, 4, 9 and 13 (LONG, SLONG, IFD)
        // read four, and 1 and 7 (BYTE, UNDEFINED) read one. Signed values come back as their
        // unsigned bit pattern, and every other type gives 0.
        if (e.valueAt < 0 || i >= e.count)
            return 0;
        if (e.type == 3 || e.type == 8)
            return u16(e.valueAt + 2 * qsizetype(i));
        if (e.type == 4 || e.type == 9 || e.type == 13)
            return u32(e.valueAt + 4 * qsizetype(i));
        if (e.type == 1 || e.type == 7)
            return uchar(b[e.valueAt + i]);
        return 0;
    }

    // Offsets 0 to 7 would hit the header and are skipped, as are offsets at or past the end. A
    // length that runs past the end is cut, so offset 100 with length 500 in a 300-byte block
    // zeroes 200 bytes.
    void blankClamped(quint32 offset, quint32 length)
    {
        if (offset >= quint32(b.size()) || offset < 8)
            return;
        blank(offset, std::min<qsizetype>(length, b.size() - offset));
    }

    QByteArray &b;
    bool little = true;
    // Ranges in the order they were zeroed; edit() sorts them by start before trimming.
    QList<VQPictureScanner::Range> blanked;
};

// Returns a pointer into the list, which stays valid only while the list is unchanged.
const Entry *findEntry(const QList<Entry> &entries, quint16 tag)
{
    for (const Entry &e : entries)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

// A rational for a value, exact for whole numbers and to a thousandth otherwise.
void rationalFor(double value, quint32 *numerator, quint32 *denominator)
{
    // The clamp keeps value * 1000 within 32 bits. For example, 300 gives 300/1, 72.5 gives
    // 72500/1000, and a negative value gives 0/1.
    value = std::clamp(value, 0.0, 4'000'000.0);
    if (std::abs(value - std::round(value)) < 1e-6) {
        *numerator = quint32(std::round(value));
        *denominator = 1;
    } else {
        *numerator = quint32(std::round(value * 1000));
        *denominator = 1000;
    }
}

} // namespace

// Accepts only a full 8-byte header whose magic number 42 is in the order its mark states, either
// at offset 0 or after the six-byte Exif prefix with its two zero bytes.
qsizetype VQExifBlock::tiffStart(const QByteArray &bytes)
{
    const auto isHeader = [&bytes](qsizetype at) {
        return bytes.size() >= at + 8
            && ((bytes[at] == 'I' && bytes[at + 1] == 'I' && bytes[at + 2] == 42 && bytes[at + 3] == 0)
                || (bytes[at] == 'M' && bytes[at + 1] == 'M' && bytes[at + 2] == 0 && bytes[at + 3] == 42));
    };
    if (isHeader(0))
        return 0;
    if (bytes.startsWith(QByteArrayLiteral("Exif\0\0")) && isHeader(6))
        return 6;
    return -1;
}

bool VQExifBlock::edit(QByteArray &block, const Edits &edits, Result *result, QString *error)
{
    QString reason;
    // All work happens on a copy, so any early return leaves the caller's block untouched.
    QByteArray bytes = block;
    Tiff tiff(bytes);
    if (!tiff.open(&reason)) {
        if (error)
            *error = reason;
        return false;
    }
    Result done;
    // The first directory's offset is stored at byte 4 of the header.
    const qsizetype ifd0 = tiff.u32(4);
    QList<Entry> image;
    if (!tiff.directory(ifd0, &image)) {
        if (error)
            *error = QStringLiteral("the first directory is damaged");
        return false;
    }

    // Sub-directories, read before any entry moves.
    qsizetype exifIfd = -1, gpsIfd = -1, interopIfd = -1;
    if (const Entry *e = findEntry(image, kTagExifIFD))
        exifIfd = tiff.value(*e, 0);
    if (const Entry *e = findEntry(image, kTagGPSIFD))
        gpsIfd = tiff.value(*e, 0);
    QList<Entry> photo;
    // The Exif directory must itself be readable before its interoperability pointer is followed.
    // Otherwise exifIfd becomes -1, and that directory is skipped by the removals below.
    if (exifIfd > 0 && tiff.directory(exifIfd, &photo)) {
        if (const Entry *e = findEntry(photo, kTagInteropIFD))
            interopIfd = tiff.value(*e, 0);
    } else {
        exifIfd = -1;
    }
    QList<Entry> interop;
    if (interopIfd > 0 && !tiff.directory(interopIfd, &interop))
        interopIfd = -1;

    // The thumbnail: the chain of directories after the first one.
    const qsizetype next = tiff.nextPointerAt(ifd0);
    qsizetype chained = tiff.u32(next);
    if (chained != 0) {
        // The link from the first directory is cleared before the walk, so the chain is cut even
        // when a later directory in it cannot be read.
        tiff.put32(next, 0);
        done.thumbnailRemoved = true;
        ++done.picturesRemoved;
        // The walk stops at a pointer into the header, at a loop back to the first directory,
        // after kMaxLinkedDirectories steps, or at a directory that does not fit in the block.
        for (int i = 0; chained >= 8 && chained != ifd0 && i < kMaxLinkedDirectories; ++i) {
            QList<Entry> entries;
            if (!tiff.directory(chained, &entries))
                break;
            // The next link is read before blankDirectory zeroes it.
            const qsizetype after = tiff.u32(tiff.nextPointerAt(chained));
            tiff.blankDirectory(chained);
            chained = after;
        }
    }

    // Values first, while every entry is where it was read.
    QList<Tag> edited;
    // Writes only within an entry's own 12 bytes and never makes room. A SHORT or LONG with count
    // 1, or a pair of SHORTs, takes the value, switching to LONG above 65535. Anything else
    // returns false, so edited lists only the tags that took a value.
    const auto setNumber = [&](const Entry *e, quint32 value) {
        if (e && e->type == 3 && e->count == 2 && value <= 0xFFFF) {
            // A pair of shorts, as some cameras store a pixel size: the first is the size.
            tiff.put16(e->at + 8, quint16(value));
            return true;
        }
        if (e && e->type == 3 && e->count == 2) {
            // Too large for a short: one long in the same four bytes, like the single form.
            tiff.put16(e->at + 2, 4);
            tiff.put32(e->at + 4, 1);
            tiff.put32(e->at + 8, value);
            return true;
        }
        if (!e || e->count != 1)
            return false;
        if (e->type == 3 && value <= 0xFFFF) {
            tiff.put16(e->at + 8, quint16(value));
            // The unused half of the four value bytes is zeroed.
            tiff.put16(e->at + 10, 0);
        } else if (e->type == 3 || e->type == 4) {
            // A LONG with count 1 fills the same four value bytes, so changing a SHORT to type 4
            // needs no other space.
            tiff.put16(e->at + 2, 4);
            tiff.put32(e->at + 8, value);
        } else {
            return false;
        }
        return true;
    };
    // A RATIONAL takes eight bytes and so always lies outside the entry; it is rewritten at
    // valueAt, and an out-of-block value (valueAt -1) is refused.
    const auto setRational = [&](const Entry *e, quint32 numerator, quint32 denominator) {
        if (!e || e->type != 5 || e->count != 1 || e->valueAt < 0)
            return false;
        tiff.put32(e->valueAt, numerator);
        tiff.put32(e->valueAt + 4, denominator);
        return true;
    };
    if (!edits.pixelSize.isEmpty()) {
        const quint32 w = quint32(edits.pixelSize.width());
        const quint32 h = quint32(edits.pixelSize.height());
        if (setNumber(findEntry(photo, kTagPixelXDimension), w))
            edited.append({Directory::Photo, kTagPixelXDimension});
        if (setNumber(findEntry(photo, kTagPixelYDimension), h))
            edited.append({Directory::Photo, kTagPixelYDimension});
        if (setNumber(findEntry(image, kTagImageWidth), w))
            edited.append({Directory::Image, kTagImageWidth});
        if (setNumber(findEntry(image, kTagImageLength), h))
            edited.append({Directory::Image, kTagImageLength});
    }
    if (edits.orientation >= 1 && edits.orientation <= 8
        && setNumber(findEntry(image, kTagOrientation), quint32(edits.orientation))) {
        edited.append({Directory::Image, kTagOrientation});
        done.orientationSet = true;
    }
    // Both resolutions take the same value. Unit 2 (inches) is written only where a unit entry
    // exists.
    if (edits.resolution > 0) {
        quint32 n = 0, d = 1;
        rationalFor(edits.resolution, &n, &d);
        for (quint16 tag : {kTagXResolution, kTagYResolution})
            if (setRational(findEntry(image, tag), n, d))
                edited.append({Directory::Image, tag});
        if (setNumber(findEntry(image, kTagResolutionUnit), 2))
            edited.append({Directory::Image, kTagResolutionUnit});
    }
    // The focal-plane resolutions scale from their current value: 4000/1 with scale 0.5 becomes
    // 2000/1. A zero denominator is left alone.
    if (edits.scale > 0 && std::abs(edits.scale - 1) > 1e-9) {
        for (quint16 tag : {kTagFocalPlaneXResolution, kTagFocalPlaneYResolution}) {
            const Entry *e = findEntry(photo, tag);
            if (!e || e->type != 5 || e->count != 1 || e->valueAt < 0)
                continue;
            const quint32 d = tiff.u32(e->valueAt + 4);
            if (d == 0)
                continue;
            quint32 n = 0, nd = 1;
            rationalFor(double(tiff.u32(e->valueAt)) / d * edits.scale, &n, &nd);
            setRational(e, n, nd);
        }
    }

    // Removals, each directory from its last entry to its first so that positions hold.
    QList<Tag> removals = edits.removeTags;
    // An orientation outside 1 to 8 removes the entry rather than leaving the source's value.
    if (!(edits.orientation >= 1 && edits.orientation <= 8))
        removals.append({Directory::Image, kTagOrientation});
    // A picture in the first directory (some cameras put the thumbnail there).
    removals.append({Directory::Image, kTagJPEGInterchangeFormat});
    removals.append({Directory::Image, kTagJPEGInterchangeFormatLength});
    // The picture is zeroed now, while its entries still give its place. The entries themselves go
    // with the removals below.
    if (const Entry *jpeg = findEntry(image, kTagJPEGInterchangeFormat)) {
        if (const Entry *length = findEntry(image, kTagJPEGInterchangeFormatLength)) {
            tiff.blankClamped(tiff.value(*jpeg, 0), tiff.value(*length, 0));
            ++done.picturesRemoved;
        }
    }
    // Sub-directories hold further images of the photo.
    if (const Entry *sub = findEntry(image, kTagSubIFDs)) {
        // Each listed sub-directory counts as one picture removed.
        for (quint32 i = 0; i < sub->count && i < quint32(kMaxLinkedDirectories); ++i) {
            tiff.blankDirectory(tiff.value(*sub, i));
            ++done.picturesRemoved;
        }
        removals.append({Directory::Image, kTagSubIFDs});
    }
    // gpsIfd becomes -1 so that the entry-by-entry GPS removal below does not walk the zeroed
    // directory.
    if (edits.removeLocation && gpsIfd > 0) {
        tiff.blankDirectory(gpsIfd);
        removals.append({Directory::Image, kTagGPSIFD});
        gpsIfd = -1;
    }
    // Pointers to the Exif, GPS and interoperability directories are kept even when removeTags
    // names them. The only exception is the GPS pointer when removeLocation is set.
    const auto pointerTag = [](const Tag &t) {
        return (t.directory == Directory::Image && (t.tag == kTagExifIFD || t.tag == kTagGPSIFD))
            || (t.directory == Directory::Photo && t.tag == kTagInteropIFD);
    };
    // A directory whose offset is -1 could not be read and is skipped.
    const struct {
        Directory directory;
        qsizetype offset;
        QList<Entry> *entries;
    } directories[] = {{Directory::Image, ifd0, &image}, {Directory::Photo, exifIfd, &photo},
                       {Directory::Iop, interopIfd, &interop}};
    for (const auto &dir : directories) {
        if (dir.offset < 0)
            continue;
        for (qsizetype i = dir.entries->size() - 1; i >= 0; --i) {
            const Entry &e = dir.entries->at(i);
            const Tag tag{dir.directory, e.tag};
            // A tag that has just taken a new value stays, even when it is also listed for
            // removal.
            if (!removals.contains(tag) || edited.contains(tag))
                continue;
            if (pointerTag(tag) && !(tag.tag == kTagGPSIFD && edits.removeLocation))
                continue;
            tiff.removeEntry(dir.offset, e);
        }
    }
    // The GPS directory is not in the list above, so it is read again here and its listed tags go
    // one by one while location itself is kept.
    if (gpsIfd > 0) {
        QList<Entry> gps;
        if (tiff.directory(gpsIfd, &gps))
            for (qsizetype i = gps.size() - 1; i >= 0; --i)
                if (removals.contains(Tag{Directory::GPSInfo, gps.at(i).tag}))
                    tiff.removeEntry(gpsIfd, gps.at(i));
    }

    // Whatever pictures are left: previews in maker notes and in values of any kind.
    const QList<VQPictureScanner::Range> streams = VQPictureScanner::blankJpegStreams(bytes, 8);
    done.picturesRemoved += int(streams.size());
    tiff.blanked += streams;

    // Bytes zeroed here that end the block are cut off; nothing that stays points there.
    std::sort(tiff.blanked.begin(), tiff.blanked.end(),
              [](const auto &a, const auto &b) { return a.start < b.start; });
    qsizetype end = bytes.size();
    // Walking from the highest start down, a range that reaches the current end moves the end back
    // to its start. For example, ranges 200–300 and 300–400 in a 400-byte block cut it to 200; a
    // range that stops short of the current end leaves it.
    for (qsizetype i = tiff.blanked.size() - 1; i >= 0; --i) {
        const auto &r = tiff.blanked.at(i);
        if (r.end >= end && r.start < end)
            end = r.start;
    }
    if (end < bytes.size())
        bytes.truncate(std::max<qsizetype>(end, 8));

    block = bytes;
    if (result)
        *result = done;
    return true;
}

/*
 * Finds and blanks JPEG streams embedded in metadata bytes. findJpegStreams looks for each 0xD8
 * byte that has 0xFF or 0x00 before it and 0xFF after it, and hands the candidate to streamEnd.
 * streamEnd walks the marker chain and accepts the stream only after it has seen a frame header
 * and a scan. The end of an accepted stream becomes the next search position, so the ranges never
 * overlap. blankJpegStreams zeroes those ranges in place, so the array keeps its size.
 */
#include "metadata/VQPictureScanner.h"

#include <cstring>

namespace {

// Start-of-frame codes, except C4, C8 and CC, which the JPEG standard gives to other segments
// inside the same range.
bool isFrameHeader(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isStandalone(uchar marker)
{
    // TEM and RST0 to RST7 have no length field, so the walk steps past them without reading one.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The end of the JPEG stream whose start of image is at start, or -1 when the bytes there are
// not one.
qsizetype streamEnd(const uchar *b, qsizetype size, qsizetype start)
{
    // Skips the two start-of-image bytes, whose first byte may be 0x00; the walk never reads them
    // again.
    qsizetype q = start + 2;
    bool sawFrame = false;
    bool sawScan = false;
    while (q < size) {
        if (b[q] != 0xFF)
            return -1;
        // A run of 0xFF before a marker code is fill and is allowed.
        while (q < size && b[q] == 0xFF)
            ++q;
        if (q >= size)
            return -1;
        const uchar marker = b[q++];
        if (marker == 0xD9)
            return sawFrame && sawScan ? q : -1;
        if (isStandalone(marker))
            continue;
        // Codes below 0xC0, other than 0x01, are reserved, so the candidate is taken as not a
        // JPEG.
        if (marker < 0xC0)
            return -1;
        if (q + 2 > size)
            return -1;
        // The big-endian length includes its own two bytes: FF E1 00 10 gives 16, so the segment
        // runs from q to q + 16.
        const qsizetype length = (qsizetype(b[q]) << 8) | b[q + 1];
        if (length < 2)
            return -1;
        if (q + length > size)
            return sawFrame && sawScan ? size : -1;
        if (isFrameHeader(marker))
            sawFrame = true;
        q += length;
        if (marker == 0xDA) {
            if (!sawFrame)
                return -1;
            sawScan = true;
            // Entropy-coded data: runs to the next marker that is neither a stuffed zero nor a
            // restart. Whole photos pass through here: the search jumps from 0xFF to 0xFF.
            while (q + 1 < size) {
                // The search stops one byte short of the end so that b[q + 1] can always be read.
                const void *next = std::memchr(b + q, 0xFF, size_t(size - 1 - q));
                if (!next) {
                    q = size - 1;
                    break;
                }
                q = static_cast<const uchar *>(next) - b;
                // FF 00 is a stuffed data byte, FF FF is fill and FF D0 to D7 are restarts. Any
                // other follower is a real marker, which the outer loop reads at q.
                if (b[q + 1] != 0x00 && b[q + 1] != 0xFF && !(b[q + 1] >= 0xD0 && b[q + 1] <= 0xD7))
                    break;
                ++q;
            }
            // The scan data reaches the end of the bytes, so the cut-short stream counts up to
            // that end.
            if (q + 1 >= size)
                return size;
        }
    }
    return sawFrame && sawScan ? size : -1;
}

} // namespace

QList<VQPictureScanner::Range> VQPictureScanner::findJpegStreams(const QByteArray &bytes, qsizetype from)
{
    QList<Range> result;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype p = std::max<qsizetype>(from, 0);
    while (p + 3 < size) {
        // The search starts at p + 1 so that the byte before the 0xD8 may sit at p itself.
        const void *hit = std::memchr(b + p + 1, 0xD8, size_t(size - p - 1));
        if (!hit)
            break;
        const qsizetype d8 = static_cast<const uchar *>(hit) - b;
        const qsizetype start = d8 - 1;
        // start >= p keeps the candidate out of the previous stream. The 0xFF after the 0xD8 must
        // begin the first marker.
        if (start >= p && (b[start] == 0xFF || b[start] == 0x00) && d8 + 1 < size && b[d8 + 1] == 0xFF) {
            const qsizetype end = streamEnd(b, size, start);
            if (end > start) {
                result.append({start, end});
                // Resuming after the stream means a picture nested inside it, such as a thumbnail
                // in a preview's EXIF, is not reported on its own.
                p = end;
                continue;
            }
        }
        p = d8;
    }
    return result;
}

QList<VQPictureScanner::Range> VQPictureScanner::blankJpegStreams(QByteArray &bytes, qsizetype from)
{
    const QList<Range> streams = findJpegStreams(bytes, from);
    if (streams.isEmpty())
        return streams;
    char *data = bytes.data();
    // Zeroing instead of removing keeps every other byte at its offset.
    for (const Range &range : streams)
        std::memset(data + range.start, 0, size_t(range.end - range.start));
    return streams;
}

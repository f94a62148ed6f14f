/*
 * Splits a JPEG into the marker segments before its first scan and the bytes from that scan on,
 * and joins them again. compose() writes start of image, then each segment as marker, big-endian
 * length and payload, then the remainder unchanged. Split followed by compose gives back the file
 * without any stray or fill bytes between segments.
 */
#include "metadata/VQJpegSegments.h"

#include <cstring>

bool VQJpegSegments::Segment::hasIdentifier(const char *identifier) const
{
    const qsizetype length = qsizetype(std::strlen(identifier));
    return payload.size() >= length && std::memcmp(payload.constData(), identifier, size_t(length)) == 0;
}

QByteArray VQJpegSegments::Segment::bytes() const
{
    QByteArray result;
    result.reserve(payload.size() + 4);
    result.append(char(0xFF));
    result.append(char(marker));
    // The length counts its own two bytes but not the marker, so a 100-byte payload is written
    // with length 0x0066.
    const qsizetype length = payload.size() + 2;
    result.append(char((length >> 8) & 0xFF));
    result.append(char(length & 0xFF));
    result.append(payload);
    return result;
}

bool VQJpegSegments::split(const QByteArray &jpeg, QList<Segment> *segments, QByteArray *rest)
{
    segments->clear();
    rest->clear();
    const auto *b = reinterpret_cast<const uchar *>(jpeg.constData());
    const qsizetype size = jpeg.size();
    if (size < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype q = 2;
    while (q < size) {
        // Stray bytes between segments (some cameras leave a few) are skipped, as decoders do.
        if (b[q] != 0xFF) {
            const void *next = std::memchr(b + q, 0xFF, size_t(size - q));
            if (!next)
                return false;
            q = static_cast<const uchar *>(next) - b;
        }
        // Fill bytes of 0xFF before a marker are skipped, so the marker is the first byte after
        // them that is not 0xFF.
        while (q < size && b[q] == 0xFF)
            ++q;
        if (q >= size)
            return false;
        const uchar marker = b[q++];
        // At start of scan or end of image, rest begins at the 0xFF before the marker. Only
        // reaching a scan counts as success.
        if (marker == 0xDA || marker == 0xD9) {
            *rest = jpeg.mid(q - 2);
            return marker == 0xDA;
        }
        // TEM, restart markers and a second start of image carry no length and do not belong among
        // header segments.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8)
            return false;
        if (q + 2 > size)
            return false;
        const qsizetype length = (qsizetype(b[q]) << 8) | b[q + 1];
        // The length must cover at least its own two bytes and end inside the file.
        if (length < 2 || q + length > size)
            return false;
        segments->append({marker, jpeg.mid(q + 2, length - 2)});
        q += length;
    }
    return false;
}

QByteArray VQJpegSegments::compose(const QList<Segment> &segments, const QByteArray &rest)
{
    qsizetype total = 2 + rest.size();
    for (const Segment &segment : segments)
        total += segment.payload.size() + 4;
    QByteArray result;
    result.reserve(total);
    result.append(char(0xFF));
    result.append(char(0xD8));
    for (const Segment &segment : segments)
        result.append(segment.bytes());
    result.append(rest);
    return result;
}

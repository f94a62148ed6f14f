/*
 * Copies a binary property list and overwrites each zero UTF-16 code unit with U+FFFD, found by
 * walking the offset table, then hands the result to libplist. Input that is too short, lacks the
 * magic or has an inconsistent trailer passes through unchanged.
 */
#include "archive/VQBinaryPlist.h"

#include <plist/plist.h>

namespace {

// Reads size bytes as an unsigned big-endian number, the byte order of binary plist integers; e.g.
// {0x01, 0x02} gives 258.
quint64 bigEndian(const uchar *p, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

QByteArray VQBinaryPlist::withoutZeroCharacters(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    if (size < 8 + 32 || !bytes.startsWith("bplist00"))
        return bytes;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *trailer = b + size - 32;
    // In the 32-byte trailer, byte 6 is the width of each offset-table entry, bytes 8–15 the
    // object count and bytes 24–31 where the offset table starts.
    const int offsetSize = trailer[6];
    const quint64 count = bigEndian(trailer + 8, 8);
    const quint64 table = bigEndian(trailer + 24, 8);
    // The whole offset table must lie inside the buffer before any entry is read; with count at
    // most size and width at most 8, the product cannot overflow.
    if (offsetSize < 1 || offsetSize > 8 || table >= quint64(size) || count > quint64(size)
        || count * quint64(offsetSize) > quint64(size) - table)
        return bytes;
    QByteArray result = bytes;
    char *out = nullptr;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = bigEndian(b + table + i * quint64(offsetSize), offsetSize);
        // Only objects before the trailer whose marker's high nibble is 6, a UTF-16 string, are
        // examined.
        if (at >= quint64(size - 32) || (b[at] >> 4) != 0x6)
            continue;
        // A UTF-16 string: its length in the marker, or in an integer object after it.
        quint64 units = b[at] & 0x0F;
        quint64 start = at + 1;
        // A low nibble of 0xF means the length follows as an integer object, marker 0x1n holding
        // 2^n bytes; e.g. 0x11 is followed by a two-byte length.
        if (units == 0x0F) {
            if (start >= quint64(size) || (b[start] >> 4) != 0x1)
                continue;
            const int width = 1 << (b[start] & 0x0F);
            if (width > 8 || start + 1 + quint64(width) > quint64(size))
                continue;
            units = bigEndian(b + start + 1, width);
            start += 1 + quint64(width);
        }
        if (units > quint64(size) || start + 2 * units > quint64(size))
            continue;
        for (quint64 u = 0; u < units; ++u) {
            const quint64 p = start + 2 * u;
            if (b[p] == 0 && b[p + 1] == 0) {
                // Taking data() only at the first replacement detaches the copy then, so input
                // with no zero characters keeps sharing the caller's bytes.
                if (!out)
                    out = result.data();
                out[p] = char(0xFF);
                out[p + 1] = char(0xFD);
            }
        }
    }
    return result;
}

void *VQBinaryPlist::parse(const QByteArray &bytes)
{
    const QByteArray safe = withoutZeroCharacters(bytes);
    plist_t plist = nullptr;
    // libplist takes a 32-bit length, so empty input or input longer than that is not parsed and
    // null is returned.
    if (safe.size() > 0 && safe.size() <= qsizetype(UINT32_MAX))
        plist_from_bin(safe.constData(), uint32_t(safe.size()), &plist);
    return plist;
}

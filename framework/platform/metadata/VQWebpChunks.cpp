/*
 * Splits a RIFF WebP container into chunks and builds an extended still image around newly encoded
 * image chunks. split reads each chunk's four-character type and little-endian size and skips the
 * padding that keeps chunks at even offsets. compose keeps only the ALPH, VP8 and VP8L chunks of
 * its input. It writes a VP8X header whose flag bits and canvas size describe what follows, then
 * appends ICCP, the image chunks, EXIF and XMP in that order. Last, it puts the RIFF header with
 * the body's size in front.
 */
#include "metadata/VQWebpChunks.h"

#include <QtEndian>

namespace {

void appendChunk(QByteArray &out, const QByteArray &type, const QByteArray &data)
{
    // The size field counts the data without padding. Odd sizes get one zero byte so that the next
    // chunk starts at an even offset.
    out.append(type);
    char size[4];
    qToLittleEndian<quint32>(quint32(data.size()), size);
    out.append(size, 4);
    out.append(data);
    if (data.size() & 1)
        out.append('\0');
}

// Whether a lossless bitstream says its pixels have alpha.
bool losslessHasAlpha(const QByteArray &vp8l)
{
    // Signature 0x2f, then 14 bits width-1, 14 bits height-1, 1 bit alpha.
    if (vp8l.size() < 5 || uchar(vp8l[0]) != 0x2f)
        return false;
    // Reads the four bytes after the signature: bits 0 to 13 are width - 1, bits 14 to 27 are
    // height - 1, and bit 28 is alpha. For example, 0x10000000 has alpha.
    const quint32 bits = qFromLittleEndian<quint32>(vp8l.constData() + 1);
    return (bits >> 28) & 1;
}

} // namespace

bool VQWebpChunks::split(const QByteArray &webp, QList<Chunk> *chunks)
{
    chunks->clear();
    if (webp.size() < 12 || !webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP")
        return false;
    // The RIFF size counts from offset 8. Taking the minimum keeps a stated size that is too large
    // inside the data, and bytes after the RIFF end are ignored.
    const qsizetype end = std::min<qsizetype>(webp.size(), 8 + qsizetype(qFromLittleEndian<quint32>(webp.constData() + 4)));
    qsizetype pos = 12;
    while (pos + 8 <= end) {
        const qsizetype size = qFromLittleEndian<quint32>(webp.constData() + pos + 4);
        if (size > end - pos - 8)
            return false;
        chunks->append({webp.mid(pos, 4), webp.mid(pos + 8, size)});
        // Skips the pad byte after a chunk of odd size.
        pos += 8 + size + (size & 1);
    }
    return !chunks->isEmpty();
}

QByteArray VQWebpChunks::compose(const QList<Chunk> &encoded, QSize canvas, const QByteArray &icc,
                                 const QByteArray &exif, const QByteArray &xmp)
{
    QList<Chunk> image;
    bool alpha = false;
    for (const Chunk &c : encoded) {
        if (c.type == "ALPH" || c.type == "VP8 " || c.type == "VP8L")
            image.append(c);
        if (c.type == "ALPH" || (c.type == "VP8L" && losslessHasAlpha(c.data)))
            alpha = true;
        if (c.type == "ANIM" || c.type == "ANMF")
            return QByteArray();
    }
    // VP8X stores each side minus one in 24 bits, so each side may be at most 2^24.
    if (image.isEmpty() || canvas.isEmpty() || canvas.width() > (1 << 24) || canvas.height() > (1 << 24))
        return QByteArray();
    QByteArray header(10, '\0');
    // The flags are 0x20 for ICC, 0x10 for alpha, 0x08 for EXIF and 0x04 for XMP. Bytes 1 to 3
    // stay zero.
    header[0] = char((icc.isEmpty() ? 0 : 0x20) | (alpha ? 0x10 : 0) | (exif.isEmpty() ? 0 : 0x08)
                     | (xmp.isEmpty() ? 0 : 0x04));
    const quint32 w = quint32(canvas.width() - 1), h = quint32(canvas.height() - 1);
    // The canvas sides go in little-endian, minus one. For example, a width of 640 becomes 639 =
    // 0x27F, written as 7F 02 00 in bytes 4 to 6.
    for (int i = 0; i < 3; ++i) {
        header[4 + i] = char((w >> (8 * i)) & 0xFF);
        header[7 + i] = char((h >> (8 * i)) & 0xFF);
    }
    QByteArray body = "WEBP";
    appendChunk(body, "VP8X", header);
    if (!icc.isEmpty())
        appendChunk(body, "ICCP", icc);
    for (const Chunk &c : image)
        appendChunk(body, c.type, c.data);
    if (!exif.isEmpty())
        appendChunk(body, "EXIF", exif);
    if (!xmp.isEmpty())
        appendChunk(body, "XMP ", xmp);
    // The RIFF size is the body including "WEBP", which is the file size minus 8.
    QByteArray out = "RIFF";
    char size[4];
    qToLittleEndian<quint32>(quint32(body.size()), size);
    out.append(size, 4);
    out.append(body);
    return out;
}

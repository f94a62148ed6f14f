/*
 * Builds corrupt image files in memory. Each starts as a small picture encoded by Qt's writers,
 * then header fields are patched at their standard offsets: PNG IHDR, JPEG start-of-frame, BMP
 * info header, GIF screen descriptor, TIFF first directory and a WebP extended header. PNG headers
 * are resealed with a fresh CRC-32, so only the claimed size is wrong. refusedFiles and
 * damagedFiles gather the results under file names.
 */
#include "VQHostileFiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

namespace VQHostile {

QByteArray encoded(const char *format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Dividing by width and height, not by size minus one, keeps the ramps below 255. A zero width
    // or height runs no division, because the inner loop, or both loops, do nothing.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray smallGif()
{
    static const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
        0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3, 0x84, 0x1D, 0x05, 0, 0x3B};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char byte : bytes) {
        c ^= uchar(byte);
        // This is the reflected CRC-32, one bit per step. 0u - (c & 1) is all ones when the low
        // bit is set and zero otherwise, so the polynomial is XORed in without a branch. Empty
        // input yields 0.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    // The length field counts only the data; the CRC covers type and data but not the length.
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + crc;
}

QByteArray pngWithChunkAfterHeader(const QByteArray &png, const QByteArray &chunk)
{
    return png.left(33) + chunk + png.mid(33); // signature (8) and IHDR (25)
}

QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = encoded("png", 4, 4);
    // Width and height sit at 16 and 20, after the 8-byte signature and the IHDR length and type.
    // The IHDR CRC is recomputed over type plus 13 data bytes (offset 12, 17 bytes) and stored at
    // 29, so the header stays valid while announcing the new size.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray jpeg = encoded("jpeg", 16, 16);
    // Scans for the first baseline or progressive start-of-frame marker. The i + 9 bound keeps the
    // writes at i + 5 to i + 8 inside the data. With no marker found, the JPEG is returned
    // unchanged.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            // After the two marker bytes come a 2-byte length and a precision byte, so height sits
            // at i + 5 and width at i + 7.
            qToBigEndian(height, jpeg.data() + i + 5);
            qToBigEndian(width, jpeg.data() + i + 7);
            break;
        }
    }
    return jpeg;
}

QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bmp = encoded("bmp", 16, 16);
    // These are the signed little-endian width and height of the BMP info header.
    qToLittleEndian(width, bmp.data() + 18);
    qToLittleEndian(height, bmp.data() + 22);
    return bmp;
}

QByteArray gifScreenClaiming(quint16 width, quint16 height)
{
    QByteArray gif = smallGif();
    qToLittleEndian(width, gif.data() + 6);
    qToLittleEndian(height, gif.data() + 8);
    return gif;
}

namespace {

// Calls visit(entryOffset, tag, type) for each entry of a little-endian TIFF's first directory.
template <typename Visit>
void forEachTiffEntry(QByteArray &tiff, Visit visit)
{
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const quint16 count = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    for (quint16 i = 0; i < count; ++i) {
        // Each entry is 12 bytes, following the 2-byte count: tag, type, count, then the value or
        // its offset.
        const quint32 entry = ifd + 2 + 12 * i;
        visit(entry, qFromLittleEndian<quint16>(tiff.constData() + entry),
              qFromLittleEndian<quint16>(tiff.constData() + entry + 2));
    }
}

} // namespace

QByteArray tiffClaiming(quint16 width, quint16 height)
{
    QByteArray tiff = encoded("tiff", 16, 16);
    forEachTiffEntry(tiff, [&](quint32 entry, quint16 tag, quint16 type) {
        if (tag != 256 && tag != 257)
            return;
        const quint16 value = tag == 256 ? width : height;
        // Type 3 entries get a 16-bit value and other types get it as 32 bits; either way it lands
        // in the entry's value field at offset 8.
        if (type == 3) {
            qToLittleEndian(value, tiff.data() + entry + 8);
        } else {
            qToLittleEndian(quint32(value), tiff.data() + entry + 8);
        }
    });
    return tiff;
}

QByteArray webpCanvasClaiming(quint32 width, quint32 height)
{
    const QByteArray simple = encoded("webp", 16, 16);
    QByteArray vp8x = QByteArray("VP8X") + QByteArray("\x0a\0\0\0", 4) + QByteArray(4, '\0');
    QByteArray size(6, '\0');
    // The canvas size is stored minus one, in 24 bits each: 16384 becomes 16383, written as bytes
    // FF 3F 00.
    size[0] = char((width - 1) & 0xFF);
    size[1] = char(((width - 1) >> 8) & 0xFF);
    size[2] = char(((width - 1) >> 16) & 0xFF);
    size[3] = char((height - 1) & 0xFF);
    size[4] = char(((height - 1) >> 8) & 0xFF);
    size[5] = char(((height - 1) >> 16) & 0xFF);
    // Qt's chunks after its 12-byte RIFF header follow the new VP8X chunk. The RIFF size at offset
    // 4 is then rewritten to count everything after the first 8 bytes.
    QByteArray webp = QByteArray("RIFF\0\0\0\0WEBP", 12) + vp8x + size + simple.mid(12);
    qToLittleEndian(quint32(webp.size() - 8), webp.data() + 4);
    return webp;
}

QByteArray jpegWithExifPointingOutside()
{
    // A little-endian TIFF block: IFD0 with Orientation, a Make string far outside, an EXIF
    // directory pointer far outside, and a next-directory offset far outside.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        QByteArray e(12, '\0');
        qToLittleEndian(tag, e.data());
        qToLittleEndian(type, e.data() + 2);
        qToLittleEndian(count, e.data() + 4);
        qToLittleEndian(value, e.data() + 8);
        return e;
    };
    tiff += QByteArray("\x04\0", 2);
    tiff += entry(0x010F, 2, 4000, 0x7FFFFF00); // Make
    tiff += entry(0x0112, 3, 1, 6);             // Orientation
    tiff += entry(0x8298, 2, 0xFFFFFFF0, 0x10); // Copyright, absurd count
    tiff += entry(0x8769, 4, 1, 0xFFFFFF00);    // EXIF directory
    tiff += QByteArray("\xF0\xFF\xFF\x7F", 4);  // next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1\0\0", 4);
    // The APP1 length counts its own two bytes and the payload, but not the marker.
    qToBigEndian(quint16(payload.size() + 2), app1.data() + 2);
    const QByteArray jpeg = encoded("jpeg", 96, 64);
    return jpeg.left(2) + app1 + payload + jpeg.mid(2);
}

QByteArray tiffWithDirectoryLoop()
{
    QByteArray tiff = encoded("tiff", 96, 64);
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    const quint16 count = qFromLittleEndian<quint16>(tiff.constData() + ifd);
    // The next-directory offset follows the last entry; writing the directory's own offset there
    // makes the chain loop back on itself.
    qToLittleEndian(ifd, tiff.data() + ifd + 2 + 12 * count);
    return tiff;
}

QByteArray pngWithBadChecksum()
{
    QByteArray png = encoded("png", 96, 64);
    const qsizetype idat = png.indexOf("IDAT");
    const quint32 length = qFromBigEndian<quint32>(png.constData() + idat - 4);
    // The CRC follows the 4-byte type and the data, so idat + 4 + length is its first byte;
    // inverting that byte breaks the checksum.
    png[idat + 4 + qsizetype(length)] = char(png[idat + 4 + qsizetype(length)] ^ 0xFF);
    return png;
}

QByteArray pngWithChunkClaiming(quint32 length)
{
    QByteArray chunk = pngChunk("tEXt", QByteArray("Comment\0hello", 13));
    qToBigEndian(length, chunk.data());
    return pngWithChunkAfterHeader(encoded("png"), chunk);
}

QList<NamedFile> refusedFiles()
{
    QList<NamedFile> files;
    for (const char *format : {"jpeg", "png"}) {
        const QByteArray whole = encoded(format, 160, 120);
        const QString extension = QString::fromLatin1(format) == QLatin1String("jpeg") ? "jpg" : "png";
        for (const double part : {0.02, 0.25, 0.5, 0.9}) {
            // Cuts fall at 2, 25, 50 and 90 percent, at least 4 bytes: a 5000-byte encoding gives
            // 100, 1250, 2500 and 4500.
            const qsizetype cut = std::max<qsizetype>(4, qsizetype(double(whole.size()) * part));
            files.append({QStringLiteral("cut-%1-%2.%3").arg(format).arg(cut).arg(extension), whole.left(cut)});
        }
    }
    files.append({"cut-bmp.bmp", encoded("bmp", 160, 120).chopped(500)});
    files.append({"zero-bytes.jpg", QByteArray()});
    QByteArray noise(4096, '\0');
    QRandomGenerator random(7);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    noise[0] = 'q';
    files.append({"noise.jpg", noise});
    files.append({"noise-after-jpeg-marker.jpg", QByteArray("\xFF\xD8\xFF", 3) + noise});
    files.append({"claims-huge.png", pngClaiming(100000, 100000)});
    files.append({"claims-huge.jpg", jpegClaiming(65500, 65500)});
    files.append({"claims-huge.bmp", bmpClaiming(40000, 40000)});
    QByteArray oddDepth = bmpClaiming(1 << 30, 1 << 30);
    qToLittleEndian(quint16(30000), oddDepth.data() + 28); // bits per pixel
    files.append({"claims-huge-odd-depth.bmp", oddDepth});
    files.append({"claims-huge.gif", gifScreenClaiming(65535, 65535)});
    files.append({"claims-huge.tif", tiffClaiming(65535, 65535)});
    files.append({"claims-huge.webp", webpCanvasClaiming(16384, 16384)});
    files.append({"chunk-claims-1gb.png", pngWithChunkClaiming(1u << 30)});
    return files;
}

QList<NamedFile> damagedFiles()
{
    return {{"exif-pointing-outside.jpg", jpegWithExifPointingOutside()},
            {"directory-loop.tif", tiffWithDirectoryLoop()},
            {"bad-checksum.png", pngWithBadChecksum()}};
}

} // namespace VQHostile

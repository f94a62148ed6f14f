/*
 * Reads and writes the chunk layout of a PNG file and the payloads of its three kinds of text
 * chunk. split cuts the bytes after the eight-byte signature into type and data pairs, stopping at
 * IEND and dropping each stored checksum. compose writes the signature back and lets Chunk::bytes
 * recompute each length and CRC, so edited chunks come out consistent. readText and textChunk
 * handle the same tEXt, zTXt and iTXt layouts in opposite directions, using zlib through
 * inflateAll and deflateAll. readRawProfile and rawProfileText convert between bytes and the hex
 * text of a raw profile entry.
 */
#include "metadata/VQPngChunks.h"

#include <QtEndian>

#include <algorithm>
#include <cctype>

#include <zlib.h>

namespace {

const QByteArray kSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

// Inflates in 16 KiB steps and appends each step to out. It succeeds only when zlib reports
// Z_STREAM_END. The size limit is checked after each append, so inflation stops at most one buffer
// past maxBytes.
bool inflateAll(const QByteArray &in, qsizetype maxBytes, QByteArray *out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    out->clear();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out->append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        if (out->size() > maxBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break; // the stream ends without its end marker
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

QByteArray deflateAll(const QByteArray &in)
{
    // compressBound gives the worst-case size. compress2 replaces size with the real length, which
    // truncate then keeps.
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(in.constData()),
                  uLong(in.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(size));
    return out;
}

} // namespace

QByteArray VQPngChunks::Chunk::bytes() const
{
    // The length field counts the data alone, not the type or the checksum.
    QByteArray result(8, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), result.data());
    std::copy(type.constData(), type.constData() + 4, result.data() + 4);
    result.append(data);
    // The CRC covers the type and the data but not the length: it starts at offset 4 and spans
    // data.size() + 4 bytes.
    quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(result.constData() + 4), uInt(data.size() + 4)));
    char tail[4];
    qToBigEndian<quint32>(crc, tail);
    result.append(tail, 4);
    return result;
}

bool VQPngChunks::split(const QByteArray &png, QList<Chunk> *chunks)
{
    chunks->clear();
    if (!png.startsWith(kSignature))
        return false;
    const auto *b = reinterpret_cast<const uchar *>(png.constData());
    qsizetype pos = kSignature.size();
    // 12 is the length, type and CRC fields together; the loop stops once a whole chunk frame no
    // longer fits.
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(b + pos);
        // Written as a subtraction so that a length near 2^32 cannot wrap the sum.
        if (qsizetype(length) > png.size() - pos - 12)
            return false;
        // The stored CRC is neither kept nor checked.
        chunks->append({png.mid(pos + 4, 4), png.mid(pos + 8, qsizetype(length))});
        pos += 12 + qsizetype(length);
        // Bytes after IEND are ignored. Reaching the end without IEND returns false below.
        if (chunks->constLast().type == "IEND")
            return true;
    }
    return false;
}

QByteArray VQPngChunks::compose(const QList<Chunk> &chunks)
{
    QByteArray result = kSignature;
    for (const Chunk &chunk : chunks)
        result.append(chunk.bytes());
    return result;
}

bool VQPngChunks::isText(const Chunk &chunk)
{
    return chunk.type == "tEXt" || chunk.type == "zTXt" || chunk.type == "iTXt";
}

bool VQPngChunks::readText(const Chunk &chunk, Text *text, qsizetype maxBytes)
{
    *text = Text();
    const QByteArray &d = chunk.data;
    const qsizetype nul = d.indexOf('\0');
    // Keywords are 1 to 79 bytes long. nul <= 0 covers both a missing terminator (-1) and an empty
    // keyword.
    if (nul <= 0 || nul > 79)
        return false;
    text->keyword = d.left(nul);
    if (chunk.type == "tEXt") {
        text->text = d.mid(nul + 1);
        return true;
    }
    if (chunk.type == "zTXt") {
        // The byte after the keyword is the compression method, and only 0 (zlib) is accepted.
        if (nul + 2 > d.size() || d[nul + 1] != 0)
            return false;
        return inflateAll(d.mid(nul + 2), maxBytes, &text->text);
    }
    if (chunk.type == "iTXt") {
        // A compression flag and a method byte follow the keyword, so the language starts at nul +
        // 3. The method byte is not checked.
        if (nul + 3 > d.size())
            return false;
        const bool compressed = d[nul + 1] != 0;
        qsizetype pos = nul + 3;
        const qsizetype languageEnd = d.indexOf('\0', pos);
        if (languageEnd < 0)
            return false;
        text->language = d.mid(pos, languageEnd - pos);
        pos = languageEnd + 1;
        const qsizetype translatedEnd = d.indexOf('\0', pos);
        if (translatedEnd < 0)
            return false;
        text->translatedKeyword = d.mid(pos, translatedEnd - pos);
        pos = translatedEnd + 1;
        if (!compressed) {
            text->text = d.mid(pos);
            return true;
        }
        return inflateAll(d.mid(pos), maxBytes, &text->text);
    }
    return false;
}

VQPngChunks::Chunk VQPngChunks::textChunk(const Chunk &like, const Text &text)
{
    Chunk chunk{like.type, text.keyword};
    chunk.data.append('\0');
    if (like.type == "tEXt") {
        chunk.data.append(text.text);
    } else if (like.type == "zTXt") {
        chunk.data.append('\0');
        chunk.data.append(deflateAll(text.text));
    } else {
        // The flag is read from like's raw data, so a compressed iTXt stays compressed. A like
        // with no terminator or no flag byte counts as uncompressed.
        const qsizetype nul = like.data.indexOf('\0');
        const bool compressed = nul >= 0 && nul + 1 < like.data.size() && like.data[nul + 1] != 0;
        chunk.data.append(compressed ? '\1' : '\0');
        chunk.data.append('\0');
        chunk.data.append(text.language);
        chunk.data.append('\0');
        chunk.data.append(text.translatedKeyword);
        chunk.data.append('\0');
        chunk.data.append(compressed ? deflateAll(text.text) : text.text);
    }
    return chunk;
}

bool VQPngChunks::readRawProfile(const QByteArray &text, QByteArray *name, QByteArray *bytes)
{
    // trimmed drops the leading newline that rawProfileText writes, so the name is on the first
    // line.
    QByteArray t = text.trimmed();
    const qsizetype nameEnd = t.indexOf('\n');
    if (nameEnd <= 0)
        return false;
    *name = t.left(nameEnd).trimmed();
    qsizetype pos = nameEnd + 1;
    const qsizetype lengthEnd = t.indexOf('\n', pos);
    if (lengthEnd < 0)
        return false;
    bool ok = false;
    // The length counts bytes, not hex digits, and is capped at 16 MiB.
    const qlonglong length = t.mid(pos, lengthEnd - pos).trimmed().toLongLong(&ok);
    if (!ok || length < 0 || length > (qlonglong(16) << 20))
        return false;
    QByteArray hex;
    hex.reserve(std::min<qsizetype>(qsizetype(length) * 2, t.size()));
    // Every character after the length line must be a hex digit or whitespace, so the line breaks
    // every 72 digits are skipped.
    for (qsizetype i = lengthEnd + 1; i < t.size(); ++i) {
        const char c = t.at(i);
        if (std::isxdigit(uchar(c)))
            hex.append(c);
        else if (!std::isspace(uchar(c)))
            return false;
    }
    *bytes = QByteArray::fromHex(hex);
    // For example, a length of 3 with the digits 0a0b0c decodes to 3 bytes and matches.
    return bytes->size() == qsizetype(length);
}

QByteArray VQPngChunks::rawProfileText(const QByteArray &name, const QByteArray &bytes)
{
    // For name "exif" and 3 bytes this gives "\nexif\n", then "       3" padded to 8 characters,
    // then a newline. Lines of 72 hex digits (36 bytes each) follow.
    QByteArray text = "\n" + name + "\n" + QByteArray::number(bytes.size()).rightJustified(8, ' ') + "\n";
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 72)
        text += hex.mid(i, 72) + "\n";
    return text;
}

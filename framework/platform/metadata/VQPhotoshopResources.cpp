/*
 * Removes resources with ids 0x0409 and 0x040C from a Photoshop resource payload by walking its
 * blocks in order and copying every other block byte for byte into a new buffer; on false the
 * payload is left untouched.
 */
#include "metadata/VQPhotoshopResources.h"

#include <QtEndian>

namespace {
const QByteArray kIdentifier("Photoshop 3.0\0", 14);
}

bool VQPhotoshopResources::isPhotoshopPayload(const QByteArray &payload)
{
    return payload.startsWith(kIdentifier);
}

bool VQPhotoshopResources::removeThumbnails(QByteArray &payload, int *removed)
{
    if (removed)
        *removed = 0;
    if (!isPhotoshopPayload(payload))
        return false;
    const auto *b = reinterpret_cast<const uchar *>(payload.constData());
    const qsizetype size = payload.size();
    QByteArray kept = kIdentifier;
    int count = 0;
    qsizetype pos = kIdentifier.size();
    while (pos < size) {
        // Some writers pad the end with zeros.
        if (size - pos < 12) {
            for (qsizetype i = pos; i < size; ++i)
                if (b[i] != 0)
                    return false;
            kept.append(payload.mid(pos));
            break;
        }
        const qsizetype start = pos;
        pos += 4; // signature ("8BIM", and a few others)
        const quint16 id = qFromBigEndian<quint16>(b + pos);
        pos += 2;
        const qsizetype nameLength = b[pos];
        // The name is a length byte plus text, padded to even: length 0 takes 2 bytes, length 3
        // takes 4.
        pos += (1 + nameLength + 1) & ~qsizetype(1);
        if (pos + 4 > size)
            return false;
        const qsizetype dataLength = qFromBigEndian<quint32>(b + pos);
        pos += 4;
        if (dataLength > size - pos)
            return false;
        pos += dataLength + (dataLength & 1);
        // Data is padded to even too; the clamp covers a last block of odd length whose pad byte
        // is missing.
        pos = std::min(pos, size);
        if (id == 0x0409 || id == 0x040C)
            ++count;
        else
            kept.append(payload.mid(start, pos - start));
    }
    if (count > 0)
        payload = kept;
    if (removed)
        *removed = count;
    return true;
}

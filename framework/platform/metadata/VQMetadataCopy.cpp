/*
 * Carries a source photo's metadata, held in VQSourceMetadata, into a freshly encoded JPEG, PNG or
 * WebP, adjusting it for the output's size, orientation and resolution and removing location when
 * asked. Each into method splits the encoder's output, walks the source's own segments or chunks
 * in order, and for each block decides whether to rewrite it, keep it, drop it or blank the
 * pictures inside it. It then adds the blocks the source format had no place for, followed by the
 * encoder's own structure. exifBlock() and editedXmp() serve all three formats, and warn()
 * collects what was left out without repeats. intoJpeg sets m_dropExtendedXmp before any XMP is
 * edited, because editedXmp reads it.
 */
#include "metadata/VQMetadataCopy.h"

#include "metadata/VQExifBlock.h"
#include "metadata/VQPhotoshopResources.h"
#include "metadata/VQPictureScanner.h"
#include "metadata/VQWebpChunks.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include <zlib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace VQMetadataDetail;

namespace {

const char kExifIdentifier[] = "Exif\0\0";
// Each length includes the zero byte that ends the identifier in a segment payload.
const QByteArray kXmpIdentifier("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kExtendedXmpIdentifier("http://ns.adobe.com/xmp/extension/\0", 35);
const QByteArray kIccIdentifier("ICC_PROFILE\0", 12);
const QByteArray kPhotoshopIdentifier("Photoshop 3.0\0", 14);
// An extended XMP chunk: identifier, 32-byte GUID, full length, offset.
constexpr qsizetype kExtendedXmpHeader = 35 + 32 + 4 + 4;

// Compares entry by entry in order, by key, type and text, so the same properties in a different
// order count as different.
bool sameXmp(const Exiv2::XmpData &a, const Exiv2::XmpData &b)
{
    if (a.count() != b.count())
        return false;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end(); ++i, ++j) {
        if (i->key() != j->key() || i->typeId() != j->typeId() || i->toString() != j->toString())
            return false;
    }
    return true;
}

// erase returns the following iterator, so the loop advances by itself only when nothing was
// removed.
void eraseXmp(Exiv2::XmpData &xmp, const std::function<bool(const std::string &)> &predicate)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (predicate(it->key()))
            it = xmp.erase(it);
        else
            ++it;
    }
}

// Only a property that is already present changes; none is added, and a value that is already
// equal is left untouched.
void updateXmpIfPresent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end() && it->toString() != value)
        it->setValue(value);
}

// Uses the same form as the EXIF rational: 300 gives 300/1 and 72.5 gives 72500/1000.
std::string rationalText(double value)
{
    const double whole = std::round(value);
    if (std::abs(value - whole) < 1e-6)
        return std::to_string(long(whole)) + "/1";
    return std::to_string(long(std::round(value * 1000))) + "/1000";
}

// The IPTC block's MD5 in the digest resource (0x0425), where there is one.
void updateIptcDigest(QByteArray &irb)
{
    const auto *b = reinterpret_cast<const uchar *>(irb.constData());
    QByteArray iptc;
    qsizetype digestAt = -1;
    qsizetype pos = 0;
    // Each resource is a four-byte signature, which is skipped, a two-byte id, a padded Pascal
    // name, a four-byte length, and data padded to an even length.
    while (pos + 12 <= irb.size()) {
        const quint16 id = qFromBigEndian<quint16>(b + pos + 4);
        qsizetype p = pos + 6;
        // The name's length byte plus the name, rounded up to an even size: an empty name takes 2
        // bytes and a 3-byte name takes 4.
        p += (1 + qsizetype(b[p]) + 1) & ~qsizetype(1);
        if (p + 4 > irb.size())
            return;
        const qsizetype length = qFromBigEndian<quint32>(b + p);
        p += 4;
        // A length that runs past the end stops the walk and leaves the digest as it was.
        if (length > irb.size() - p)
            return;
        if (id == 0x0404)
            iptc = irb.mid(p, length);
        else if (id == 0x0425 && length == 16)
            digestAt = p;
        // Data is padded to an even length, so a 5-byte resource advances 6 bytes.
        pos = p + length + (length & 1);
    }
    if (digestAt >= 0) {
        const QByteArray md5 = QCryptographicHash::hash(iptc, QCryptographicHash::Md5);
        std::copy(md5.constBegin(), md5.constEnd(), irb.begin() + digestAt);
    }
}

// A PNG's background colour (bKGD) or significant bits (sBIT), stated for another colour type
// and bit depth; empty when the output's type cannot state it.
QByteArray restatedColourChunk(const VQPngChunks::Chunk &chunk, const QList<VQPngChunks::Chunk> &source,
                               const VQPngChunks::Chunk &outputHeader)
{
    // The source's header gives the bit depth and colour type the chunk was written for; the
    // palette is needed only for an indexed background.
    const VQPngChunks::Chunk *header = nullptr;
    const VQPngChunks::Chunk *palette = nullptr;
    for (const auto &c : source) {
        if (c.type == "IHDR")
            header = &c;
        if (c.type == "PLTE")
            palette = &c;
    }
    if (!header || header->data.size() < 10 || outputHeader.data.size() < 10)
        return QByteArray();
    const int depth = uchar(header->data[8]);
    const int type = uchar(header->data[9]);
    const int outDepth = uchar(outputHeader.data[8]);
    const int outType = uchar(outputHeader.data[9]);
    // The output must be 8 or 16 bits and not indexed (type 3), since no palette entry is chosen
    // here.
    if (depth < 1 || depth > 16 || (outDepth != 8 && outDepth != 16) || outType == 3)
        return QByteArray();
    const auto *b = reinterpret_cast<const uchar *>(chunk.data.constData());
    const qsizetype n = chunk.data.size();
    const bool grayOut = outType == 0 || outType == 4;
    const bool alphaOut = outType == 4 || outType == 6;
    if (chunk.type == "bKGD") {
        // Each channel is normalised by the source's largest sample value, so 128 at depth 8
        // becomes 128/255.
        double rgb[3]; // 0 to 1
        if ((type == 0 || type == 4) && n == 2) {
            rgb[0] = rgb[1] = rgb[2] = qFromBigEndian<quint16>(b) / double((1 << depth) - 1);
        } else if ((type == 2 || type == 6) && n == 6) {
            for (int i = 0; i < 3; ++i)
                rgb[i] = qFromBigEndian<quint16>(b + 2 * i) / double((1 << depth) - 1);
        } else if (type == 3 && n == 1 && palette && palette->data.size() >= 3 * (b[0] + 1)) {
            for (int i = 0; i < 3; ++i)
                rgb[i] = uchar(palette->data[3 * b[0] + i]) / 255.0;
        } else {
            return QByteArray();
        }
        // For example, 0.5 at 16 bits gives lround(32767.5) = 32768.
        const auto sample = [outDepth](double v) {
            return quint16(std::lround(std::clamp(v, 0.0, 1.0) * ((1 << outDepth) - 1)));
        };
        QByteArray out;
        if (grayOut) {
            // A coloured background cannot be stated for gray output, so the chunk goes unless all
            // three channels give the same sample.
            if (sample(rgb[0]) != sample(rgb[1]) || sample(rgb[1]) != sample(rgb[2]))
                return QByteArray();
            out.resize(2);
            qToBigEndian(sample(rgb[0]), out.data());
        } else {
            out.resize(6);
            for (int i = 0; i < 3; ++i)
                qToBigEndian(sample(rgb[i]), out.data() + 2 * i);
        }
        return out;
    }
    // Significant bits: gray or red, green, blue, then alpha.
    QList<int> bits;
    // A channel the source lacks takes the output depth; for example, gray without alpha gives
    // alpha outDepth.
    if (type == 0 && n == 1)
        bits = {b[0], b[0], b[0], outDepth};
    else if (type == 4 && n == 2)
        bits = {b[0], b[0], b[0], b[1]};
    else if ((type == 2 || type == 3) && n == 3)
        bits = {b[0], b[1], b[2], outDepth};
    else if (type == 6 && n == 4)
        bits = {b[0], b[1], b[2], b[3]};
    else
        return QByteArray();
    QByteArray out;
    if (grayOut) {
        if (bits[0] != bits[1] || bits[1] != bits[2])
            return QByteArray();
        // Each value is capped at the output depth: 5 significant bits stay 5, while 12 become 8
        // in an 8-bit output.
        out.append(char(std::min(bits[0], outDepth)));
    } else {
        for (int i = 0; i < 3; ++i)
            out.append(char(std::min(bits[i], outDepth)));
    }
    if (alphaOut)
        out.append(char(std::min(bits[3], outDepth)));
    return out;
}

} // namespace

VQMetadataCopy::VQMetadataCopy(const VQSourceMetadata &data, const VQSourceMetadata::Output &output)
    : d(data)
    , m_output(output)
    , m_size(output.size)
{
    ensureExiv2();
}

// Reads as "written without EXIF: reason". An identical warning is added only once, so a block met
// twice is reported once.
void VQMetadataCopy::warn(const QString &block, const QString &reason)
{
    const QString warning = QStringLiteral("written without %1: %2").arg(block, reason);
    if (!m_warnings.contains(warning))
        m_warnings.append(warning);
}

// Tries first to edit the source's raw EXIF block in place, which keeps maker notes byte for byte.
// A new block is encoded from the parsed tags only when that edit fails, or when an orientation
// was asked for and the block had no orientation entry to take it.
QByteArray VQMetadataCopy::exifBlock(QString *error)
{
    if (!d.exifBlock.isEmpty()) {
        VQExifBlock::Edits edits;
        edits.pixelSize = m_size;
        edits.orientation = m_output.orientation;
        // Only dpiX is used; the X and Y resolution entries both take it.
        edits.resolution = std::min(m_output.dpiX, 1e6);
        // The scale compares the longer sides: a 6000 by 4000 photo written at 3000 by 2000 gives
        // 0.5.
        if (d.storedSize.isValid() && !d.storedSize.isEmpty() && !m_size.isEmpty())
            edits.scale = double(std::max(m_size.width(), m_size.height()))
                / double(std::max(d.storedSize.width(), d.storedSize.height()));
        edits.removeLocation = d.locationRemoved;
        // A tag read from the source but no longer in d.exif is removed from the raw block as
        // well. Groups other than the four below have no directory here and are passed over.
        std::set<std::pair<std::string, uint16_t>> now;
        for (const auto &datum : d.exif)
            now.insert({datum.groupName(), datum.tag()});
        for (const auto &[group, tag] : d.exifTagsRead) {
            if (now.count({group, tag}))
                continue;
            if (group == "Image")
                edits.removeTags.append({VQExifBlock::Directory::Image, tag});
            else if (group == "Photo")
                edits.removeTags.append({VQExifBlock::Directory::Photo, tag});
            else if (group == "GPSInfo")
                edits.removeTags.append({VQExifBlock::Directory::GPSInfo, tag});
            else if (group == "Iop")
                edits.removeTags.append({VQExifBlock::Directory::Iop, tag});
        }
        QByteArray block = d.exifBlock;
        QString reason;
        VQExifBlock::Result result;
        const bool orientationAsked = edits.orientation >= 1 && edits.orientation <= 8;
        if (VQExifBlock::edit(block, edits, &result, &reason) && (result.orientationSet || !orientationAsked))
            return block;
        // An orientation asked for where the block has none is written with the parsed tags.
        // The parsed tags are all there is to go on.
        if (d.exif.empty()) {
            warn(QStringLiteral("EXIF"), QStringLiteral("its structure is damaged (%1)").arg(reason));
            return QByteArray();
        }
    }
    // With no raw block, or one that could not take the edits, an empty parse with no orientation
    // to write gives no EXIF at all.
    const int orientation = m_output.orientation;
    if (d.exif.empty() && !(orientation >= 1 && orientation <= 8))
        return QByteArray();
    Exiv2::ExifData exif;
    if (!prepareExif(d, m_output, exif, error))
        return QByteArray();
    try {
        Exiv2::Blob blob;
        // Always encoded little-endian, whatever the source's byte order.
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
    } catch (const std::exception &e) {
        warn(QStringLiteral("EXIF"), QString::fromLocal8Bit(e.what()));
        return QByteArray();
    }
}

// useModel picks the parsed source XMP in d.xmp over the packet decoded from raw. Location is
// erased here only in the second case, since d.xmp is used as given.
QByteArray VQMetadataCopy::editedXmp(const QByteArray &raw, bool useModel, const QString &block)
{
    Exiv2::XmpData original;
    bool readable = true;
    if (!raw.isEmpty()) {
        try {
            readable = Exiv2::XmpParser::decode(original, raw.toStdString()) == 0;
        } catch (...) {
            readable = false;
        }
    }
    // A packet that cannot be parsed passes through untouched, unless location must go; in that
    // case it is dropped with a warning.
    if (!readable || (useModel && d.xmpUnreadable)) {
        if (d.locationRemoved) {
            warn(block, QStringLiteral("it cannot be read, so location cannot be removed from it"));
            return QByteArray();
        }
        return raw;
    }
    Exiv2::XmpData xmp = useModel ? d.xmp : original;
    if (!useModel && d.locationRemoved)
        eraseXmp(xmp, isLocationKey);
    // Thumbnail properties always go, since they hold a picture of the photo.
    eraseXmp(xmp, [](const std::string &k) { return k.rfind("Xmp.xmp.Thumbnails", 0) == 0; });
    // Once the extended packet is dropped, the main packet's HasExtendedXMP property goes with it.
    if (m_dropExtendedXmp)
        eraseXmp(xmp, [](const std::string &k) { return k == "Xmp.xmpNote.HasExtendedXMP"; });
    const int orientation = m_output.orientation;
    try {
        if (orientation >= 1 && orientation <= 8)
            updateXmpIfPresent(xmp, "Xmp.tiff.Orientation", std::to_string(orientation));
        else
            eraseXmp(xmp, [](const std::string &k) { return k == "Xmp.tiff.Orientation"; });
        if (!m_size.isEmpty()) {
            updateXmpIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(m_size.width()));
            updateXmpIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(m_size.height()));
            updateXmpIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(m_size.width()));
            updateXmpIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(m_size.height()));
        }
        const double dpiX = m_output.dpiX;
        const double dpiY = m_output.dpiY;
        if (dpiX > 0)
            updateXmpIfPresent(xmp, "Xmp.tiff.XResolution", rationalText(dpiX));
        if (dpiY > 0)
            updateXmpIfPresent(xmp, "Xmp.tiff.YResolution", rationalText(dpiY));
        if (dpiX > 0 || dpiY > 0)
            updateXmpIfPresent(xmp, "Xmp.tiff.ResolutionUnit", "2");
    } catch (const std::exception &e) {
        warn(block, QString::fromLocal8Bit(e.what()));
        return QByteArray();
    }
    // When nothing changed, raw comes back byte for byte instead of re-serialised, and callers
    // compare against it to keep the original segment or chunk.
    if (!raw.isEmpty() && sameXmp(xmp, original))
        return raw;
    // A packet left with no properties is not written.
    if (xmp.empty())
        return QByteArray();
    try {
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
            throw std::runtime_error("the packet cannot be written");
        return QByteArray::fromStdString(packet);
    } catch (const std::exception &e) {
        warn(block, QString::fromLocal8Bit(e.what()));
        return QByteArray();
    }
}

QByteArray VQMetadataCopy::xmpPacket()
{
    return editedXmp(d.xmpRaw, true, QStringLiteral("XMP"));
}

// Exiv2 replaces the IPTC resource in the IRB with d.iptc, the digest is refreshed to match, and
// the identifier is put back in front. Callers pass an empty payload when the source had no
// Photoshop segment.
QByteArray VQMetadataCopy::photoshopSegment(const QByteArray &sourcePayload) const
{
    QByteArray irb = sourcePayload.startsWith(kPhotoshopIdentifier) ? sourcePayload.mid(kPhotoshopIdentifier.size())
                                                                     : QByteArray();
    try {
        const Exiv2::DataBuf buffer = Exiv2::Photoshop::setIptcIrb(
            reinterpret_cast<const Exiv2::byte *>(irb.constData()), long(irb.size()), d.iptc);
        irb = QByteArray(reinterpret_cast<const char *>(buffer.pData_), qsizetype(buffer.size_));
    } catch (...) {
        return QByteArray();
    }
    if (irb.isEmpty())
        return QByteArray();
    updateIptcDigest(irb);
    return kPhotoshopIdentifier + irb;
}

// Joins the extended XMP chunks in the order of the offsets they state and decides whether to drop
// all of them. They go when the result cannot be read, when it holds GImage or GDepth data, or
// when it holds location that must be removed.
bool VQMetadataCopy::dropsExtendedXmp(const QList<VQJpegSegments::Segment> &segments)
{
    QList<VQJpegSegments::Segment> chunks;
    std::map<quint32, QByteArray> parts;
    for (const auto &segment : segments) {
        if (segment.marker == 0xE1 && segment.payload.startsWith(kExtendedXmpIdentifier)
            && segment.payload.size() >= kExtendedXmpHeader) {
            chunks.append(segment);
            const auto *b = reinterpret_cast<const uchar *>(segment.payload.constData());
            // The chunk's offset sits after the identifier, GUID and full length, at byte 71. When
            // two chunks state the same offset, the later one wins.
            parts[qFromBigEndian<quint32>(b + 35 + 32 + 4)] = segment.payload.mid(kExtendedXmpHeader);
        }
    }
    if (chunks.isEmpty())
        return false;
    QByteArray packet;
    for (const auto &[offset, part] : parts)
        packet += part;
    Exiv2::XmpData xmp;
    bool readable = false;
    try {
        readable = Exiv2::XmpParser::decode(xmp, packet.toStdString()) == 0;
    } catch (...) {
    }
    bool picture = false, other = false, location = false;
    for (const auto &datum : xmp) {
        const std::string key = datum.key();
        const bool isPicture = key.find(".GImage.") != std::string::npos || key.find(".GDepth.") != std::string::npos;
        picture = picture || isPicture;
        other = other || !isPicture;
        location = location || isLocationKey(key);
    }
    if (readable && !picture && !(location && d.locationRemoved))
        return false;
    // A packet dropped for holding only picture data gives no warning; one that also holds other
    // properties reports why it went.
    if (!readable && d.locationRemoved)
        warn(QStringLiteral("the extended XMP"), QStringLiteral("it cannot be read, so location cannot be removed from it"));
    else if (!readable)
        warn(QStringLiteral("the extended XMP"), QStringLiteral("it cannot be read"));
    else if (other)
        warn(QStringLiteral("the extended XMP"),
             picture ? QStringLiteral("it holds a picture of the photo") : QStringLiteral("it holds location"));
    return true;
}

QByteArray VQMetadataCopy::intoJpeg(const QByteArray &encoded, QString *error)
{
    using Segment = VQJpegSegments::Segment;
    QList<Segment> produced;
    QByteArray rest;
    if (!VQJpegSegments::split(encoded, &produced, &rest)) {
        if (error)
            *error = QStringLiteral("the encoded image cannot be read back");
        return QByteArray();
    }
    // The source's type identifier decides whether the source's own JPEG segments and trailer
    // apply.
    const bool fromJpeg = d.sourceType == QLatin1String("public.jpeg");
    const QList<Segment> &source = d.jpegSegments;
    // Data after the image: named when it is a known block or too large to be stray bytes
    // (cameras leave a few, and pad with zeros).
    if (fromJpeg && d.trailerBytes > 0 && !d.trailerName.isEmpty())
        warn(QStringLiteral("the %1 data after the image").arg(d.trailerName),
             QStringLiteral("data after the image is not carried over"));
    else if (fromJpeg && d.trailerBytes >= 1024)
        warn(QStringLiteral("the %1 bytes after the image").arg(d.trailerBytes),
             QStringLiteral("data after the image is not carried over"));

    QList<Segment> out;
    // The encoder's JFIF header (its density follows the rules) where the source had one.
    const bool sourceHadJfif = std::any_of(source.begin(), source.end(), [](const Segment &s) {
        return s.marker == 0xE0 && s.hasIdentifier("JFIF");
    });
    // The encoder's JFIF header is kept where the source had one or was not a JPEG. Since out is
    // still empty, it comes first.
    for (const Segment &s : produced)
        if (s.marker == 0xE0 && s.hasIdentifier("JFIF") && (sourceHadJfif || !fromJpeg))
            out.append(s);

    // Decided before any XMP is edited, because editedXmp reads m_dropExtendedXmp.
    const bool droppedExtended = dropsExtendedXmp(source);
    m_dropExtendedXmp = droppedExtended;

    const auto exifSegment = [&]() -> std::optional<Segment> {
        const QByteArray block = exifBlock(error);
        if (block.isEmpty())
            return std::nullopt;
        // The 6 extra bytes are the Exif identifier. A block too large for one segment is refused
        // rather than split.
        if (block.size() + 6 > VQJpegSegments::kMaxPayload) {
            warn(QStringLiteral("EXIF"), QStringLiteral("it is too large for a JPEG segment"));
            return std::nullopt;
        }
        return Segment{0xE1, QByteArray(kExifIdentifier, 6) + block};
    };
    const auto xmpSegment = [&]() -> std::optional<Segment> {
        const QByteArray packet = xmpPacket();
        if (packet.isEmpty())
            return std::nullopt;
        if (packet.size() + kXmpIdentifier.size() > VQJpegSegments::kMaxPayload) {
            warn(QStringLiteral("XMP"), QStringLiteral("it is too large for a JPEG segment"));
            return std::nullopt;
        }
        return Segment{0xE1, kXmpIdentifier + packet};
    };
    // A second EXIF block gets only the common edits: size, location and picture removal, with
    // orientation 0, so its orientation entry goes. When its structure cannot be walked, it is
    // kept with only its JPEG streams blanked, unless location must go.
    const auto furtherExifSegment = [&](const Segment &s) -> std::optional<Segment> {
        QByteArray block = s.payload.mid(6);
        if (!VQExifBlock::edit(block, {m_size, 0, 0, 1, d.locationRemoved, {}})) {
            if (d.locationRemoved) {
                warn(QStringLiteral("a second EXIF block"), QStringLiteral("its structure is damaged, so location "
                                                                            "cannot be removed from it"));
                return std::nullopt;
            }
            block = s.payload.mid(6);
            VQPictureScanner::blankJpegStreams(block);
        }
        return Segment{0xE1, QByteArray(kExifIdentifier, 6) + block};
    };
    bool exifDone = false, xmpDone = false, iptcDone = false;
    // The encoder's ICC segments replace the source's, at the place where the source's first one
    // stood.
    const QList<Segment> iccFromEncoder = [&] {
        QList<Segment> icc;
        for (const Segment &s : produced)
            if (s.marker == 0xE2 && s.payload.startsWith(kIccIdentifier))
                icc.append(s);
        return icc;
    }();
    bool iccDone = false;

    // Source segments are walked in order, so each kept or rewritten block stays where it was.
    for (const Segment &s : source) {
        if (s.marker == 0xE0 && (s.hasIdentifier("JFIF") || s.hasIdentifier("JFXX")))
            continue; // the encoder's header; the extension holds a thumbnail
        if (s.marker == 0xE1 && s.payload.startsWith(QByteArray(kExifIdentifier, 6))) {
            if (!exifDone) {
                if (auto segment = exifSegment())
                    out.append(*segment);
            } else if (auto segment = furtherExifSegment(s)) {
                out.append(*segment); // a second block, as some programs add: the same rules
            }
            // Marked done even when no segment came out, so a block that was dropped is not added
            // again after the loop.
            exifDone = true;
            continue;
        }
        if (s.marker == 0xE1 && s.payload.startsWith(kXmpIdentifier)) {
            if (!xmpDone) {
                if (auto segment = xmpSegment())
                    out.append(*segment);
            } else {
                const QByteArray raw = s.payload.mid(kXmpIdentifier.size());
                const QByteArray packet = editedXmp(raw, false, QStringLiteral("a second XMP packet"));
                // An unchanged packet keeps its original segment bytes. An edited one too large
                // for a segment is left out.
                if (packet == raw)
                    out.append(s);
                else if (!packet.isEmpty() && packet.size() + kXmpIdentifier.size() <= VQJpegSegments::kMaxPayload)
                    out.append({0xE1, kXmpIdentifier + packet});
            }
            xmpDone = true;
            continue;
        }
        if (s.marker == 0xE1 && s.payload.startsWith(kExtendedXmpIdentifier)) {
            if (!droppedExtended)
                out.append(s);
            continue;
        }
        if (s.marker == 0xE2 && s.payload.startsWith(kIccIdentifier)) {
            // The source's later ICC segments are skipped, because the encoder's whole sequence
            // was added at the first one.
            if (!iccDone)
                out += iccFromEncoder;
            iccDone = true;
            continue;
        }
        if ((s.marker == 0xE2 && (s.hasIdentifier("MPF") || s.hasIdentifier("FPXR")))
            || (s.marker == 0xE1 && s.hasIdentifier("FLIR")))
            continue; // further pictures of the photo: other images, a screen nail, thermal data
        // GoPro telemetry is kept unless location must go and it names a GPS stream.
        if (s.marker == 0xE6 && s.hasIdentifier("GoPro") && d.locationRemoved
            && (s.payload.contains("GPS5") || s.payload.contains("GPS9") || s.payload.contains("GPSU"))) {
            warn(QStringLiteral("the GoPro telemetry (APP6)"), QStringLiteral("it holds location, which cannot be "
                                                                               "removed from it alone"));
            continue;
        }
        if (s.marker == 0xEE && s.hasIdentifier("Adobe"))
            continue; // describes the old encoding; the encoder writes its own
        if (s.marker == 0xED && s.payload.startsWith(kPhotoshopIdentifier)) {
            // Only the first Photoshop segment is carried; any later ones are dropped.
            if (iptcDone)
                continue;
            iptcDone = true;
            // When IPTC changed, the resources are rebuilt around it, and a result too large for
            // one segment is left out.
            if (d.iptcChanged) {
                const QByteArray payload = photoshopSegment(s.payload);
                if (!payload.isEmpty() && payload.size() <= VQJpegSegments::kMaxPayload)
                    out.append({0xED, payload});
                continue;
            }
            Segment kept = s;
            // With IPTC unchanged, the resources stay but thumbnails are taken out.
            if (!VQPhotoshopResources::removeThumbnails(kept.payload)) {
                // Resources that cannot be walked may hide a thumbnail anywhere.
                VQPictureScanner::blankJpegStreams(kept.payload);
            }
            out.append(kept);
            continue;
        }
        // Comments and every other application segment, as they stand but for pictures.
        Segment kept = s;
        // Any JPEG stream inside is blanked, while the segment keeps its length.
        VQPictureScanner::blankJpegStreams(kept.payload);
        out.append(kept);
    }
    // Blocks that came from a source of another format, or that callers gave.
    if (!exifDone)
        if (auto segment = exifSegment())
            out.insert(std::min<qsizetype>(out.size(), sourceHadJfif || !fromJpeg ? 1 : 0), *segment);
    // The EXIF insert above goes to index 1 when a JFIF header was to be kept and to 0 otherwise,
    // capped at the list's size. XMP goes after everything kept from the source.
    if (!xmpDone)
        if (auto segment = xmpSegment())
            out.append(*segment);
    if (!iccDone)
        out += iccFromEncoder;
    // IPTC with no Photoshop segment in the source gets a segment built from d.iptc alone.
    if (!iptcDone && !d.iptc.empty()) {
        const QByteArray payload = photoshopSegment(QByteArray());
        if (!payload.isEmpty() && payload.size() <= VQJpegSegments::kMaxPayload)
            out.append({0xED, payload});
    }
    // The rest of the encoder's segments: its tables and frame.
    for (const Segment &s : produced)
        if (!s.isMetadata() || (s.marker == 0xEE && s.hasIdentifier("Adobe")))
            out.append(s);
    return VQJpegSegments::compose(out, rest);
}

QByteArray VQMetadataCopy::intoPng(const QByteArray &encoded, const QByteArray &iccProfile, QString *error)
{
    using Chunk = VQPngChunks::Chunk;
    QList<Chunk> produced;
    // The first chunk must be IHDR, and it stays first in the output.
    if (!VQPngChunks::split(encoded, &produced) || produced.isEmpty() || produced.first().type != "IHDR") {
        if (error)
            *error = QStringLiteral("the encoded image cannot be read back");
        return QByteArray();
    }
    const auto isColour = [](const QByteArray &t) {
        return t == "iCCP" || t == "sRGB" || t == "gAMA" || t == "cHRM" || t == "sBIT" || t == "bKGD";
    };
    QList<Chunk> out{produced.first()};
    bool hasProfile = false;
    // The pixels are in the source's colour space: a PNG source's own colour chunks describe
    // them as it did. Significant bits and the background colour are stated per colour type,
    // so they come along only when the output's is the same.
    const auto colourType = [](const Chunk &ihdr) { return ihdr.data.size() >= 10 ? int(uchar(ihdr.data[9])) : -1; };
    const Chunk *sourceHeader = nullptr;
    for (const Chunk &c : d.pngChunks)
        if (c.type == "IHDR")
            sourceHeader = &c;
    if (sourceHeader) {
        // sBIT and bKGD are copied unchanged only when colour type and bit depth (IHDR bytes 9 and
        // 8) both match; otherwise they are restated or left out.
        const bool sameHeader = colourType(*sourceHeader) == colourType(produced.first())
            && sourceHeader->data.mid(8, 1) == produced.first().data.mid(8, 1);
        for (const Chunk &c : d.pngChunks) {
            if (!isColour(c.type))
                continue;
            if ((c.type == "sBIT" || c.type == "bKGD") && !sameHeader) {
                const QByteArray restated = restatedColourChunk(c, d.pngChunks, produced.first());
                if (!restated.isEmpty())
                    out.append({c.type, restated});
                continue;
            }
            out.append(c);
            hasProfile = hasProfile || c.type == "iCCP" || c.type == "sRGB";
        }
        // The physical pixel size always comes from the encoder.
        for (const Chunk &c : produced)
            if (c.type == "pHYs")
                out.append(c);
    } else {
        // A source with no PNG header takes the encoder's colour chunks.
        for (const Chunk &c : produced) {
            if (isColour(c.type) || c.type == "pHYs")
                out.append(c);
            hasProfile = hasProfile || c.type == "iCCP" || c.type == "sRGB";
        }
    }
    // A profile is embedded only when neither the source's chunks nor the encoder gave one. The
    // chunk holds the name, its ending zero, a zero for deflate, and then the deflated profile.
    if (!sourceHeader && !hasProfile && !iccProfile.isEmpty()) {
        Chunk profile{"iCCP", QByteArrayLiteral("ICC Profile\0\0")};
        // compressBound gives the largest deflated size, so a single compress2 call at level 9
        // fits, after which size holds the real length.
        uLongf size = compressBound(uLong(iccProfile.size()));
        QByteArray deflated(qsizetype(size), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(deflated.data()), &size,
                      reinterpret_cast<const Bytef *>(iccProfile.constData()), uLong(iccProfile.size()), 9)
            == Z_OK) {
            deflated.truncate(qsizetype(size));
            profile.data.append(deflated);
            // Inserted right after IHDR, ahead of the colour chunks.
            out.insert(1, profile);
        }
    }

    bool exifDone = false, xmpDone = false;
    // Source chunks are walked in order, so text chunks keep their order.
    for (const Chunk &c : d.pngChunks) {
        if (c.type == "eXIf") {
            if (!exifDone) {
                const QByteArray block = exifBlock(error);
                if (!block.isEmpty())
                    out.append({"eXIf", block});
            }
            exifDone = true;
            continue;
        }
        // tIME is kept here; it is not text, so the check below passes over it.
        if (c.type == "tIME")
            out.append(c);
        if (!VQPngChunks::isText(c))
            continue;
        VQPngChunks::Text text;
        if (!VQPngChunks::readText(c, &text)) {
            // Damaged compressed text: kept as it stands unless location must go.
            if (d.locationRemoved && (c.data.startsWith("Raw profile type") || c.data.startsWith("XML:com.adobe.xmp")))
                warn(QString::fromLatin1(c.data.left(c.data.indexOf('\0'))),
                     QStringLiteral("it cannot be read, so location cannot be removed from it"));
            else
                out.append(c);
            continue;
        }
        const QByteArray keyword = text.keyword;
        if (keyword == "XML:com.adobe.xmp") {
            if (!xmpDone) {
                text.text = xmpPacket();
                if (!text.text.isEmpty())
                    out.append(text.text == d.xmpRaw ? c : VQPngChunks::textChunk(c, text));
            }
            xmpDone = true;
            continue;
        }
        if (keyword.startsWith("Raw profile type ")) {
            // The kind is what follows the 17-character prefix, lower-cased, so "Raw profile type
            // APP1" gives app1.
            const QByteArray kind = keyword.mid(17).toLower();
            QByteArray name, bytes;
            const bool readable = VQPngChunks::readRawProfile(text.text, &name, &bytes);
            if (kind == "exif" || kind == "app1") {
                if (!readable) {
                    if (d.locationRemoved)
                        warn(QString::fromLatin1(keyword), QStringLiteral("it cannot be read, so location cannot be removed from it"));
                    else
                        out.append(c);
                    continue;
                }
                const qsizetype start = VQExifBlock::tiffStart(bytes);
                QByteArray block = start >= 0 ? bytes.mid(start) : QByteArray();
                // A raw profile holding the same block as the main EXIF becomes the main EXIF and
                // is written once; any other gets only the common edits.
                if (!exifDone && block == d.exifBlock) {
                    block = exifBlock(error);
                    exifDone = true;
                } else if (start < 0 || !VQExifBlock::edit(block, {m_size, 0, 0, 1, d.locationRemoved, {}})) {
                    if (d.locationRemoved) {
                        warn(QString::fromLatin1(keyword), QStringLiteral("its structure is damaged"));
                        continue;
                    }
                    out.append(c);
                    continue;
                }
                if (!block.isEmpty()) {
                    // Bytes before the TIFF header, such as an Exif prefix, stay in front of the
                    // edited block.
                    text.text = VQPngChunks::rawProfileText(name, bytes.left(start) + block);
                    out.append(VQPngChunks::textChunk(c, text));
                }
                continue;
            }
            if (kind == "xmp") {
                const QByteArray packet = readable ? editedXmp(bytes, false, QString::fromLatin1(keyword)) : QByteArray();
                if (!readable && !d.locationRemoved) {
                    out.append(c);
                } else if (!readable) {
                    warn(QString::fromLatin1(keyword), QStringLiteral("it cannot be read, so location cannot be removed from it"));
                } else if (packet == bytes) {
                    out.append(c);
                } else if (!packet.isEmpty()) {
                    text.text = VQPngChunks::rawProfileText(name, packet);
                    out.append(VQPngChunks::textChunk(c, text));
                }
                continue;
            }
        }
        // Titles, authors, copyrights, descriptions, comments: as they stand.
        out.append(c);
    }
    // Blocks from a source of another format.
    if (!exifDone && d.pngChunks.isEmpty() && d.sourceType != QLatin1String("public.png")) {
        const QByteArray block = exifBlock(error);
        if (!block.isEmpty())
            out.append({"eXIf", block});
    }
    // A JPEG's comments become the PNG's own.
    for (const VQJpegSegments::Segment &segment : d.jpegSegments) {
        if (segment.marker != 0xFE || segment.payload.isEmpty())
            continue;
        VQPngChunks::Text text;
        text.keyword = "Comment";
        text.text = segment.payload;
        // A trailing zero is dropped, and a comment with zeros inside is left out, since tEXt text
        // cannot hold them.
        if (text.text.endsWith('\0'))
            text.text.chop(1);
        if (!text.text.contains('\0'))
            out.append(VQPngChunks::textChunk({"tEXt", {}}, text));
    }
    // IPTC from a non-PNG source goes into a compressed raw-profile text chunk, without the
    // Photoshop identifier.
    if (!d.iptc.empty() && d.sourceType != QLatin1String("public.png")) {
        const QByteArray payload = photoshopSegment(QByteArray());
        if (!payload.isEmpty()) {
            Chunk like{"zTXt", {}};
            VQPngChunks::Text text;
            text.keyword = "Raw profile type iptc";
            text.text = VQPngChunks::rawProfileText("iptc", payload.mid(kPhotoshopIdentifier.size()));
            out.append(VQPngChunks::textChunk(like, text));
        }
    }
    if (!xmpDone && d.sourceType != QLatin1String("public.png")) {
        const QByteArray packet = xmpPacket();
        if (!packet.isEmpty()) {
            Chunk like{"iTXt", {}};
            VQPngChunks::Text text;
            text.keyword = "XML:com.adobe.xmp";
            text.text = packet;
            out.append(VQPngChunks::textChunk(like, text));
        }
    }
    // The encoder's remaining chunks, such as image data and the end chunk, follow everything
    // else, leaving out the kinds handled above.
    for (const Chunk &c : produced.mid(1))
        if (!isColour(c.type) && c.type != "pHYs" && !VQPngChunks::isText(c) && c.type != "eXIf" && c.type != "tIME")
            out.append(c);
    return VQPngChunks::compose(out);
}

QByteArray VQMetadataCopy::intoWebp(const QByteArray &encoded, const QByteArray &iccProfile, QString *error)
{
    QList<VQWebpChunks::Chunk> produced;
    if (!VQWebpChunks::split(encoded, &produced)) {
        if (error)
            *error = QStringLiteral("the encoded image cannot be read back");
        return QByteArray();
    }
    QByteArray icc = iccProfile;
    // A profile the encoder wrote takes precedence over the one given.
    for (const auto &chunk : produced)
        if (chunk.type == "ICCP")
            icc = chunk.data;
    const QByteArray exif = exifBlock(error);
    const QByteArray xmp = xmpPacket();
    if (!d.iptc.empty())
        warn(QStringLiteral("IPTC"), QStringLiteral("WebP files have no place for it"));
    const QByteArray result = VQWebpChunks::compose(produced, m_size, icc, exif, xmp);
    // An empty result is reported as output that cannot be read back.
    if (result.isEmpty() && error)
        *error = QStringLiteral("the encoded image cannot be read back");
    return result;
}

#pragma GCC diagnostic pop

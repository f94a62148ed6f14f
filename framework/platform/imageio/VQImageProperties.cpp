/*
 * Holds an image's metadata and writes it back into newly encoded files: loose values such as
 * orientation and resolution, EXIF, IPTC and XMP parsed through exiv2, the colour profile, and the
 * source's own metadata blocks. readFromData() parses a file's bytes, derives the orientation and
 * density scalars, prunes oversized data, then keeps the raw segments or chunks of JPEG, PNG and
 * WebP sources. The accessors show EXIF as the TIFF, Exif and GPS groups and IPTC as a fourth,
 * each under a brace-wrapped key. Removing a group or tag also sets the iptcChanged or
 * locationRemoved flag in the shared Data. insertMetadata() and metadataBlocks() hand this Data,
 * with outputDescription() stating the output's size, orientation and density, to VQMetadataCopy,
 * or to exiv2 for every other type.
 */
#include "imageio/VQImageProperties.h"

#include "metadata/VQExifBlock.h"
#include "imageio/VQHeifCodec.h"
#include "imageio/VQImagePropertiesData.h"
#include "metadata/VQMetadataCopy.h"
#include "metadata/VQPictureScanner.h"
#include "metadata/VQWebpChunks.h"

#include <QDebug>
#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <mutex>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

// Loose scalar keys live in d->scalars; the brace-wrapped keys below name the four groups that
// groupForKey() tells apart from them.
const QString kVQImagePropertyPixelWidth = QStringLiteral("PixelWidth");
const QString kVQImagePropertyPixelHeight = QStringLiteral("PixelHeight");
const QString kVQImagePropertyOrientation = QStringLiteral("Orientation");
const QString kVQImagePropertyDPIWidth = QStringLiteral("DPIWidth");
const QString kVQImagePropertyDPIHeight = QStringLiteral("DPIHeight");
// groupForKey() compares against these four strings, so a scalar can never be stored under a
// group's name: setValue() refuses them.
const QString kVQImagePropertyTIFFDictionary = QStringLiteral("{TIFF}");
const QString kVQImagePropertyExifDictionary = QStringLiteral("{Exif}");
const QString kVQImagePropertyGPSDictionary = QStringLiteral("{GPS}");
const QString kVQImagePropertyIPTCDictionary = QStringLiteral("{IPTC}");
// Same text as kVQImagePropertyOrientation; this one names the tag inside the {TIFF} group, the
// other the top-level scalar.
const QString kVQImagePropertyTIFFOrientation = QStringLiteral("Orientation");
const QString kVQImagePropertyTIFFXResolution = QStringLiteral("XResolution");
const QString kVQImagePropertyTIFFYResolution = QStringLiteral("YResolution");

namespace {

using namespace VQMetadataDetail;

// Only these four formats are handed to exiv2 in readFromData(); for every other type it returns
// none and exiv2 is never asked to parse the bytes.
int exiv2TypeFor(const QString &typeIdentifier)
{
    if (typeIdentifier == QLatin1String("public.jpeg"))
        return Exiv2::ImageType::jpeg;
    if (typeIdentifier == QLatin1String("public.png"))
        return Exiv2::ImageType::png;
    if (typeIdentifier == QLatin1String("public.tiff"))
        return Exiv2::ImageType::tiff;
    if (typeIdentifier == QLatin1String("org.webmproject.webp"))
        return Exiv2::ImageType::webp;
    return Exiv2::ImageType::none;
}

// None stands for keys that are not groups and for EXIF data outside the three EXIF groups, such
// as maker notes and thumbnail tags.
enum class Group { None, TIFF, Exif, GPS, IPTC };

Group groupForKey(const QString &key)
{
    if (key == kVQImagePropertyTIFFDictionary)
        return Group::TIFF;
    if (key == kVQImagePropertyExifDictionary)
        return Group::Exif;
    if (key == kVQImagePropertyGPSDictionary)
        return Group::GPS;
    if (key == kVQImagePropertyIPTCDictionary)
        return Group::IPTC;
    return Group::None;
}

// Maps exiv2's IFD group names onto our groups: "Image" is IFD0 (TIFF), "Photo" and "Iop" both
// show as Exif, "GPSInfo" as GPS; anything else is None and hidden from the group accessors.
Group groupOf(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    if (group == "Image")
        return Group::TIFF;
    if (group == "Photo" || group == "Iop")
        return Group::Exif;
    if (group == "GPSInfo")
        return Group::GPS;
    return Group::None;
}

// Offsets to other directories: exiv2 writes them itself, they are not tags of a group.
bool isPointerTag(const Exiv2::Exifdatum &datum)
{
    const std::string key = datum.key();
    return key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag" || key == "Exif.Photo.InteroperabilityTag";
}

// GPS tags are shown without their prefix, so exiv2's "GPSLatitude" becomes "Latitude" in
// groupKeys().
QString tagName(const Exiv2::Exifdatum &datum, Group group)
{
    QString name = QString::fromStdString(datum.tagName());
    if (group == Group::GPS && name.startsWith(QLatin1String("GPS")))
        name.remove(0, 3);
    return name;
}

// Accepts both spellings for GPS, so "Latitude" and "GPSLatitude" each find the same datum; other
// groups need exiv2's exact tag name.
bool tagMatches(const Exiv2::Exifdatum &datum, Group group, const QString &tag)
{
    const QString exivName = QString::fromStdString(datum.tagName());
    return exivName == tag || (group == Group::GPS && exivName == QLatin1String("GPS") + tag);
}

// Works for EXIF, IPTC and XMP data alike, since all three expose typeId(), size() and toString().
template <typename Datum>
QString textOf(const Datum &datum)
{
    try {
        const Exiv2::TypeId type = datum.typeId();
        // Long binary values are summarised instead of dumped: a 300-byte undefined value reads
        // "(300 bytes)"; 64 bytes or fewer are still converted in full.
        if ((type == Exiv2::undefined || type == Exiv2::unsignedByte) && datum.size() > 64)
            return QStringLiteral("(%1 bytes)").arg(datum.size());
        return QString::fromStdString(datum.toString());
    } catch (...) {
        return QString();
    }
}

// Resolutions read from files come as rationals or from pixels per metre; 72 dpi stored as
// 2835 pixels per metre reads as 72, not 72.009.
// Resolutions beyond any scanner's are damage: such a value counts as absent.
constexpr double kMaxResolution = 1'000'000;

// Values outside (0, 1,000,000] return 0, which callers read as no resolution; NaN fails the
// comparison and also gives 0. Within 0.05 of a whole number the value is rounded: 3780 px/m ×
// 0.0254 = 96.012 gives 96, while 299.72 stays as it is.
double tidyResolution(double dpi)
{
    if (!(dpi > 0 && dpi <= kMaxResolution))
        return 0;
    const double whole = std::round(dpi);
    return std::abs(dpi - whole) < 0.05 ? whole : dpi;
}

// JFIF density of a JPEG (the APP0 segment right after the start of image).
bool jfifDensity(const QByteArray &data, double *x, double *y)
{
    // 18 bytes reach the end of the Y density (offsets 16 and 17) read below.
    if (data.size() < 18)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    // Requires SOI at bytes 0–1, an APP0 marker at 2–3, and the identifier with its terminating
    // zero after the 2-byte length at 4–5; a JFIF segment later in the file is not looked for.
    if (b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF || b[3] != 0xE0 || std::memcmp(b + 6, "JFIF", 5) != 0)
        return false;
    // Unit 1 is dots per inch and 2 dots per centimetre; unit 0 (aspect ratio only) and anything
    // else give no density. Example: unit 2 with 118 gives 118 × 2.54 = 299.72 dpi.
    const int unit = b[13];
    const double dx = qFromBigEndian<quint16>(b + 14);
    const double dy = qFromBigEndian<quint16>(b + 16);
    if ((unit != 1 && unit != 2) || dx <= 0 || dy <= 0)
        return false;
    const double factor = unit == 2 ? 2.54 : 1.0;
    *x = tidyResolution(dx * factor);
    *y = tidyResolution(dy * factor);
    return true;
}

// pHYs chunk of a PNG, when it is in metres.
bool pngDensity(const QByteArray &data, double *x, double *y)
{
    const auto *b = reinterpret_cast<const uchar *>(data.constData());
    // Chunks start after the 8-byte signature; each is a 4-byte length, 4-byte type, its data and
    // a 4-byte CRC, hence the 12 added to the length below.
    qsizetype pos = 8;
    while (pos + 12 <= data.size()) {
        const quint32 length = qFromBigEndian<quint32>(b + pos);
        const QByteArray type = data.mid(pos + 4, 4);
        // pHYs is only looked for before the image data; reaching IDAT or IEND ends the search
        // with no density.
        if (type == "IDAT" || type == "IEND")
            return false;
        // The 9 bytes of pHYs are X and Y pixels per unit (4 bytes each) and a unit byte at offset
        // 16, where 1 means metres; unit 0 (aspect only) is rejected.
        if (type == "pHYs" && length == 9 && pos + 8 + 9 <= data.size()) {
            const double px = qFromBigEndian<quint32>(b + pos + 8);
            const double py = qFromBigEndian<quint32>(b + pos + 12);
            if (b[pos + 16] != 1 || px <= 0 || py <= 0)
                return false;
            *x = tidyResolution(px * 0.0254);
            *y = tidyResolution(py * 0.0254);
            return true;
        }
        // A length larger than the whole file ends the walk before pos is advanced past the data.
        if (qsizetype(length) > data.size())
            return false;
        pos += 12 + qsizetype(length);
    }
    return false;
}

void eraseExif(Exiv2::ExifData &exif, const char *key)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end())
        exif.erase(it);
}

// erase() returns the next element, so the iterator is only advanced when nothing was removed.
void eraseXmpWhere(Exiv2::XmpData &xmp, const std::function<bool(const std::string &)> &predicate)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (predicate(it->key()))
            it = xmp.erase(it);
        else
            ++it;
    }
}

// Metadata blocks larger than these are not kept, and so never copied into an output: a
// photo's own blocks are far smaller, and a block of many megabytes is a file built to make
// every copy of it expensive. See docs/limits.md.
constexpr long kMaxExifBytes = 4L << 20;  // all EXIF values together
// Used when the EXIF total exceeds kMaxExifBytes: values above 64 KiB (65,536 bytes) are dropped
// first, and the whole is cleared only if still over 4 MiB.
constexpr long kMaxExifValueBytes = 64L << 10; // one EXIF value, when the whole is too large
constexpr long kMaxXmpBytes = 4L << 20;   // the XMP packet
constexpr long kMaxIptcBytes = 1L << 20;  // all IPTC datasets together
constexpr qsizetype kMaxIccBytes = qsizetype(4) << 20; // the colour profile

// Sums datum.size() over any exiv2 container; used for the EXIF and IPTC limits in readFromData().
template <typename Container>
long totalSize(const Container &data)
{
    long total = 0;
    for (const auto &datum : data)
        total += long(datum.size());
    return total;
}

// Anything outside the three EXIF groups counts as maker-note data except thumbnail tags, so
// vendor sub-groups decoded from a maker note are dropped with it in insertMetadata()'s second
// attempt.
bool isMakerNote(const Exiv2::Exifdatum &datum)
{
    return datum.key() == "Exif.Photo.MakerNote"
        || (groupOf(datum) == Group::None && datum.groupName() != "Thumbnail");
}

// Metadata segments and chunks of a file together larger than this are not carried over.
constexpr qsizetype kMaxCarriedBytes = qsizetype(16) << 20;

// The source's blocks as they stand (see Data).
void readBlocks(VQImageProperties::Data &p, const QByteArray &data, const QString &type)
{
    // Recorded for every type, including those with no blocks read here.
    p.sourceType = type;
    qsizetype carried = 0;
    if (type == QLatin1String("public.jpeg")) {
        QList<VQJpegSegments::Segment> segments;
        QByteArray rest;
        VQJpegSegments::split(data, &segments, &rest);
        for (const auto &segment : segments) {
            // Only metadata segments are kept and counted against kMaxCarriedBytes; the segment
            // that crosses 16 MiB is not kept, nor is any after it.
            if (!segment.isMetadata())
                continue;
            carried += segment.payload.size();
            if (carried > kMaxCarriedBytes) {
                qWarning("VQImageProperties: the metadata segments are over the limit of %lld bytes; the rest "
                         "are not copied", qlonglong(kMaxCarriedBytes));
                break;
            }
            p.jpegSegments.append(segment);
            // The block is taken only when the TIFF header starts right after the 6-byte
            // identifier; the first such APP1 wins and later ones are kept as segments only.
            if (segment.marker == 0xE1 && segment.payload.startsWith(QByteArrayLiteral("Exif\0\0"))
                && p.exifBlock.isEmpty() && VQExifBlock::tiffStart(segment.payload) == 6)
                p.exifBlock = segment.payload.mid(6);
            // The identifier is 29 bytes including its terminating zero, so the length is given
            // explicitly; XMP is what follows it, first packet only.
            static const QByteArray xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
            if (segment.marker == 0xE1 && segment.payload.startsWith(xmpId) && p.xmpRaw.isEmpty())
                p.xmpRaw = segment.payload.mid(xmpId.size());
        }
        // After the image: the other pictures of a multi-picture file, padding, or data some
        // programs keep there (catalogue records, a phone's own blocks). Only the last is
        // worth a word when it is not carried over.
        const QList<VQPictureScanner::Range> streams = VQPictureScanner::findJpegStreams(data);
        // A trailer is only looked at when the first JPEG stream starts at byte 0; it is
        // everything after that stream's end.
        if (!streams.isEmpty() && streams.first().start == 0) {
            QByteArray trailer = data.mid(streams.first().end);
            // The trailer's ending or contents name the program it comes from; trailerName stays
            // as it was when none of these match.
            if (trailer.endsWith(QByteArrayLiteral("\xA1\xB2\xC3\xD4")))
                p.trailerName = QStringLiteral("FotoStation");
            else if (trailer.endsWith("SEFT"))
                p.trailerName = QStringLiteral("Samsung");
            else if (trailer.contains("cbipcbbl"))
                p.trailerName = QStringLiteral("Photo Mechanic");
            // After blankJpegStreams() has processed the trailer, trailerBytes counts its bytes
            // other than 0x00 and 0xFF, so zero or 0xFF padding alone gives 0.
            VQPictureScanner::blankJpegStreams(trailer);
            p.trailerBytes = std::count_if(trailer.cbegin(), trailer.cend(),
                                           [](char c) { return c != 0 && c != char(0xFF); });
        }
    } else if (type == QLatin1String("public.png")) {
        QList<VQPngChunks::Chunk> chunks;
        VQPngChunks::split(data, &chunks);
        for (const auto &chunk : chunks) {
            // Colour chunks are kept alongside text, eXIf and tIME; any other ancillary chunk is
            // neither kept nor counted.
            const bool colour = chunk.type == "IHDR" || chunk.type == "iCCP" || chunk.type == "sRGB"
                || chunk.type == "gAMA" || chunk.type == "cHRM" || chunk.type == "sBIT" || chunk.type == "bKGD"
                || chunk.type == "PLTE"; // for the background colour of an indexed picture
            if (!(VQPngChunks::isText(chunk) || chunk.type == "eXIf" || chunk.type == "tIME" || colour))
                continue;
            carried += chunk.data.size();
            // As for JPEG, the chunk crossing 16 MiB and every later kept chunk are left out.
            if (carried > kMaxCarriedBytes) {
                qWarning("VQImageProperties: the text chunks are over the limit of %lld bytes; the rest are not "
                         "copied", qlonglong(kMaxCarriedBytes));
                break;
            }
            p.pngChunks.append(chunk);
            // Unlike JPEG, the TIFF header may start anywhere that tiffStart() finds it; the block
            // is cut from there.
            if (chunk.type == "eXIf" && p.exifBlock.isEmpty()) {
                const qsizetype start = VQExifBlock::tiffStart(chunk.data);
                if (start >= 0)
                    p.exifBlock = chunk.data.mid(start);
            }
            VQPngChunks::Text text;
            if (!VQPngChunks::isText(chunk) || !VQPngChunks::readText(chunk, &text))
                continue;
            // Only a text chunk with exactly this keyword gives the XMP packet; the first one
            // wins.
            if (text.keyword == "XML:com.adobe.xmp" && p.xmpRaw.isEmpty())
                p.xmpRaw = text.text;
        }
        // Without an eXIf chunk, EXIF comes from the raw profile text (as exiv2 reads it).
        if (p.exifBlock.isEmpty()) {
            for (const auto &chunk : p.pngChunks) {
                VQPngChunks::Text text;
                if (!VQPngChunks::isText(chunk) || !VQPngChunks::readText(chunk, &text))
                    continue;
                // The keyword comparison ignores case; the first raw profile whose decoded bytes
                // contain a TIFF header supplies the block.
                const QByteArray keyword = text.keyword.toLower();
                if (keyword != "raw profile type exif" && keyword != "raw profile type app1")
                    continue;
                QByteArray name, bytes;
                if (!VQPngChunks::readRawProfile(text.text, &name, &bytes))
                    continue;
                const qsizetype start = VQExifBlock::tiffStart(bytes);
                if (start >= 0) {
                    p.exifBlock = bytes.mid(start);
                    break;
                }
            }
        }
    } else if (type == QLatin1String("org.webmproject.webp")) {
        // WebP chunks are not stored and not counted against kMaxCarriedBytes; only the first EXIF
        // and first "XMP " chunks are taken.
        QList<VQWebpChunks::Chunk> chunks;
        VQWebpChunks::split(data, &chunks);
        for (const auto &chunk : chunks) {
            if (chunk.type == "EXIF" && p.exifBlock.isEmpty()) {
                const qsizetype start = VQExifBlock::tiffStart(chunk.data);
                if (start >= 0)
                    p.exifBlock = chunk.data.mid(start);
            }
            if (chunk.type == "XMP " && p.xmpRaw.isEmpty())
                p.xmpRaw = chunk.data;
        }
    }
    // HEIF's items were taken where the container was read (readFromData()).
    if (p.exifBlock.size() > kMaxExifBytes)
        p.exifBlock.clear(); // the parsed tags, within their limits, are written instead
    // Same 4 MiB limit as the parsed XMP; the raw packet is dropped alone, the parsed data are
    // left as they are.
    if (p.xmpRaw.size() > kMaxXmpBytes)
        p.xmpRaw.clear();
    // The packet is decoded into a throwaway container only to set xmpUnreadable; a nonzero result
    // or any exception marks it unreadable.
    if (!p.xmpRaw.isEmpty()) {
        try {
            Exiv2::XmpData probe;
            p.xmpUnreadable = Exiv2::XmpParser::decode(probe, p.xmpRaw.toStdString()) != 0;
        } catch (...) {
            p.xmpUnreadable = true;
        }
    }
}

// What the output's pixels are, as these properties state them: the metadata written with
// them is made to agree.
VQSourceMetadata::Output outputDescription(const VQImageProperties::Data &d, QSize outputSize)
{
    // Orientation is 0 when absent or not convertible to an int; an absent DPI reads as 0 because
    // an invalid QVariant converts to 0.0.
    VQSourceMetadata::Output output;
    output.size = outputSize;
    bool ok = false;
    const int orientation = d.scalars.value(kVQImagePropertyOrientation).toInt(&ok);
    output.orientation = ok ? orientation : 0;
    output.dpiX = d.scalars.value(kVQImagePropertyDPIWidth).toDouble();
    output.dpiY = d.scalars.value(kVQImagePropertyDPIHeight).toDouble();
    return output;
}

} // namespace

// Each instance starts with an empty Data: no scalars, no EXIF, IPTC or XMP, no profile.
VQImageProperties::VQImageProperties()
    : d(new Data)
{
}

VQImageProperties::VQImageProperties(const VQImageProperties &other) = default;
VQImageProperties &VQImageProperties::operator=(const VQImageProperties &other) = default;
VQImageProperties::~VQImageProperties() = default;

QStringList VQImageProperties::keys() const
{
    // Scalar keys come first, then each group name in TIFF, Exif, GPS, IPTC order, and only a
    // group with at least one tag is listed.
    QStringList result = d->scalars.keys();
    for (const QString &group : {kVQImagePropertyTIFFDictionary, kVQImagePropertyExifDictionary,
                                 kVQImagePropertyGPSDictionary, kVQImagePropertyIPTCDictionary}) {
        if (!groupKeys(group).isEmpty())
            result.append(group);
    }
    return result;
}

bool VQImageProperties::contains(const QString &key) const
{
    // A group key counts as present only when the group has a tag, so {GPS} is absent once its
    // tags are removed.
    if (groupForKey(key) != Group::None)
        return !groupKeys(key).isEmpty();
    return d->scalars.contains(key);
}

bool VQImageProperties::isEmpty() const
{
    // XMP and the colour profile count too, though neither has a key in keys(); EXIF data outside
    // the three groups does not.
    return keys().isEmpty() && d->xmp.empty() && d->icc.isEmpty();
}

QVariant VQImageProperties::value(const QString &key) const
{
    // A group key returns a QVariantMap of tag name to text, e.g. {"Latitude": "…"} for {GPS}; an
    // empty group returns an invalid QVariant, the same as a missing scalar.
    if (groupForKey(key) == Group::None)
        return d->scalars.value(key);
    const QStringList tags = groupKeys(key);
    if (tags.isEmpty())
        return QVariant();
    QVariantMap map;
    for (const QString &tag : tags)
        map.insert(tag, groupValue(key, tag));
    return map;
}

void VQImageProperties::setValue(const QString &key, const QVariant &value)
{
    // Groups are read-only through setValue(); they change only through remove() and
    // removeFromGroup().
    if (groupForKey(key) != Group::None) {
        qWarning() << "VQImageProperties: cannot set the group" << key;
        return;
    }
    // Setting an invalid QVariant deletes the scalar instead of storing it.
    if (!value.isValid())
        d->scalars.remove(key);
    else
        d->scalars.insert(key, value);
}

void VQImageProperties::remove(const QString &key)
{
    const Group group = groupForKey(key);
    if (group == Group::None) {
        d->scalars.remove(key);
        return;
    }
    // IPTC is cleared whole and iptcChanged records that the edit was made.
    if (group == Group::IPTC) {
        d->iptc.clear();
        d->iptcChanged = true;
        return;
    }
    Exiv2::ExifData &exif = d->exif;
    // Pointer tags are kept here, so removing {TIFF} leaves the ExifTag and GPSTag offsets in IFD0
    // and removing {Exif} leaves InteroperabilityTag.
    for (auto it = exif.begin(); it != exif.end();) {
        if (groupOf(*it) == group && !isPointerTag(*it))
            it = exif.erase(it);
        else
            ++it;
    }
    if (group == Group::GPS) {
        // The GPS offset in IFD0 is only removed with the GPS group itself, since it points at
        // that directory.
        eraseExif(exif, "Exif.Image.GPSTag");
        // Location also lives in the XMP: the copy of the EXIF fields, the coordinates of the
        // places shown and where the photo was taken, and the fields of other vocabularies.
        eraseXmpWhere(d->xmp, isLocationKey);
        // Set even when there was nothing to erase.
        d->locationRemoved = true;
    }
}

QStringList VQImageProperties::groupKeys(const QString &groupKey) const
{
    const Group group = groupForKey(groupKey);
    QStringList result;
    if (group == Group::IPTC) {
        // Repeated IPTC datasets (several keywords, say) give one name; order follows the first
        // occurrence.
        for (const auto &datum : d->iptc) {
            const QString name = QString::fromStdString(datum.tagName());
            if (!result.contains(name))
                result.append(name);
        }
    } else if (group != Group::None) {
        for (const auto &datum : d->exif) {
            if (groupOf(datum) == group && !isPointerTag(datum)) {
                // GPS names lose their prefix (tagName()), and duplicates are collapsed the same
                // way as for IPTC.
                const QString name = tagName(datum, group);
                if (!result.contains(name))
                    result.append(name);
            }
        }
    }
    return result;
}

bool VQImageProperties::groupContains(const QString &group, const QString &tag) const
{
    const Group g = groupForKey(group);
    if (g == Group::IPTC) {
        for (const auto &datum : d->iptc)
            if (QString::fromStdString(datum.tagName()) == tag)
                return true;
        return false;
    }
    // With a non-group key nothing matches and the result is false.
    for (const auto &datum : d->exif)
        if (g != Group::None && groupOf(datum) == g && !isPointerTag(datum) && tagMatches(datum, g, tag))
            return true;
    return false;
}

QString VQImageProperties::groupValue(const QString &group, const QString &tag) const
{
    const Group g = groupForKey(group);
    if (g == Group::IPTC) {
        // Every matching IPTC dataset contributes: two Keywords "a" and "b" give "a, b".
        QStringList values;
        for (const auto &datum : d->iptc)
            if (QString::fromStdString(datum.tagName()) == tag)
                values.append(textOf(datum));
        return values.join(QLatin1String(", "));
    }
    // For EXIF only the first matching datum is returned.
    for (const auto &datum : d->exif)
        if (g != Group::None && groupOf(datum) == g && !isPointerTag(datum) && tagMatches(datum, g, tag))
            return textOf(datum);
    return QString();
}

void VQImageProperties::removeFromGroup(const QString &group, const QString &tag)
{
    const Group g = groupForKey(group);
    if (g == Group::IPTC) {
        // iptcChanged is set only when at least one dataset was erased.
        for (auto it = d->iptc.begin(); it != d->iptc.end();) {
            if (QString::fromStdString(it->tagName()) == tag) {
                it = d->iptc.erase(it);
                d->iptcChanged = true;
            } else {
                ++it;
            }
        }
        return;
    }
    if (g == Group::None)
        return;
    QString exivName;
    // All matching EXIF data are erased; exivName keeps exiv2's own spelling (with the GPS prefix)
    // for the XMP key below.
    for (auto it = d->exif.begin(); it != d->exif.end();) {
        if (groupOf(*it) == g && !isPointerTag(*it) && tagMatches(*it, g, tag)) {
            exivName = QString::fromStdString(it->tagName());
            it = d->exif.erase(it);
        } else {
            ++it;
        }
    }
    // Removing "Latitude" from {GPS} also erases Xmp.exif.GPSLatitude, the XMP copy of that field;
    // nothing in XMP changes when no EXIF tag matched.
    if (g == Group::GPS && !exivName.isEmpty()) {
        const std::string xmpKey = "Xmp.exif." + exivName.toStdString();
        eraseXmpWhere(d->xmp, [&xmpKey](const std::string &k) { return k == xmpKey; });
    }
}

QByteArray VQImageProperties::iccProfile() const
{
    return d->icc;
}

QByteArray VQImageProperties::xmpPacket() const
{
    // No XMP gives an empty array without calling into exiv2.
    if (d->xmp.empty())
        return QByteArray();
    ensureExiv2();
    try {
        std::string packet;
        // Compact format; a nonzero result or an exception both give an empty packet, never a
        // partial one.
        if (Exiv2::XmpParser::encode(packet, d->xmp, Exiv2::XmpParser::useCompactFormat) != 0)
            return QByteArray();
        return QByteArray::fromStdString(packet);
    } catch (...) {
        return QByteArray();
    }
}

QStringList VQImageProperties::metadataKeys() const
{
    // Keys are exiv2's full dotted keys such as "Exif.Image.Orientation", EXIF then IPTC then XMP;
    // repeated IPTC datasets appear once after removeDuplicates().
    QStringList result;
    for (const auto &datum : d->exif)
        result.append(QString::fromStdString(datum.key()));
    for (const auto &datum : d->iptc)
        result.append(QString::fromStdString(datum.key()));
    for (const auto &datum : d->xmp)
        result.append(QString::fromStdString(datum.key()));
    result.removeDuplicates();
    return result;
}

QString VQImageProperties::metadataValue(const QString &key) const
{
    const std::string k = key.toStdString();
    // Searched in EXIF, IPTC, XMP order; the first datum with the key wins, so a repeated IPTC
    // dataset gives only its first value here.
    for (const auto &datum : d->exif)
        if (datum.key() == k)
            return textOf(datum);
    for (const auto &datum : d->iptc)
        if (datum.key() == k)
            return textOf(datum);
    for (const auto &datum : d->xmp)
        if (datum.key() == k)
            return textOf(datum);
    return QString();
}

VQImageProperties VQImageProperties::readFromData(const QByteArray &data, const QString &typeIdentifier)
{
    ensureExiv2();
    VQImageProperties properties;
    Data &p = *properties.d;
    // These three container types bypass exiv2's file parsers; their EXIF and XMP come out of the
    // codec's inspection instead.
    const bool heif = typeIdentifier == QLatin1String("public.heic") || typeIdentifier == QLatin1String("public.heif")
        || typeIdentifier == QLatin1String("public.avif");
    if (heif) {
        // The container keeps EXIF and XMP as items of their own; they are parsed as blocks.
        VQHeifCodec::Info info;
        QString reason;
        // When inspection fails nothing is read from the container, and only the orientation and
        // resolution steps below run, on empty data.
        if (VQHeifCodec::inspect(data, &info, &reason)) {
            try {
                // A decode that throws leaves partial data, so it is cleared; the same holds for
                // XMP, which is also cleared on a nonzero result.
                if (!info.exif.isEmpty())
                    Exiv2::ExifParser::decode(p.exif, reinterpret_cast<const Exiv2::byte *>(info.exif.constData()),
                                              uint32_t(info.exif.size()));
            } catch (...) {
                p.exif.clear();
            }
            try {
                if (!info.xmp.isEmpty() && Exiv2::XmpParser::decode(p.xmp, info.xmp.toStdString()) != 0)
                    p.xmp.clear();
            } catch (...) {
                p.xmp.clear();
            }
            p.icc = info.icc;
            // The items as they stand, for the writer.
            if (const qsizetype start = VQExifBlock::tiffStart(info.exif); start >= 0)
                p.exifBlock = info.exif.mid(start);
            p.xmpRaw = info.xmp;
        }
    } else try {
        // exiv2 is asked only about the formats we read; left to guess, it may take the bytes
        // for a format of its own (a video, a raw file) with parsers of their own.
        const auto *bytes = reinterpret_cast<const Exiv2::byte *>(data.constData());
        // The factory must detect the same format the caller named, otherwise the null AutoPtr
        // skips reading and only the format's own density below can apply.
        const int expected = exiv2TypeFor(typeIdentifier);
        auto image = expected != Exiv2::ImageType::none
                && Exiv2::ImageFactory::getType(bytes, long(data.size())) == expected
            ? Exiv2::ImageFactory::open(bytes, long(data.size()))
            : Exiv2::Image::AutoPtr();
        if (image.get()) {
            // readMetadata() can throw on damaged input; the catches below then leave whatever had
            // not yet been copied empty.
            image->readMetadata();
            p.exif = image->exifData();
            p.iptc = image->iptcData();
            p.xmp = image->xmpData();
            if (image->iccProfileDefined()) {
                const Exiv2::DataBuf *icc = image->iccProfile();
                // A profile over 4 MiB is dropped with a warning; the rest of the metadata is
                // still kept.
                if (icc->size_ > kMaxIccBytes)
                    qWarning("VQImageProperties: the colour profile (%ld bytes) is over the limit of %lld "
                             "bytes and is not copied", long(icc->size_), qlonglong(kMaxIccBytes));
                else
                    p.icc = QByteArray(reinterpret_cast<const char *>(icc->pData_), int(icc->size_));
            }
            // This checks the raw packet's size; the parsed XMP is checked again by its summed
            // values further down.
            if (const long xmpBytes = long(image->xmpPacket().size()); xmpBytes > kMaxXmpBytes) {
                qWarning("VQImageProperties: the XMP packet (%ld bytes) is over the limit of %ld bytes and is "
                         "not copied", xmpBytes, kMaxXmpBytes);
                p.xmp.clear();
            }
        }
    } catch (const std::exception &error) {
        qDebug() << "VQImageProperties: no metadata read:" << error.what();
    } catch (...) {
        qDebug() << "VQImageProperties: no metadata read";
    }

    // Orientation: the EXIF tag, else the XMP copy of it.
    try {
        // count() > 0 guards against an empty tag; an empty or absent tag falls back to the XMP
        // copy of the orientation.
        auto it = p.exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        bool found = it != p.exif.end() && it->count() > 0;
        long orientation = found ? it->toLong(0) : 0;
        if (!found) {
            auto x = p.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
            if (x != p.xmp.end()) {
                found = true;
                orientation = x->toLong(0);
            }
        }
        // Negative values are clamped to 0 before the unsigned conversion; the scalar is set
        // whenever either source had the tag, even with a value outside 1–8.
        if (found)
            p.scalars.insert(kVQImagePropertyOrientation, uint(std::max(0L, orientation)));
    } catch (...) {
    }

    // Resolution: EXIF (in inches, or centimetres with unit 3), else the file format's own.
    double dpiX = 0, dpiY = 0;
    try {
        auto xr = p.exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
        auto yr = p.exif.findKey(Exiv2::ExifKey("Exif.Image.YResolution"));
        auto unitIt = p.exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        // A missing unit defaults to 2 (inches); unit 3 is centimetres, so 118/1 gives 118 × 2.54
        // = 299.72 dpi; unit 1 or any other gives factor 0, so tidyResolution() returns 0 and the
        // fallback below applies.
        const long unit = unitIt != p.exif.end() && unitIt->count() > 0 ? unitIt->toLong(0) : 2;
        const double factor = unit == 2 ? 1.0 : unit == 3 ? 2.54 : 0.0;
        if (xr != p.exif.end())
            dpiX = tidyResolution(rationalValue(*xr) * factor);
        if (yr != p.exif.end())
            dpiY = tidyResolution(rationalValue(*yr) * factor);
        // A single valid axis is copied to the other, so an XResolution of 300 alone gives 300 ×
        // 300.
        if (dpiX <= 0)
            dpiX = dpiY;
        if (dpiY <= 0)
            dpiY = dpiX;
    } catch (...) {
        dpiX = dpiY = 0;
    }
    // Both axes are reset before the fallback, and jfifDensity() or pngDensity() write them only
    // on success; other types end with no density.
    if (dpiX <= 0 || dpiY <= 0) {
        dpiX = dpiY = 0;
        if (typeIdentifier == QLatin1String("public.jpeg"))
            jfifDensity(data, &dpiX, &dpiY);
        else if (typeIdentifier == QLatin1String("public.png"))
            pngDensity(data, &dpiX, &dpiY);
    }
    // The DPI scalars are stored only as a pair, never one without the other.
    if (dpiX > 0 && dpiY > 0) {
        p.scalars.insert(kVQImagePropertyDPIWidth, dpiX);
        p.scalars.insert(kVQImagePropertyDPIHeight, dpiY);
    }

    // Oversized blocks go now, after orientation and resolution were taken from them.
    if (const long exifBytes = totalSize(p.exif); exifBytes > kMaxExifBytes) {
        for (auto it = p.exif.begin(); it != p.exif.end();) {
            if (long(it->size()) > kMaxExifValueBytes)
                it = p.exif.erase(it);
            else
                ++it;
        }
        if (totalSize(p.exif) > kMaxExifBytes)
            p.exif.clear();
        qWarning("VQImageProperties: the EXIF data (%ld bytes) is over the limit of %ld bytes; %s", exifBytes,
                 kMaxExifBytes, p.exif.empty() ? "it is not copied" : "its largest values are not copied");
    }
    // IPTC over 1 MiB is dropped whole; there is no per-value pruning as for EXIF.
    if (const long iptcBytes = totalSize(p.iptc); iptcBytes > kMaxIptcBytes) {
        qWarning("VQImageProperties: the IPTC data (%ld bytes) is over the limit of %ld bytes and is not copied",
                 iptcBytes, kMaxIptcBytes);
        p.iptc.clear();
    }
    // xmpBytes is scoped to this if; it sums the parsed values, not the packet size checked
    // earlier.
    if (long xmpBytes = 0; !p.xmp.empty()) {
        for (const auto &datum : p.xmp)
            xmpBytes += long(datum.size());
        if (xmpBytes > kMaxXmpBytes) {
            qWarning("VQImageProperties: the XMP data (%ld bytes) is over the limit of %ld bytes and is not copied",
                     xmpBytes, kMaxXmpBytes);
            p.xmp.clear();
        }
    }
    // Runs after pruning, so the raw blocks are read and limited by their own rules, separately
    // from the parsed data above.
    readBlocks(p, data, typeIdentifier);
    // Records the group and tag number of each EXIF datum that survived pruning, as it stood when
    // read.
    for (const auto &datum : p.exif)
        p.exifTagsRead.insert({datum.groupName(), datum.tag()});
    return properties;
}

QByteArray VQImageProperties::insertMetadata(const QByteArray &encoded, const QString &typeIdentifier,
                                             QSize outputSize, const QByteArray &iccProfile, QString *error,
                                             QStringList *warnings) const
{
    ensureExiv2();
    // The copier is built from this object's Data plus the output's size, orientation and density,
    // so the metadata written agrees with the new pixels.
    VQMetadataCopy copy(*d, outputDescription(*d, outputSize));
    if (typeIdentifier == QLatin1String("public.jpeg") || typeIdentifier == QLatin1String("public.png")
        || typeIdentifier == QLatin1String("org.webmproject.webp")) {
        // JPEG takes no profile argument here; PNG and WebP get iccProfile to place themselves.
        const QByteArray result = typeIdentifier == QLatin1String("public.jpeg") ? copy.intoJpeg(encoded, error)
            : typeIdentifier == QLatin1String("public.png")                      ? copy.intoPng(encoded, iccProfile, error)
                                                                                 : copy.intoWebp(encoded, iccProfile, error);
        // Copier warnings are appended to what the caller already holds, never replacing it.
        if (warnings)
            *warnings += copy.warnings();
        return result;
    }

    // TIFF: through exiv2, which writes the file's directories.
    Exiv2::ExifData exif;
    // Every type other than JPEG, PNG and WebP takes this exiv2 path; if prepareExif() fails
    // nothing is written and an empty array is returned.
    if (!prepareExif(*d, outputDescription(*d, outputSize), exif, error))
        return QByteArray();
    const QByteArray xmpPacket = copy.xmpPacket();
    if (warnings)
        *warnings += copy.warnings();

    // Maker notes are the one block exiv2 may fail to rewrite (size limits of the segment);
    // the second attempt goes without them rather than without any metadata.
    QString reason;
    // Attempt 0 writes everything; attempt 1 runs only after attempt 0 threw, having erased
    // maker-note data, and stops at once when there was none to erase.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            bool dropped = false;
            for (auto it = exif.begin(); it != exif.end();) {
                if (isMakerNote(*it)) {
                    it = exif.erase(it);
                    dropped = true;
                } else {
                    ++it;
                }
            }
            if (!dropped)
                break;
            // The warning is added before the retry, so it stays even if the second attempt also
            // fails.
            if (warnings)
                warnings->append(QStringLiteral("written without the maker note: %1").arg(reason));
        }
        try {
            // Opened from memory, so the rewritten image lives in exiv2's memory I/O and is read
            // back below instead of touching a file.
            auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()),
                                                   long(encoded.size()));
            if (!image.get())
                throw std::runtime_error("the encoded image cannot be opened");
            // Picks up what the encoder wrote itself (the colour profile, TIFF structure).
            image->readMetadata();
            // Not gated on supportsMetadata(): the WebP class reads and writes EXIF, XMP and
            // colour profiles but announces none of them. Our writable types all take these
            // setters (IPTC is ignored by WebP).
            image->setExifData(exif);
            image->setIptcData(d->iptc);
            // Existing XMP is cleared and the copier's packet written from its text, so XMP comes
            // from VQMetadataCopy rather than from this Data's parsed XMP.
            image->clearXmpData();
            image->setXmpPacket(xmpPacket.toStdString());
            image->writeXmpFromPacket(true);
            // A profile the encoder wrote itself is kept; the given one is added only when the
            // encoded image has none.
            if (!iccProfile.isEmpty() && !image->iccProfileDefined()) {
                Exiv2::DataBuf buffer(reinterpret_cast<const Exiv2::byte *>(iccProfile.constData()),
                                      long(iccProfile.size()));
                image->setIccProfile(buffer, true);
            }
            image->writeMetadata();

            Exiv2::BasicIo &io = image->io();
            // The I/O is reopened and read from offset 0 to get the whole rewritten file; a short
            // read or an empty result counts as failure and goes to the retry.
            if (io.open() != 0)
                throw std::runtime_error("the written image cannot be read back");
            const long size = long(io.size());
            QByteArray result(size, Qt::Uninitialized);
            io.seek(0, Exiv2::BasicIo::beg);
            const long read = io.read(reinterpret_cast<Exiv2::byte *>(result.data()), size);
            io.close();
            if (read != size || size <= 0)
                throw std::runtime_error("the written image cannot be read back");
            return result;
        } catch (const std::exception &e) {
            // The message becomes the reason shown in the maker-note warning or the final error.
            reason = QString::fromLocal8Bit(e.what());
        } catch (...) {
            reason = QStringLiteral("unknown error");
        }
    }
    // Reached after both attempts failed, or after the first failed with no maker note to drop.
    if (error)
        *error = QStringLiteral("could not write the metadata: %1").arg(reason);
    return QByteArray();
}

bool VQImageProperties::metadataBlocks(QSize outputSize, QByteArray *exifBlock, QByteArray *xmpBlock,
                                       QString *error, QStringList *warnings) const
{
    // Gives the EXIF block and XMP packet on their own instead of placing them into an encoded
    // file.
    VQMetadataCopy copy(*d, outputDescription(*d, outputSize));
    QString reason;
    *exifBlock = copy.exifBlock(&reason);
    *xmpBlock = copy.xmpPacket();
    if (warnings)
        *warnings += copy.warnings();
    // Both outputs are set even on failure; a non-empty reason from exifBlock() alone makes the
    // result false, and the XMP packet is not checked.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

#pragma GCC diagnostic pop

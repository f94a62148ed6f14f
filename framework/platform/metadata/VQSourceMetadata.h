#pragma once

// A source's metadata as read: the parsed tags callers read and remove, and the source's
// blocks as they stand, which VQMetadataCopy carries into new files with what was removed
// from the parsed tags removed from them too. Private to the platform layer.

#include "metadata/VQJpegSegments.h"
#include "metadata/VQPngChunks.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <set>
#include <string>
#include <utility>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

struct VQSourceMetadata
{
    // What an output's pixels are; the metadata written with them is made to agree.
    struct Output
    {
        QSize size;
        int orientation = 0; // as stated by the caller (1 to 8 turns), 0 for none
        double dpiX = 0;     // 0 where none is stated
        double dpiY = 0;
    };

    // The metadata as parsed; what callers read and remove.
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    QByteArray icc;

    // The source's blocks as they stand, carried into outputs where the format allows, with
    // what was removed from the parsed metadata removed from them too.
    QString sourceType;
    QSize storedSize;                            // the source's pixels, before any turn
    QByteArray exifBlock;                        // the TIFF structure of the EXIF
    QByteArray xmpRaw;                           // the XMP packet
    bool xmpUnreadable = false;                  // xmpRaw is there but cannot be parsed
    QList<VQJpegSegments::Segment> jpegSegments; // every APPn and COM segment of a JPEG
    QList<VQPngChunks::Chunk> pngChunks;         // the header, colour, text, eXIf and tIME chunks of a PNG
    std::set<std::pair<std::string, uint16_t>> exifTagsRead; // (group, tag) as read
    qsizetype trailerBytes = 0;                  // data after a JPEG's image that is not pictures
    QString trailerName;                         // whose data it is, where it says
    bool locationRemoved = false;
    bool iptcChanged = false;
};

namespace VQMetadataDetail {
// Initialises exiv2 and its XMP toolkit once, for every thread.
void ensureExiv2();
// A property of an XMP packet that holds a coordinate (exif:GPSLatitude, the GPS fields of
// the location structures, a drone's GpsLongitude…).
bool isLocationKey(const std::string &xmpKey);
// The EXIF as written through exiv2 (formats whose blocks are not carried as bytes): the
// parsed data less the thumbnail, embedded pictures, orientation and what the writer
// keeps elsewhere, with the size and resolution updated where they were present.
bool prepareExif(const VQSourceMetadata &d, const VQSourceMetadata::Output &output, Exiv2::ExifData &exif,
                 QString *error);
// A rational EXIF value as a number (0 when unreadable), and a resolution as a rational.
double rationalValue(const Exiv2::Exifdatum &datum);
Exiv2::URationalValue rationalFor(double dpi);
// Tags of the first directory that describe how a TIFF file stores its pixels.
bool isImageStructureTag(const Exiv2::Exifdatum &datum);
} // namespace VQMetadataDetail

#pragma once

// What VQImageProperties holds, shared with VQMetadataCopy, which writes it into new files.
// Private to the platform layer.

#include "imageio/VQImageProperties.h"
#include "metadata/VQJpegSegments.h"
#include "metadata/VQPngChunks.h"

#include <QVariantMap>

#include <set>
#include <string>
#include <utility>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

struct VQImageProperties::Data : QSharedData {
    QVariantMap scalars;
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

namespace VQImagePropertiesDetail {
// Initialises exiv2 and its XMP toolkit once, for every thread.
void ensureExiv2();
// A property of an XMP packet that holds a coordinate (exif:GPSLatitude, the GPS fields of
// the location structures, a drone's GpsLongitude…).
bool isLocationKey(const std::string &xmpKey);
// The EXIF as written through exiv2 (formats whose blocks are not carried as bytes): the
// parsed data less the thumbnail, embedded pictures, orientation and what the writer
// keeps elsewhere, with the size and resolution updated where they were present.
bool prepareExif(const VQImageProperties::Data &d, QSize outputSize, Exiv2::ExifData &exif, QString *error);
} // namespace VQImagePropertiesDetail

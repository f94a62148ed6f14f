#pragma once

// The marker segments of a JPEG file up to its first scan, and the rest as it stands. Lets
// metadata segments (APPn, COM) be taken from one file and put around the frame of another
// without touching either's bytes.

#include "base/VQExport.h"

#include <QByteArray>
#include <QList>

class QUILLCORE_EXPORT VQJpegSegments
{
public:
    struct Segment {
        uchar marker = 0;   // 0xE0 to 0xEF for APP0 to APP15, 0xFE for COM, others for the frame
        QByteArray payload; // without the marker and the length

        bool isMetadata() const { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }
        // The payload starts with this identifier ("Exif", "http://ns.adobe.com/xap/1.0/").
        bool hasIdentifier(const char *identifier) const;
        // Marker, length and payload, as in a file.
        QByteArray bytes() const;
    };

    // Splits a file. False when it is not a JPEG whose segments lead to a scan.
    static bool split(const QByteArray &jpeg, QList<Segment> *segments, QByteArray *rest);

    // Start of image, the segments in order, then rest (the first scan onwards).
    static QByteArray compose(const QList<Segment> &segments, const QByteArray &rest);

    // The longest payload a segment can hold.
    static constexpr qsizetype kMaxPayload = 65533;
};

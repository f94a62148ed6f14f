#pragma once

// Finds pictures hidden in metadata: JPEG streams (previews, thumbnails) inside an EXIF block,
// a maker note or an application segment. A candidate counts only when its markers chain
// properly from the start of image to a frame header and a scan, so that stray bytes that
// happen to look like a start of image are left alone.

#include "base/VQExport.h"

#include <QByteArray>
#include <QList>

class QUILLCORE_EXPORT VQPictureScanner
{
public:
    struct Range {
        qsizetype start = 0;
        qsizetype end = 0; // one past the last byte
    };

    // Every JPEG stream in bytes[from, size), in order, none overlapping. A stream cut short by
    // the end of the bytes runs to that end. Some cameras write their previews with a zero in
    // place of the first 0xFF; those count too.
    static QList<Range> findJpegStreams(const QByteArray &bytes, qsizetype from = 0);

    // Overwrites every stream found with zeros, keeping every other byte where it is. Answers
    // the ranges blanked.
    static QList<Range> blankJpegStreams(QByteArray &bytes, qsizetype from = 0);
};

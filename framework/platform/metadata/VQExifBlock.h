#pragma once

// An EXIF block as cameras write it, a TIFF structure (header, first directory, the Exif, GPS
// and interoperability directories, the thumbnail's directory, the maker note), edited where
// it stands. Values change in place, and a removed entry or directory leaves its bytes
// zeroed, so that everything else keeps its offset: a maker note, whose inner pointers a
// rewrite can break, comes through byte for byte.
//
// Every edit removes what shows the photo itself: the thumbnail's directory and data, the
// images of sub-directories, and every JPEG stream left anywhere in the block (the previews
// in maker notes).

#include "base/VQExport.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

class QUILLCORE_EXPORT VQExifBlock
{
public:
    // The directories of the block that hold tags, as named in tag keys.
    enum class Directory { Image, Photo, GPSInfo, Iop };

    struct Tag {
        Directory directory = Directory::Image;
        quint16 tag = 0;
        bool operator==(const Tag &other) const { return directory == other.directory && tag == other.tag; }
    };

    struct Edits {
        // Output pixel size: the PixelX/YDimension and ImageWidth/ImageLength entries that
        // exist take it. Nothing when empty.
        QSize pixelSize;
        // 1 to 8: the orientation entry, where there is one, takes it; otherwise it goes.
        int orientation = 0;
        // Above 0: the X/YResolution entries that exist take it, in pixels per inch.
        double resolution = 0;
        // Output pixels per source pixel: the focal-plane resolutions scale by it.
        double scale = 1;
        // The GPS directory goes, and the pointer to it.
        bool removeLocation = false;
        // Further entries to remove (pointers to directories are left to the flags above).
        QList<Tag> removeTags;
    };

    struct Result {
        int picturesRemoved = 0; // thumbnail, sub-directory images and JPEG streams
        bool thumbnailRemoved = false;
        bool orientationSet = false; // an orientation entry took the one asked for
    };

    // Applies the edits. False, with *error set and the block unchanged, when the bytes are
    // not a TIFF structure whose directories can be walked.
    static bool edit(QByteArray &block, const Edits &edits, Result *result = nullptr, QString *error = nullptr);

    // The TIFF structure inside an APP1 payload, a PNG or WebP chunk or a HEIF item: the
    // offset of its byte-order mark ("II" or "MM"), skipping an "Exif\0\0" prefix; -1 when
    // there is none.
    static qsizetype tiffStart(const QByteArray &bytes);
};

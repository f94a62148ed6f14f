#pragma once

// The properties of one image: its pixel size, orientation and resolution, and its metadata
// (EXIF, GPS, IPTC, XMP, colour profile) as read from a file. A value type: copies are cheap
// and share their data until one of them changes.
//
// Top-level scalar keys hold numbers. The group keys ({TIFF}, {Exif}, {GPS}, {IPTC}) stand for
// the metadata tags behind them; value() of a group answers a QVariantMap of tag name to the
// tag's value as text, for inspection. Removing a group or a tag of a group removes the tags
// themselves, so that what is removed here is never written to an output file.

#include "base/VQExport.h"

#include <QByteArray>
#include <QSharedDataPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

QUILLCORE_EXPORT extern const QString kVQImagePropertyPixelWidth;      // "PixelWidth"
QUILLCORE_EXPORT extern const QString kVQImagePropertyPixelHeight;     // "PixelHeight"
QUILLCORE_EXPORT extern const QString kVQImagePropertyOrientation;     // "Orientation"
QUILLCORE_EXPORT extern const QString kVQImagePropertyDPIWidth;        // "DPIWidth"
QUILLCORE_EXPORT extern const QString kVQImagePropertyDPIHeight;       // "DPIHeight"
QUILLCORE_EXPORT extern const QString kVQImagePropertyTIFFDictionary;  // "{TIFF}"
QUILLCORE_EXPORT extern const QString kVQImagePropertyExifDictionary;  // "{Exif}"
QUILLCORE_EXPORT extern const QString kVQImagePropertyGPSDictionary;   // "{GPS}"
QUILLCORE_EXPORT extern const QString kVQImagePropertyIPTCDictionary;  // "{IPTC}"
QUILLCORE_EXPORT extern const QString kVQImagePropertyTIFFOrientation; // "Orientation" (in {TIFF})
QUILLCORE_EXPORT extern const QString kVQImagePropertyTIFFXResolution; // "XResolution" (in {TIFF})
QUILLCORE_EXPORT extern const QString kVQImagePropertyTIFFYResolution; // "YResolution" (in {TIFF})

class VQImageSource;
class VQImageDestination;

class QUILLCORE_EXPORT VQImageProperties
{
public:
    VQImageProperties();
    VQImageProperties(const VQImageProperties &other);
    VQImageProperties &operator=(const VQImageProperties &other);
    ~VQImageProperties();

    // All top-level keys present: the scalars, then the groups that hold at least one tag.
    QStringList keys() const;
    bool contains(const QString &key) const;
    bool isEmpty() const;

    // Scalars answer numbers (pixel sizes and orientation as integers, DPI as doubles);
    // groups answer a QVariantMap of tag name -> text. An invalid QVariant when absent.
    QVariant value(const QString &key) const;

    // Sets a scalar key. Group keys cannot be set (the call is ignored with a warning).
    void setValue(const QString &key, const QVariant &value);

    // Removes a scalar, or a whole group with every tag behind it:
    //   {TIFF} the first image directory (Exif.Image.*), {Exif} Exif.Photo.* and Exif.Iop.*,
    //   {GPS} Exif.GPSInfo.* and the location fields of the XMP (Xmp.exif.GPS*),
    //   {IPTC} every IPTC dataset.
    void remove(const QString &key);

    // Tag names of a group. The {GPS} group names its tags without the "GPS" prefix
    // ("Latitude", "LatitudeRef"); lookups accept either form.
    QStringList groupKeys(const QString &group) const;
    bool groupContains(const QString &group, const QString &tag) const;
    QString groupValue(const QString &group, const QString &tag) const;
    void removeFromGroup(const QString &group, const QString &tag);

    // The colour profile (ICC) of the image, empty when it has none.
    QByteArray iccProfile() const;
    // The XMP packet as it will be written (serialised from the current XMP data), empty when
    // there is no XMP.
    QByteArray xmpPacket() const;

    // Every metadata key present in full form ("Exif.Image.Make", "Iptc.Application2.City",
    // "Xmp.exif.GPSLatitude"), and the text of one of them (empty when absent). For
    // diagnostics and tests.
    QStringList metadataKeys() const;
    QString metadataValue(const QString &key) const;

    // Opaque outside the platform layer.
    struct Data;

private:
    friend class VQImageSource;
    friend class VQImageDestination;

    // Reads the metadata, orientation and resolution of an encoded image. Pixel width and
    // height are left to the caller, which knows the decoder.
    static VQImageProperties readFromData(const QByteArray &data, const QString &typeIdentifier);

    // Inserts this metadata into a freshly encoded file of the given type whose pixels are
    // outputSize large. iccProfile is the profile the pixels are in (may be empty). Answers
    // the new bytes, or an empty array with *error set.
    // What could not be carried over faithfully is left out and named in *warnings
    // ("written without XMP: …").
    QByteArray insertMetadata(const QByteArray &encoded, const QString &typeIdentifier, QSize outputSize,
                              const QByteArray &iccProfile, QString *error, QStringList *warnings = nullptr) const;

    // The same metadata as blocks for containers that store them as items of their own (HEIF):
    // the EXIF block as a TIFF structure and the XMP packet, each empty when there is none.
    // IPTC has no place there and is left out.
    bool metadataBlocks(QSize outputSize, QByteArray *exif, QByteArray *xmp, QString *error,
                        QStringList *warnings = nullptr) const;

    QSharedDataPointer<Data> d;
};

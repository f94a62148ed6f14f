#pragma once

// Writes the metadata of a source into a freshly encoded file of its format. The source's
// blocks are carried over as they stand wherever the format allows (JPEG segments, PNG
// chunks, the EXIF and XMP items of HEIF), so that what no rule changes comes through
// byte for byte: maker notes, comments, application segments, IPTC, text entries. The
// rules change only what describes the old pixels (size, orientation, density, the
// thumbnail and every other embedded picture) and, when asked, remove every coordinate.
//
// What cannot be carried over faithfully is left out with a warning that says so
// ("written without XMP: …"); nothing is dropped in silence. Private to the platform layer.

#include "metadata/VQSourceMetadata.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>

class VQMetadataCopy
{
public:
    VQMetadataCopy(const VQSourceMetadata &data, const VQSourceMetadata::Output &output);

    // The encoded file with the metadata in place; empty with *error set when the encoded
    // file cannot be read.
    QByteArray intoJpeg(const QByteArray &encoded, QString *error);
    QByteArray intoPng(const QByteArray &encoded, const QByteArray &iccProfile, QString *error);
    QByteArray intoWebp(const QByteArray &encoded, const QByteArray &iccProfile, QString *error);

    // The EXIF block (a TIFF structure) and the XMP packet to write, each empty for none.
    QByteArray exifBlock(QString *error);
    QByteArray xmpPacket();

    QStringList warnings() const { return m_warnings; }

private:
    // A packet with the rules applied: the source's bytes when nothing changes. useModel: the
    // packet is the source's main one, whose parsed form callers may have changed.
    QByteArray editedXmp(const QByteArray &raw, bool useModel, const QString &block);
    // An IPTC resource block for the current IPTC, when the source's was changed or absent.
    QByteArray photoshopSegment(const QByteArray &sourcePayload) const;
    // Whether a JPEG's extended XMP is left out (it holds a picture, or location that must
    // go, or cannot be read); otherwise its segments are carried as they stand.
    bool dropsExtendedXmp(const QList<VQJpegSegments::Segment> &segments);
    void warn(const QString &block, const QString &reason);

    const VQSourceMetadata &d;
    VQSourceMetadata::Output m_output;
    QSize m_size;
    QStringList m_warnings;
    bool m_dropExtendedXmp = false;
};

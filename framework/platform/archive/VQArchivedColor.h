#pragma once

// A colour as a watermark keeps it: the sRGB colour it is drawn in and, for a colour read
// from a keyed archive, the archived object exactly as it was read, so that a colour that
// is not edited is written back the way it came (its colour space, components and legacy
// values untouched). A colour chosen here has no archived object; the archiver writes it
// in the form current systems write sRGB colours (see VQColorCoding).
//
// An invalid colour stands for nil. Plain value; any thread.

#include "base/VQExport.h"

#include <QByteArray>
#include <QColor>
#include <QMetaType>

class QUILLCORE_EXPORT VQArchivedColor
{
public:
    VQArchivedColor() = default;
    // A colour chosen here (converted to RGB); an invalid colour gives nil.
    VQArchivedColor(const QColor &color); // NOLINT: a QColor stands for itself
    // A colour read from an archive: archive is a keyed archive whose root is the colour
    // object and everything it references, as the unarchiver extracts it.
    VQArchivedColor(const QColor &color, const QByteArray &archive);

    bool isValid() const { return m_color.isValid(); }
    QColor color() const { return m_color; }
    QByteArray archive() const { return m_archive; }
    bool hasArchive() const { return !m_archive.isEmpty(); }

    // The same colour as before is no edit: other keeps this one's archived object.
    VQArchivedColor edited(const QColor &color) const;

    bool operator==(const VQArchivedColor &other) const
    {
        return m_color == other.m_color && m_archive == other.m_archive;
    }
    bool operator!=(const VQArchivedColor &other) const { return !(*this == other); }

private:
    QColor m_color;
    QByteArray m_archive;
};

Q_DECLARE_METATYPE(VQArchivedColor)

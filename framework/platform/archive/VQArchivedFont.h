#pragma once

// A font as a text watermark keeps it: the PostScript name, size and flags of its archived
// object ("NSName", "NSSize", "NSfFlags"), kept exactly as read and written back unchanged,
// and the face it is drawn with, which fontconfig finds for the PostScript name: the same
// face where it is installed, else its metric twin ("Helvetica" is drawn with Nimbus Sans).
// A font chosen here is archived under the PostScript name fontconfig gives its face.
//
// A font with an empty name stands for nil: drawn with the default font, archived as nil.
// Plain value; fontconfig is asked when a font is made, from any thread.

#include "base/VQExport.h"

#include <QByteArray>
#include <QFont>
#include <QMetaType>
#include <QString>

class QUILLCORE_EXPORT VQArchivedFont
{
public:
    static constexpr qint64 kDefaultFlags = 16;

    VQArchivedFont() = default;
    // A font chosen here: its face's PostScript name, its point size, the default flags.
    VQArchivedFont(const QFont &font); // NOLINT: a QFont stands for itself
    // A font read from an archive; archive is the object as the unarchiver extracts it.
    VQArchivedFont(const QString &postScriptName, double size, qint64 flags, const QByteArray &archive);

    bool isValid() const { return !m_name.isEmpty(); }
    QString postScriptName() const { return m_name; }
    double size() const { return m_size; }
    qint64 flags() const { return m_flags; }
    QByteArray archive() const { return m_archive; }
    bool hasArchive() const { return !m_archive.isEmpty(); }

    // The face to draw with, at size() (a default sans-serif face for nil).
    QFont font() const { return m_font; }

    // The same face as before is no edit: other keeps this one's archived object.
    VQArchivedFont edited(const QFont &font) const;

    // The installed face a PostScript name stands for, or its substitute (VQFontResolver).
    static QFont resolve(const QString &postScriptName, double size);

    bool operator==(const VQArchivedFont &other) const
    {
        return m_name == other.m_name && m_size == other.m_size && m_flags == other.m_flags
            && m_archive == other.m_archive;
    }
    bool operator!=(const VQArchivedFont &other) const { return !(*this == other); }

private:
    QString m_name;
    double m_size = 0;
    qint64 m_flags = kDefaultFlags;
    QByteArray m_archive;
    QFont m_font;
};

Q_DECLARE_METATYPE(VQArchivedFont)

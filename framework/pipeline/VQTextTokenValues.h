#pragma once

// The values of a text watermark's tokens for one photo, read from its metadata and its
// file: {filename} the file's name without its extension; {date} the EXIF capture date
// (DateTimeOriginal), else the file's modification date, in the locale's medium style;
// {year} the year of that date; {camera} make and model, without the make said twice;
// {lens}; {artist} EXIF Artist, else XMP dc:creator; {copyright} EXIF Copyright, else
// XMP dc:rights. A token without a value is absent from the answer.

#include "base/VQExport.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

class VQImageProperties;
class VQImageSource;
class VQPreset;

class QUILLCORE_EXPORT VQTextTokenValues
{
public:
    // path may be empty (a photo without a file): no {filename}, and no file date to fall
    // back on.
    static QHash<QString, QString> valuesForSource(const VQImageSource *source, const QString &path,
                                                   const QLocale &locale = QLocale());
    static QHash<QString, QString> valuesForProperties(const VQImageProperties &properties, const QString &path,
                                                       const QLocale &locale = QLocale());

    // The date in the locale's medium style: the month abbreviated, no weekday ("Mar 5, 2024").
    static QString mediumDate(const QDate &date, const QLocale &locale = QLocale());

    // Gives every text watermark of preset the values; answers the tokens, in braces, that
    // its texts use and the photo has no value for (each once).
    static QStringList applyToPreset(VQPreset *preset, const QHash<QString, QString> &values);
};

/*
 * Builds the values that fill a text watermark's tokens for one photo and hands them to a preset's
 * text watermarks. valuesForProperties reads each token from a list of metadata keys, taking the
 * first one with a non-empty cleaned value. The capture date falls back to the file's modification
 * date. Only non-empty values enter the hash. applyToPreset then sets the same hash on every
 * token-using text watermark and gathers the placeholders none of them could fill.
 */
#include "pipeline/VQTextTokenValues.h"

#include "imageio/VQImageProperties.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "model/VQTextTokens.h"
#include "model/VQTextWatermark.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Text metadata as a person reads it: XMP language alternatives lose their 'lang="…"'
// prefix, and padding is trimmed.
QString cleaned(QString text)
{
    // Strips a leading XMP language qualifier and the spaces after it, so 'lang="x-default" Jane
    // Doe' becomes "Jane Doe".
    static const QRegularExpression language(QStringLiteral("^lang=\"[^\"]*\"\\s*"));
    text.remove(language);
    // NUL characters are dropped wherever they appear before trimming, so a value made only of
    // padding becomes empty and counts as missing.
    text.remove(QChar(0));
    return text.trimmed();
}

QString firstOf(const VQImageProperties &properties, std::initializer_list<const char *> keys)
{
    // Keys are tried in the order given, so the first key is preferred; an empty string means that
    // none of them had a usable value.
    for (const char *key : keys) {
        const QString value = cleaned(properties.metadataValue(QLatin1String(key)));
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

QString cameraName(const QString &make, const QString &model)
{
    if (model.isEmpty())
        return make;
    if (make.isEmpty())
        return model;
    // "Canon" + "Canon EOS R5", "NIKON CORPORATION" + "NIKON D850": the model names the make.
    const QString makeWord = make.section(QLatin1Char(' '), 0, 0);
    // Only the make's first word is compared, ignoring case; "Canon" with "EOS R5" fails this test
    // and gives "Canon EOS R5".
    if (model.startsWith(makeWord, Qt::CaseInsensitive))
        return model;
    return make + QLatin1Char(' ') + model;
}

} // namespace

QString VQTextTokenValues::mediumDate(const QDate &date, const QLocale &locale)
{
    // The locale's long form without its weekday and with the month abbreviated.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Removes the weekday together with one adjacent separator, whether it leads or trails: "dddd,
    // MMMM d, yyyy" becomes "MMMM d, yyyy", then "MMM d, yyyy" below.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*|\\s*[,.]?\\s*d{4}"));
    format.remove(weekday);
    format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return locale.toString(date, format.trimmed());
}

QHash<QString, QString> VQTextTokenValues::valuesForProperties(const VQImageProperties &properties,
                                                               const QString &path, const QLocale &locale)
{
    QHash<QString, QString> values;
    // Empty values are never inserted, so a token with no value is absent from the hash rather
    // than mapped to "".
    const auto put = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            values.insert(QLatin1String(name), value);
    };
    if (!path.isEmpty())
        put("filename", QFileInfo(path).completeBaseName());

    QDate date;
    const QString original = firstOf(properties, {"Exif.Photo.DateTimeOriginal", "Xmp.exif.DateTimeOriginal"});
    if (!original.isEmpty()) {
        // EXIF writes "2024:03:05 14:22:10" and its first ten characters parse here; XMP's
        // "2024-03-05T14:22:10" fails this format and is retried as ISO.
        date = QDate::fromString(original.left(10), QStringLiteral("yyyy:MM:dd"));
        if (!date.isValid())
            date = QDate::fromString(original.left(10), Qt::ISODate);
    }
    // The file date is used only when the metadata date is missing or unparsable, and only for a
    // file that exists.
    if (!date.isValid() && !path.isEmpty()) {
        const QFileInfo info(path);
        if (info.exists())
            date = info.lastModified().date();
    }
    if (date.isValid()) {
        put("date", mediumDate(date, locale));
        put("year", QString::number(date.year()));
    }

    put("camera", cameraName(firstOf(properties, {"Exif.Image.Make"}), firstOf(properties, {"Exif.Image.Model"})));
    put("lens", firstOf(properties, {"Exif.Photo.LensModel", "Xmp.aux.Lens", "Xmp.exifEX.LensModel"}));
    put("artist", firstOf(properties, {"Exif.Image.Artist", "Xmp.dc.creator"}));
    put("copyright", firstOf(properties, {"Exif.Image.Copyright", "Xmp.dc.rights"}));
    return values;
}

QHash<QString, QString> VQTextTokenValues::valuesForSource(const VQImageSource *source, const QString &path,
                                                           const QLocale &locale)
{
    // A null source gives empty properties, so only {filename}, {date} and {year} can come from
    // the file path.
    return valuesForProperties(source ? source->properties() : VQImageProperties(), path, locale);
}

QStringList VQTextTokenValues::applyToPreset(VQPreset *preset, const QHash<QString, QString> &values)
{
    QStringList missing;
    if (!preset)
        return missing;
    // Every token-using text watermark gets the same values; missing names are collected in
    // first-seen order, each placeholder listed once across all watermarks.
    for (const auto &watermark : preset->watermarks()) {
        auto *text = dynamic_cast<VQTextWatermark *>(watermark.get());
        if (!text || !text->usesTokens())
            continue;
        text->setTokenValues(values);
        for (const QString &name : text->missingTokens())
            if (!missing.contains(VQTextTokens::placeholder(name)))
                missing << VQTextTokens::placeholder(name);
    }
    return missing;
}

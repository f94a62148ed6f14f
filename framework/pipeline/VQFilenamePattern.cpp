#include "pipeline/VQFilenamePattern.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include <unicode/udat.h>
#include <unicode/ustring.h>

namespace {

// A name component may hold anything but the folder separator and NUL.
QString safeComponent(QString text)
{
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.replace(QChar(u'\0'), QLatin1Char('-'));
    return text;
}

// The date (and for the long style the time) as the locale writes it in the given style,
// through ICU's date formats: medium is "Dec 12, 2026" in en_US and "12.12.2026" in de_DE,
// long is "December 12, 2026 at 7:25:22 PM UTC". Empty for styles beyond long.
QString formatDate(const QDateTime &when, unsigned style, const QLocale &locale)
{
    UDateFormatStyle dateStyle = UDAT_NONE, timeStyle = UDAT_NONE;
    switch (style) {
    case 0: dateStyle = UDAT_SHORT; break;
    case 1: dateStyle = UDAT_MEDIUM; break;
    case 2: dateStyle = timeStyle = UDAT_LONG; break;
    default: return QString();
    }
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeName = locale.name().toLatin1();
    UDateFormat *format = udat_open(timeStyle, dateStyle, localeName.constData(), nullptr, -1, nullptr, -1, &status);
    if (U_FAILURE(status) || !format) {
        // Without ICU's data the locale's own short format stands in.
        return locale.toString(when.date(), QLocale::ShortFormat);
    }
    UChar buffer[256];
    const int32_t length = udat_format(format, UDate(when.toMSecsSinceEpoch()), buffer, 256, nullptr, &status);
    udat_close(format);
    if (U_FAILURE(status) || length <= 0)
        return locale.toString(when.date(), QLocale::ShortFormat);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), std::min<int32_t>(length, 256));
}

} // namespace

QStringList VQFilenamePattern::availablePatternOptions()
{
    return {QString::fromLatin1(kVQPatternFilenameKey), QString::fromLatin1(kVQPatternDateKey),
            QString::fromLatin1(kVQPatternIncrementKey), QString::fromLatin1(kVQPatternSeparatorKey)};
}

unsigned VQFilenamePattern::numberOfDigits()
{
    if (m_numberOfDigits == 0)
        m_numberOfDigits = 3;
    return m_numberOfDigits;
}

QString VQFilenamePattern::formattedIncrement(qint64 number)
{
    const unsigned digits = numberOfDigits();
    const int width = digits >= 2 ? int(digits) : 1;
    // The magnitude as unsigned: std::abs of the smallest qint64 overflows.
    const quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    const QString text = QString::number(magnitude).rightJustified(width, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + text : text;
}

QString VQFilenamePattern::date() const
{
    return dateForLocale(QDateTime::currentDateTime(), QLocale());
}

QString VQFilenamePattern::dateForLocale(const QDateTime &when, const QLocale &locale) const
{
    QString text = formatDate(when, m_dateStyle, locale);
    // Names must hold on every disk a photo goes to, memory cards and shares included: a
    // time is written 04.03.42, a date's slashes (and the few other characters those disks
    // refuse) become dashes.
    text.replace(QLatin1Char(':'), QLatin1Char('.'));
    text.replace(QChar(u'\uA789'), QLatin1Char('.')); // the modifier colon some locales use
    for (const QChar refused : {u'/', u'\\', u'*', u'?', u'"', u'<', u'>', u'|'})
        text.replace(refused, QLatin1Char('-'));
    text.remove(QLatin1Char(','));
    return text;
}

QString VQFilenamePattern::renameWithCurrentPattern(const QString &sourceName, std::optional<qint64> increment)
{
    const QFileInfo info(sourceName);
    const QString extension = info.suffix();
    QString base = info.fileName();
    if (!extension.isEmpty())
        base.chop(extension.size() + 1);

    QString result;
    for (const QString &token : m_tokens) {
        if (token == QLatin1String(kVQPatternFilenameKey))
            result += base;
        else if (token == QLatin1String(kVQPatternDateKey))
            result += date();
        else if (token == QLatin1String(kVQPatternIncrementKey))
            result += formattedIncrement(increment.value_or(1));
        else
            result += token;
    }
    result += QLatin1Char('.') + extension;
    return safeComponent(result);
}

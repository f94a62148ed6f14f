#include "VQFilenamePattern.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// A name component may hold anything but the folder separator and NUL.
QString safeComponent(QString text)
{
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    text.replace(QChar(u'\0'), QLatin1Char('-'));
    return text;
}

// The locale's long date without the weekday and with abbreviated month names
// ("Dec 12 2026" rather than "Saturday, December 12, 2026").
QString mediumDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{3,4}[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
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
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QString text;
    switch (m_dateStyle) {
    case 0: text = locale.toString(now.date(), QLocale::ShortFormat); break;
    case 1: text = locale.toString(now.date(), mediumDateFormat(locale)); break;
    case 2: text = locale.toString(now, QLocale::LongFormat); break;
    default: break;
    }
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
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

#pragma once

// Builds output file names from a pattern of tokens: the source's own name, a running
// number, today's date, and literal text. The source's extension is always kept, since an
// output has its source's format.

#include "base/VQExport.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr char kVQPatternFilenameKey[] = "filename";
inline constexpr char kVQPatternIncrementKey[] = "increment";
inline constexpr char kVQPatternDateKey[] = "date";
inline constexpr char kVQPatternSeparatorKey[] = "-";

class QUILLCORE_EXPORT VQFilenamePattern
{
public:
    VQFilenamePattern() = default;

    // The tokens offered to a person, in order: "filename", "date", "increment", "-".
    static QStringList availablePatternOptions();

    QStringList tokens() const { return m_tokens; }
    void setTokens(const QStringList &tokens) { m_tokens = tokens; }
    // Minimum digits of the running number; 0 reads as 3.
    unsigned numberOfDigits();
    void setNumberOfDigits(unsigned digits) { m_numberOfDigits = digits; }
    // 0 short date, 1 medium date, 2 long date with long time; other values add nothing.
    unsigned dateStyle() const { return m_dateStyle; }
    void setDateStyle(unsigned style) { m_dateStyle = style; }

    // The new name for a source file name; no running number counts as 1. Characters that
    // would make a folder ("/") or end a name (NUL) are replaced by "-".
    QString renameWithCurrentPattern(const QString &sourceName, std::optional<qint64> increment = std::nullopt);
    // The current date in the pattern's style, safe in a file name on any disk: no ":" (a
    // time reads "04.03.42"), no "/" (dashes instead), nor the other characters FAT and SMB
    // refuse.
    QString date() const;
    // The same for a given moment and locale (the styles follow the locale's conventions).
    QString dateForLocale(const QDateTime &when, const QLocale &locale) const;
    // The running number with at least numberOfDigits() digits.
    QString formattedIncrement(qint64 number);

private:
    QStringList m_tokens;
    unsigned m_numberOfDigits = 3;
    unsigned m_dateStyle = 0;
};

/*
 * Tests turning a token list into a file name, choosing a date style for the name, and choosing a
 * free name in a folder. Each rename keeps the source's extension and joins the tokens in order,
 * with the increment zero-padded to a minimum width. The date tests pin the default locale, or
 * pass a fixed time and locale, so results do not depend on the machine. The unique-name test
 * covers names already on disk, names reserved by the batch through a predicate, and names that
 * would point outside the folder.
 */
#include "pipeline/VQFilenamePattern.h"
#include "pipeline/VQUniqueFilename.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

TEST(FilenamePattern, Renames)
{
    // One rename: the tokens in order, the source name whose extension is kept, the increment
    // (absent renders as 1, as the second case shows), the minimum digit width, and the full
    // expected result.
    struct Case {
        QStringList tokens;
        QString source;
        std::optional<qint64> increment;
        unsigned digits;
        QString expected;
    } cases[] = {
        {{"filename", "-", "increment"}, "IMG_0001.JPG", 7, 3, "IMG_0001-007.JPG"},
        {{"filename", "-", "increment"}, "IMG_0001.JPG", std::nullopt, 3, "IMG_0001-001.JPG"},
        {{"increment"}, "a.png", 1234, 3, "1234.png"},
        {{"increment"}, "a.png", 7, 1, "7.png"},
        {{"increment"}, "a.png", 7, 0, "007.png"}, // 0 reads as 3
        {{"filename"}, "notes", std::nullopt, 3, "notes."},
        {{}, "photo.tif", std::nullopt, 3, ".tif"},
        {{"Holiday ", "filename"}, "x.y.jpg", std::nullopt, 3, "Holiday x.y.jpg"},
        {{"a/b", "filename"}, "c.jpg", std::nullopt, 3, "a-bc.jpg"}, // no subfolder
        {{QString("nul") + QChar(u'\0')}, "c.jpg", std::nullopt, 3, "nul-.jpg"},
    };
    // For example, tokens filename, "-", increment on IMG_0001.JPG with 7 and 3 digits give
    // IMG_0001 + - + 007 + .JPG. The width is a minimum: 1234 keeps all four digits. A source
    // without an extension still gets the dot, and an empty token list leaves only the extension.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        VQFilenamePattern pattern;
        pattern.setTokens(c.tokens);
        pattern.setNumberOfDigits(c.digits);
        EXPECT_EQ(pattern.renameWithCurrentPattern(c.source, c.increment), c.expected);
    }
    // A width of 0 is stored as 3, not only rendered as 3.
    VQFilenamePattern zero;
    zero.setNumberOfDigits(0);
    EXPECT_EQ(zero.numberOfDigits(), 3u);
}

TEST(FilenamePattern, DateIsSafeAndFollowsStyle)
{
    // setDefault changes the locale for the whole process, so the old default is saved here and
    // restored at the end. No ASSERT in between can return early and skip that.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    VQFilenamePattern pattern;
    pattern.setTokens({"date"});
    // Styles 0 to 2 are the ones that give a date; style 3 gives an empty string, as checked
    // below.
    for (unsigned style : {0u, 1u, 2u}) {
        pattern.setDateStyle(style);
        const QString date = pattern.date();
        SCOPED_TRACE(date.toStdString());
        EXPECT_FALSE(date.isEmpty());
        EXPECT_FALSE(date.contains('/'));
        EXPECT_FALSE(date.contains(','));
        // Every image of a batch gets the same name from a date-only pattern.
        EXPECT_EQ(pattern.renameWithCurrentPattern("a.jpg", 1), pattern.renameWithCurrentPattern("b.jpg", 2));
    }
    pattern.setDateStyle(0);
    EXPECT_TRUE(pattern.date().contains('-')); // "12-12-26": slashes became dashes
    pattern.setDateStyle(1);
    EXPECT_TRUE(pattern.date().contains(QLocale().monthName(QDate::currentDate().month(), QLocale::ShortFormat)));
    pattern.setDateStyle(3);
    EXPECT_EQ(pattern.date(), "");
    QLocale::setDefault(saved);
}

TEST(FilenamePattern, DateStylesFollowTheLocale)
{
    // Noon UTC is the 12th in every time zone within eleven hours of it.
    const QDateTime when(QDate(2026, 12, 12), QTime(12, 0), Qt::UTC);
    // For styles 0 and 1 the whole date is compared. Style 2 adds a time that depends on the local
    // time zone, so only its date part is compared.
    const struct {
        const char *locale;
        unsigned style;
        const char *expected; // the whole name, or for the long style its date part
    } cases[] = {
        {"en_US", 0, "12-12-26"},
        {"en_US", 1, "Dec 12 2026"},
        {"en_US", 2, "December 12 2026"},
        {"en_GB", 1, "12 Dec 2026"},
        {"de_DE", 0, "12.12.26"},
        {"de_DE", 1, "12.12.2026"},
        {"de_DE", 2, "12. Dezember 2026"},
    };
    VQFilenamePattern pattern;
    for (const auto &c : cases) {
        pattern.setDateStyle(c.style);
        // dateForLocale takes the time and the locale as arguments, so neither the clock nor the
        // default locale affects these results.
        const QString date = pattern.dateForLocale(when, QLocale(QLatin1String(c.locale)));
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.style) + ": " + date.toStdString());
        if (c.style < 2) {
            EXPECT_EQ(date, QLatin1String(c.expected));
        } else {
            // The long style: the date without a weekday, then the time with seconds.
            EXPECT_TRUE(date.startsWith(QLatin1String(c.expected)));
            // The time's separators come out as dots and the seconds are included, so 12:00:00
            // gives a name containing .00.00.
            EXPECT_TRUE(date.contains(QLatin1String(".00.00")));
            // Neither the English nor the German weekday name for this Saturday appears.
            EXPECT_FALSE(date.contains(QLatin1String("Saturday")) || date.contains(QLatin1String("Samstag")));
        }
    }
}

TEST(FilenamePattern, DatesHoldOnEveryDisk)
{
    // What FAT, exFAT and SMB shares refuse in a name, in any locale and style.
    const QDateTime when(QDate(2026, 12, 13), QTime(4, 3, 42), Qt::UTC);
    // The time has non-zero hours, minutes and seconds, so whatever separator a locale puts
    // between them shows up in the long style and is checked. The locales include right-to-left
    // and East Asian scripts.
    VQFilenamePattern pattern;
    for (const char *locale : {"en_US", "en_GB", "de_DE", "fr_FR", "fr_CA", "ja_JP", "zh_CN", "ar_EG", "fa_IR", "he_IL", "fi_FI", "ko_KR"})
        for (unsigned style : {0u, 1u, 2u}) {
            pattern.setDateStyle(style);
            const QString date = pattern.dateForLocale(when, QLocale(QLatin1String(locale)));
            SCOPED_TRACE(std::string(locale) + " " + std::to_string(style) + ": " + date.toStdString());
            EXPECT_FALSE(date.isEmpty());
            // The nine characters that those file systems reject in a name.
            for (const QChar refused : QStringLiteral(":/\\*?\"<>|"))
                EXPECT_FALSE(date.contains(refused)) << QString(refused).toStdString();
        }
}

TEST(UniqueFilename, SkipsTakenNamesOnDiskAndInTheBatch)
{
    // a.png and a_Watermarked_1.png already exist, so the next free name for a.png is
    // a_Watermarked_2.png. b.png is free on disk unless the predicate marks it as taken.
    QTemporaryDir dir;
    for (const char *name : {"a.png", "a_Watermarked_1.png"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(VQUniqueFilename::URLWithValidFilename(dir.path(), "a.png"), dir.filePath("a_Watermarked_2.png"));
    EXPECT_EQ(VQUniqueFilename::URLWithValidFilename(dir.path(), "b.png"), dir.filePath("b.png"));
    // A name taken by another image in the same batch counts as taken, so numbering starts at
    // _Watermarked_1.
    const auto reserved = [&](const QString &path) { return path == dir.filePath("b.png"); };
    EXPECT_EQ(VQUniqueFilename::URLWithValidFilename(dir.path(), "b.png", reserved),
              dir.filePath("b_Watermarked_1.png"));
    // Names that would leave the folder stay inside it.
    for (const char *hostile : {"..", ".", "", "../escape.jpg"}) {
        // Whatever the requested name, the returned path's folder is the target folder itself.
        const QString path = VQUniqueFilename::URLWithValidFilename(dir.path(), hostile);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath()) << hostile;
    }
}

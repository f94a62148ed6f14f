// Every image type the application reads is offered by the open dialog and announced by
// the desktop entry and the metainfo, so that file managers offer Quillon for it.

#include "VQMainController.h"
#include "imageio/VQImageSource.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Returns the text of a file under the source directory given at build time, decoded as UTF-8. A
// file that cannot be opened records a non-fatal failure naming its path, and readAll then yields
// an empty string, so the checks below fail rather than crash.
QString readSource(const char *relative)
{
    QFile file(QStringLiteral(QUILLON_SOURCE_DIR "/") + QString::fromLatin1(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative;
    return QString::fromUtf8(file.readAll());
}

TEST(DesktopEntry, EveryReadableTypeIsOfferedAndAnnounced)
{
    // Each row ties an identifier the image reader may list to the MIME type the desktop entry and
    // metainfo must announce and the glob the open dialog must offer. Rows whose identifier this
    // build cannot read are skipped rather than failed.
    const struct {
        const char *type;
        const char *mime;
        const char *pattern;
    } types[] = {
        {"public.jpeg", "image/jpeg", "*.jpg"},  {"public.png", "image/png", "*.png"},
        {"public.tiff", "image/tiff", "*.tif"},  {"org.webmproject.webp", "image/webp", "*.webp"},
        {"com.compuserve.gif", "image/gif", "*.gif"}, {"com.microsoft.bmp", "image/bmp", "*.bmp"},
        {"public.heic", "image/heic", "*.heic"}, {"public.heif", "image/heif", "*.heif"},
        {"public.avif", "image/avif", "*.avif"},
    };
    const QString desktop = readSource("app/desktop/com.talvenor.Quillon.desktop");
    const QString metainfo = readSource("app/desktop/com.talvenor.Quillon.metainfo.xml");
    // MultilineOption makes ^ and $ match at each line, so only the value of the MimeType= line is
    // captured, without its newline.
    const QRegularExpressionMatch mimeLine = QRegularExpression(QStringLiteral("^MimeType=(.*)$"),
                                                                QRegularExpression::MultilineOption)
                                                 .match(desktop);
    ASSERT_TRUE(mimeLine.hasMatch());
    // The value is a semicolon list that usually ends in ';'. SkipEmptyParts drops the empty piece
    // after the last separator, so "image/jpeg;image/png;" gives exactly two entries.
    const QStringList announced = mimeLine.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Only the first name filter is checked, and it must list every readable pattern. An empty
    // filter list gives an empty string, which fails every pattern check.
    const QString filter = VQMainController::openNameFilters().value(0);
    const QStringList readable = VQImageSource::readableTypeIdentifiers();
    for (const auto &t : types) {
        if (!readable.contains(QString::fromLatin1(t.type)))
            continue;
        SCOPED_TRACE(t.type);
        EXPECT_TRUE(announced.contains(QString::fromLatin1(t.mime)));
        // The metainfo is searched as plain text for a whole mediatype element, so the MIME type
        // appearing anywhere else in the file does not count.
        EXPECT_TRUE(metainfo.contains(QStringLiteral("<mediatype>%1</mediatype>").arg(QString::fromLatin1(t.mime))));
        EXPECT_TRUE(filter.contains(QString::fromLatin1(t.pattern))) << qPrintable(filter);
    }
    // A Version value Debian's desktop-file-validate accepts.
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nVersion=1.4\n")) || desktop.contains(QStringLiteral("\nVersion=1.0\n")));
}

} // namespace

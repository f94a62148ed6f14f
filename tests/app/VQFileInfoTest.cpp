// The file-information popup's values.

#include "VQFileInfoViewController.h"
#include "imageio/VQImageSource.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileInfoTest, DimensionsStandUpright)
{
    // Written without group separators, whatever the machine's locale.
    const QLocale previous;
    // The C locale writes numbers with no group separators, so these strings hold on any machine.
    // The earlier default is restored at the end.
    QLocale::setDefault(QLocale::c());
    // With orientations 5 to 8, width and height swap places in the text. With 0, 1, 3 and 9 they
    // stay in order.
    const struct {
        double width, height;
        unsigned orientation;
        const char *expected;
    } cases[] = {
        {4000, 3000, 6, "3000 x 4000 pixels"}, {4000, 3000, 8, "3000 x 4000 pixels"},
        {4000, 3000, 5, "3000 x 4000 pixels"}, {4000, 3000, 7, "3000 x 4000 pixels"},
        {4000, 3000, 1, "4000 x 3000 pixels"}, {4000, 3000, 0, "4000 x 3000 pixels"},
        {4000, 3000, 3, "4000 x 3000 pixels"}, {4000, 3000, 9, "4000 x 3000 pixels"},
        {640.4, 479.6, 1, "640 x 480 pixels"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VQFileInfoViewController::dimensionsText(c.width, c.height, c.orientation), QString::fromLatin1(c.expected))
            << c.orientation;
    QLocale::setDefault(previous);
}

// Numbers are shown the way the person's locale writes them.
TEST(FileInfoTest, DimensionsInTheLocalesForm)
{
    const QLocale previous;
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        const char *expected;
    } cases[] = {
        {QLocale::German, QLocale::Germany, "6.000 x 4.000 pixels"},
        {QLocale::English, QLocale::UnitedStates, "6,000 x 4,000 pixels"},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(c.language, c.territory));
        // The same 6000 x 4000 size is grouped with dots in German and with commas in US English.
        EXPECT_EQ(VQFileInfoViewController::dimensionsText(6000, 4000, 1), QString::fromUtf8(c.expected)) << c.expected;
    }
    QLocale::setDefault(previous);
}

TEST(FileInfoTest, SizesAreDecimalWithOneDecimal)
{
    QTemporaryDir dir;
    const struct {
        qint64 bytes;
        const char *expected;
    } cases[] = {{2'400'000, "2.4 MB"}, {1'000, "1.0 kB"}, {512, "512 bytes"}};
    for (const auto &c : cases) {
        // One file is reused, truncated and resized to each exact byte count in turn.
        QFile file(dir.filePath(QStringLiteral("f")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(c.bytes));
        file.close();
        EXPECT_EQ(VQFileInfoViewController::fileSizeForPath(file.fileName()), QString::fromLatin1(c.expected));
    }
    // A file that does not exist reports 0 bytes.
    EXPECT_EQ(VQFileInfoViewController::fileSizeForPath(dir.filePath(QStringLiteral("missing"))), QStringLiteral("0 bytes"));
}

TEST(FileInfoTest, ANullPathChangesNothing)
{
    VQFileInfoViewController info;
    info.setFilePath(QStringLiteral("/tmp/holiday.jpg"));
    // A null path is ignored, so the earlier path and its filename field stay.
    info.setFilePath(QString());
    EXPECT_EQ(info.filePath(), QStringLiteral("/tmp/holiday.jpg"));
    EXPECT_EQ(info.filenameTextField()->text(), QStringLiteral("holiday.jpg"));
}

} // namespace

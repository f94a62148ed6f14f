/*
 * Tests for the image list model and its strip items. Each test builds real files in a
 * QTemporaryDir, then drives VQModel through addURL and addURLs and checks counts, order, presets,
 * change notifications and the reasons files are left out. Other tests cover bookmark refresh
 * after a file is replaced, appending on one thread while another reads, and the title, subtitle
 * and image source of a single VQImage.
 */
#include "pipeline/VQImage.h"
#include "pipeline/VQModel.h"
#include "runtime/VQNotificationCenter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// Writes an 8x6 solid image in the given format. The ASSERT_TRUE only returns from this void
// helper, so the calling test keeps running even if saving failed.
void writeImage(const QString &path, const char *format = "PNG")
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path, format));
}

} // namespace

TEST(ImageList, FoldersAreWalkedForReadableImagesOnly)
{
    QTemporaryDir dir;
    // mkpath creates both levels, so c.png ends up inside a hidden folder beneath sub.
    QDir(dir.path()).mkpath("sub/.hidden-folder");
    writeImage(dir.filePath("a.png"));
    writeImage(dir.filePath("sub/b.jpg"), "JPEG");
    writeImage(dir.filePath(".hidden.png"));
    writeImage(dir.filePath("sub/.hidden-folder/c.png"));
    writeImage(dir.filePath("misnamed.txt")); // a PNG whatever its name says
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, not a photo");
    text.close();

    VQModel model;
    int posted = 0;
    auto token = VQNotificationCenter::defaultCenter().addObserver(kVQModelChanged, [&](const VQNotification &) { ++posted; });
    const QUuid preset = QUuid::createUuid();
    // Three are expected: a.png, misnamed.txt (judged by its contents, not its name) and
    // sub/b.jpg. Hidden files, anything in the hidden folder and the text-only notes.jpg are
    // skipped, and the whole call posts a single change notification.
    EXPECT_EQ(model.addURLs({dir.path()}, preset), 3);
    EXPECT_EQ(posted, 1);
    QStringList names;
    for (qsizetype i = 0; i < model.count(); ++i)
        names << QFileInfo(model.URLAtIndex(i)).fileName();
    // The order shows top-level files coming before the contents of the subfolder.
    EXPECT_EQ(names, (QStringList{"a.png", "misnamed.txt", "b.jpg"}));
    EXPECT_EQ(model.objectAtIndex(0)->presetID(), preset);
    // An index equal to count() is out of range and yields nullptr, and an empty string below,
    // instead of failing.
    EXPECT_EQ(model.objectAtIndex(model.count()), nullptr);
    EXPECT_EQ(model.URLAtIndex(model.count()), QString());

    // The same file again, by path or by URL, adds nothing.
    EXPECT_EQ(model.addURLs({dir.filePath("a.png"), "file://" + dir.filePath("a.png")}, preset), 0);
    EXPECT_EQ(model.addURL(dir.filePath("missing.png"), preset), 0);

    // Removing indexes 0 and 2 of the three leaves only misnamed.txt and posts a second
    // notification.
    model.removeObjectsAtIndexes({0, 2});
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(posted, 2);
    const QUuid other = QUuid::createUuid();
    model.updateObjectsToPresetID(other);
    EXPECT_EQ(model.objectAtIndex(0)->presetID(), other);
}

TEST(ImageList, ReplacedFileStillResolvesAndMissingFileDoesNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.png");
    writeImage(path);
    VQModel model;
    model.addURL(path, QUuid());
    // The bookmark is kept so it can be compared once the file has been swapped underneath the
    // model.
    const QByteArray before = model.objectAtIndex(0)->bookmark();

    // Another program replaces the file: a new file renamed over the old one, so the name
    // now has another inode.
    writeImage(dir.filePath("other.png"));
    // POSIX rename overwrites the destination in one step, whereas QFile::rename refuses when the
    // target name already exists.
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("other.png")).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(model.URLAtIndex(0), path);
    EXPECT_NE(model.objectAtIndex(0)->bookmark(), before); // refreshed

    ASSERT_TRUE(QFile::remove(path));
    // Once the file is gone the bookmark no longer resolves, and the URL comes back empty.
    EXPECT_EQ(model.URLAtIndex(0), QString());
}

TEST(ImageList, AppendingWhileOthersRead)
{
    QTemporaryDir dir;
    for (int i = 0; i < 40; ++i)
        writeImage(dir.filePath(QString("img%1.png").arg(i, 2, 10, QChar('0'))));
    VQModel model;
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    // The reader spins until done, counting any entry with an empty bookmark or a null last
    // object. Either would mean it saw an entry that was not fully added.
    std::thread reader([&] {
        while (!done) {
            for (const auto &entry : model.allObjects())
                bad += entry->bookmark().isEmpty();
            const qsizetype n = model.count();
            if (n > 0 && !model.objectAtIndex(n - 1))
                ++bad;
        }
    });
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i)
            model.addURL(dir.filePath(QString("img%1.png").arg(i, 2, 10, QChar('0'))), QUuid());
    });
    writer.join();
    // done is set only after the writer has joined, so the reader overlaps the entire run of 40
    // appends.
    done = true;
    reader.join();
    EXPECT_EQ(model.count(), 40);
    EXPECT_EQ(bad, 0);
}

TEST(ImageList, StripItemDescribesItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("holiday photo.png");
    writeImage(path);
    EXPECT_EQ(VQImage::imageWithURL(QString()), nullptr);
    const auto item = VQImage::imageWithURL(path);
    ASSERT_TRUE(item);
    // The title is percent-encoded, so the space in the file name appears as %20.
    EXPECT_EQ(item->imageTitle(), "holiday%20photo.png");
    EXPECT_TRUE(item->imageUID().startsWith("file:///"));
    // The subtitle must include the file's byte size and is printed if the check fails.
    EXPECT_TRUE(item->imageSubtitle().contains(QString::number(QFileInfo(path).size()))) << qPrintable(item->imageSubtitle());
    ASSERT_TRUE(item->copyCGImageSource());
    EXPECT_EQ(item->copyCGImageSource()->pixelSize(), QSizeF(8, 6));
}

// Every file named and left out is reported with the command line's reason; files inside a
// folder that are not images are left alone quietly, a corrupt image among them is named.
TEST(ImageList, FilesLeftOutAreNamedWithTheirReason)
{
    QTemporaryDir dir;
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    writeImage(dir.filePath("good.jpg"), "JPEG");
    const QString text = write("notes.txt", "just some text");
    const QString fake = write("fake.jpg", "not a photo, whatever its name says");
    const QString corrupt = write("corrupt.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(3000, '\x5A'));
    QDir(dir.path()).mkpath("folder");
    writeImage(dir.filePath("folder/inside.png"));
    write("folder/sidecar.xmp", "<x:xmpmeta/>");
    // Inside a folder, sidecar.xmp is passed over without a report, but this broken image is named
    // in the rejections.
    const QString corruptInside = write("folder/broken.png", QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(100, '\0'));
    const QString missing = dir.filePath("gone.jpg");

    VQModel model;
    QList<VQModel::Rejection> rejected;
    // good.jpg is listed twice: the first copy is added and the second is rejected as a duplicate,
    // giving 2 together with folder/inside.png.
    const int added = model.addURLs({dir.filePath("good.jpg"), text, fake, corrupt, missing, dir.filePath("folder"),
                                     dir.filePath("good.jpg")},
                                    QUuid::createUuid(), &rejected);
    EXPECT_EQ(added, 2); // good.jpg and folder/inside.png
    const QString notAnImage = QStringLiteral("not an image Quillon can read");
    const QList<VQModel::Rejection> expected{
        {text, notAnImage},
        {fake, notAnImage},
        {corrupt, notAnImage},
        {missing, QStringLiteral("no such file or folder")},
        {corruptInside, notAnImage},
        {dir.filePath("good.jpg"), QStringLiteral("the same file as another in the list")},
    };
    // Checking the size and then each expected entry with contains() leaves the order of the
    // rejections free.
    EXPECT_EQ(rejected.size(), expected.size());
    for (const VQModel::Rejection &want : expected)
        EXPECT_TRUE(rejected.contains(want)) << qPrintable(want.path) << ": " << qPrintable(want.reason);
}

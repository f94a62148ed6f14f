#include "TestSupport.h"
#include "files/VQContainer.h"
#include "archive/VQKeyedArchiver.h"
#include "pipeline/VQPresetManager.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Each test gets a container of its own.
class PresetStore : public ::testing::Test
{
protected:
    QString archivePath() const { return dir.path() + "/Quillon/presets.bin"; }
    QByteArray archiveBytes() const
    {
        QFile file(archivePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeArchive(const QByteArray &bytes)
    {
        QDir().mkpath(dir.path() + "/Quillon");
        QFile file(archivePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList storedNames()
    {
        VQPresetManager reread(false);
        QStringList names;
        for (const auto &preset : reread.allPresets())
            names << preset->name();
        return names;
    }

    VQTestContainer dir;
};

} // namespace

TEST_F(PresetStore, FirstRunWritesDefault)
{
    VQPresetManager store(false);
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.firstPreset()->name(), "Default");
    ASSERT_TRUE(store.waitForPendingSaves());
    EXPECT_TRUE(QFile::exists(archivePath()));
    EXPECT_EQ(storedNames(), QStringList{"Default"});
}

TEST_F(PresetStore, LookupsAndEditsAreSaved)
{
    VQPresetManager store(false);
    auto first = VQPreset::presetWithName("Twin");
    auto second = VQPreset::presetWithName("Twin");
    store.insertObject(first, 1);
    store.insertObject(second, 2);
    EXPECT_EQ(store.presetWithName("Twin"), first);
    EXPECT_EQ(store.presetWithID(second->uuid()), second);
    EXPECT_EQ(store.presetAtIndex(-1), nullptr);
    EXPECT_EQ(store.presetAtIndex(store.count()), nullptr);

    store.removeObjectFromPresetsAtIndex(0);
    ASSERT_TRUE(store.waitForPendingSaves());
    EXPECT_EQ(storedNames(), (QStringList{"Twin", "Twin"}));
}

TEST_F(PresetStore, RapidSavesLeaveTheLastList)
{
    VQPresetManager store(false);
    auto preset = store.firstPreset();
    for (int i = 0; i < 20; ++i) {
        preset->setName(QString("Name %1").arg(i));
        store.savePresets();
    }
    ASSERT_TRUE(store.waitForPendingSaves());
    EXPECT_EQ(storedNames(), QStringList{"Name 19"});
    // No temporary files are left in the folder.
    EXPECT_EQ(QDir(dir.path() + "/Quillon").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PresetStore, UnreadableFileIsKeptAsideNotLost)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray("not an archive at all")},
        {"foreign root", VQKeyedArchiver::archivedDataWithRootObject(QString("a string root"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path() + "/Quillon").removeRecursively();
        writeArchive(c.bytes);
        {
            VQPresetManager store(false);
            EXPECT_EQ(store.count(), 0);
            EXPECT_EQ(store.firstPreset(), nullptr);
            EXPECT_TRUE(store.loadFailed());
            EXPECT_EQ(archiveBytes(), c.bytes); // loading does not touch it

            store.insertObject(VQPreset::presetWithName("Fresh"), 0);
            ASSERT_TRUE(store.waitForPendingSaves());
        }
        EXPECT_EQ(storedNames(), QStringList{"Fresh"});
        const QStringList aside = QDir(dir.path() + "/Quillon").entryList({"presets.bin.unreadable-*"});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.path() + "/Quillon/" + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
    }
}

TEST_F(PresetStore, SweepDeletesOrphansAndKeepsLivePictures)
{
    // The files are there before the store reads presets.bin: what no preset names goes.
    auto picture = std::make_shared<VQWatermark>(VQWatermarkTypeImage);
    const QString images = VQContainer::imagesFolder();
    const QString live = images + "/" + picture->uuidString() + ".png";
    const QString orphan = images + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png";
    const QString stray = images + "/notes.txt";
    const QString writing = images + "/.quillon-tmp-picture.png.ABCDEF";
    for (const QString &path : {live, orphan, stray, writing}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // a write at closing would make the file new again
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    VQPresetManager store(false);
    store.firstPreset()->insertWatermark(picture, 0);
    store.cleanupOrphanedPresetAssets(10);
    ASSERT_TRUE(VQTestSpinUntil([&] { return !QFile::exists(orphan); }));
    EXPECT_FALSE(QFile::exists(stray));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(writing));
}

// Two processes on one container: the window's store and an import from the command line
// (or the extension beside the window). The older store's sweep must not delete what the
// newer one added.
TEST_F(PresetStore, SweepKeepsPicturesOfPresetsAnotherStoreAdded)
{
    VQPresetManager first(false);
    const QString images = VQContainer::imagesFolder();
    const auto writePicture = [](const QString &path, qint64 ageSeconds) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // a write at closing would make the file new again
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };

    // The second store imports a preset whose picture it writes and names in presets.bin.
    VQPresetManager second(false);
    auto imported = std::make_shared<VQPreset>();
    imported->setName("Imported");
    auto picture = std::make_shared<VQWatermark>(VQWatermarkTypeImage);
    imported->insertWatermark(picture, 0);
    const QString importedPath = images + "/" + picture->uuidString() + ".png";
    writePicture(importedPath, 0);
    second.insertObject(imported, 1);
    ASSERT_TRUE(second.waitForPendingSaves());

    // A picture written after the first store's reading whose preset is not saved yet, and
    // one named by presets.bin although its file looks older than that reading.
    const QString unsaved = images + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png";
    writePicture(unsaved, 0);
    auto older = std::make_shared<VQWatermark>(VQWatermarkTypeImage);
    imported->insertWatermark(older, 1);
    const QString olderPath = images + "/" + older->uuidString() + ".png";
    writePicture(olderPath, 3600);
    second.savePresets();
    ASSERT_TRUE(second.waitForPendingSaves());
    // An old picture nobody names still goes.
    const QString orphan = images + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png";
    writePicture(orphan, 3600);

    first.sweepOrphanedPresetAssets();
    EXPECT_TRUE(QFile::exists(importedPath));
    EXPECT_TRUE(QFile::exists(unsaved));
    EXPECT_TRUE(QFile::exists(olderPath));
    EXPECT_FALSE(QFile::exists(orphan));

    // An unreadable presets.bin tells nothing about what is named: nothing is swept.
    writePicture(orphan, 3600);
    writeArchive("not an archive");
    first.sweepOrphanedPresetAssets();
    EXPECT_TRUE(QFile::exists(orphan));
}

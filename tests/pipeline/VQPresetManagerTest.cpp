#include "TestSupport.h"
#include "files/VQContainer.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "VQMacArchiveFixtures.h"
#include "pipeline/VQPresetManager.h"
#include "model/VQTextWatermark.h"
#include "runtime/VQNotificationCenter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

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

namespace {

QStringList namesOf(const QList<VQPresetPtr> &presets)
{
    QStringList names;
    for (const auto &preset : presets)
        names << preset->name();
    return names;
}

} // namespace

// Two stores on one file, as the window and the command line are: whatever each changed
// since it last read or wrote the file survives the other's save, preset by preset.
TEST_F(PresetStore, SavesMergeWhatAnotherStoreWroteMeanwhile)
{
    using Edit = std::function<void(VQPresetManager &)>;
    const auto add = [](const char *name) {
        return Edit([=](VQPresetManager &store) { store.insertObject(VQPreset::presetWithName(name), store.count()); });
    };
    const auto rename = [](const char *from, const char *to) {
        return Edit([=](VQPresetManager &store) {
            store.presetWithName(from)->setName(to);
            store.savePresets();
        });
    };
    const auto remove = [](const char *name) {
        return Edit([=](VQPresetManager &store) {
            store.removeObjectFromPresetsAtIndex(store.allPresets().indexOf(store.presetWithName(name)));
        });
    };
    struct Case {
        const char *name;
        Edit other;  // saved first, by the store that read the file second
        Edit window; // saved last, by the store that read the file first
        QStringList expected;
    };
    const Case cases[] = {
        {"both add", add("Imported"), add("Mine"), {"Default", "Keep", "Imported", "Mine"}},
        {"other adds, window edits", add("Imported"), rename("Keep", "Kept"), {"Default", "Kept", "Imported"}},
        {"other removes an untouched one", remove("Keep"), add("Mine"), {"Default", "Mine"}},
        {"other removes one the window changed", remove("Keep"), rename("Keep", "Kept"), {"Default", "Kept"}},
        {"window removes one the other changed", rename("Keep", "Theirs"), remove("Keep"), {"Default", "Theirs"}},
        {"other changes, window changes another", rename("Keep", "Theirs"), rename("Default", "Mine"),
         {"Mine", "Theirs"}},
        {"both change one: the window's save stands", rename("Keep", "Theirs"), rename("Keep", "Mine"),
         {"Default", "Mine"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path() + "/Quillon").removeRecursively();
        {
            VQPresetManager seed(false);
            seed.insertObject(VQPreset::presetWithName("Keep"), 1);
            ASSERT_TRUE(seed.waitForPendingSaves());
        }
        VQPresetManager window(false);
        const VQPresetPtr untouched = window.presetWithName("Default");
        {
            VQPresetManager other(false);
            c.other(other);
            ASSERT_TRUE(other.waitForPendingSaves());
        }
        c.window(window);
        ASSERT_TRUE(window.waitForPendingSaves());
        EXPECT_EQ(storedNames(), c.expected);

        // The window then takes the other's part in, keeping its own objects.
        window.reloadFromDisk();
        EXPECT_EQ(namesOf(window.allPresets()), c.expected);
        if (window.presetWithName("Default")) {
            EXPECT_EQ(window.presetWithName("Default"), untouched);
        }
    }
}

// A store that reloads takes in presets that appeared, changed or went, keeps the objects
// of the others, says so around it, and does not react to its own saves.
TEST_F(PresetStore, ReloadTakesInAnotherStoresChangesAndKeepsObjects)
{
    VQPresetManager seed(false);
    seed.insertObject(VQPreset::presetWithName("Changed"), 1);
    seed.insertObject(VQPreset::presetWithName("Removed"), 2);
    ASSERT_TRUE(seed.waitForPendingSaves());

    VQPresetManager window(false);
    const VQPresetPtr keptObject = window.presetWithName("Default");
    const VQPresetPtr changedObject = window.presetWithName("Changed");
    QStringList heard;
    auto &center = VQNotificationCenter::defaultCenter();
    VQNotificationToken will = center.addObserver(kVQPresetStoreWillReload, [&](const VQNotification &note) {
        if (std::any_cast<const VQPresetManager *>(note.object) == &window)
            heard << "will";
    });
    VQNotificationToken did = center.addObserver(kVQPresetStoreDidReload, [&](const VQNotification &note) {
        if (std::any_cast<const VQPresetManager *>(note.object) == &window)
            heard << "did:" + namesOf(window.allPresets()).join(",");
    });

    // Its own save is not a change from outside.
    window.savePresets();
    ASSERT_TRUE(window.waitForPendingSaves());
    EXPECT_FALSE(window.reloadFromDisk());
    EXPECT_TRUE(heard.isEmpty());

    seed.presetWithName("Changed")->setResizeValue(2048);
    seed.removeObjectFromPresetsAtIndex(2);
    seed.insertObject(VQPreset::presetWithName("Imported"), 1);
    ASSERT_TRUE(seed.waitForPendingSaves());
    EXPECT_TRUE(window.reloadFromDisk());
    EXPECT_EQ(heard, (QStringList{"will", "did:Default,Imported,Changed"}));
    EXPECT_EQ(window.presetWithName("Default"), keptObject);
    EXPECT_EQ(window.presetWithName("Changed"), changedObject);
    EXPECT_EQ(changedObject->resizeValue(), 2048);
    // Nothing of the window's needed writing back: the file is the other store's.
    ASSERT_TRUE(window.waitForPendingSaves());
    EXPECT_EQ(storedNames(), (QStringList{"Default", "Imported", "Changed"}));
}

// A file that turns unreadable under a store is never saved over; the store keeps its
// presets, says so, and on the person's word moves the file aside and saves.
TEST_F(PresetStore, FileTurnedUnreadableIsNotSavedOver)
{
    VQPresetManager store(false);
    ASSERT_TRUE(store.waitForPendingSaves());
    const QByteArray garbage("cut short");
    writeArchive(garbage);
    store.firstPreset()->setName("Edited");
    store.savePresets();
    store.waitForPendingSaves();
    EXPECT_EQ(archiveBytes(), garbage);
    EXPECT_TRUE(store.status().unreadable);
    EXPECT_FALSE(store.status().reason.isEmpty());
    EXPECT_EQ(namesOf(store.allPresets()), QStringList{"Edited"});
    EXPECT_FALSE(store.reloadFromDisk());
    EXPECT_EQ(namesOf(store.allPresets()), QStringList{"Edited"});

    ASSERT_TRUE(store.keepUnreadableAside());
    ASSERT_TRUE(store.waitForPendingSaves());
    EXPECT_FALSE(store.status().unreadable);
    EXPECT_EQ(storedNames(), QStringList{"Edited"});
    QFile kept(store.keptAsidePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    EXPECT_EQ(VQPresetManager::latestKeptAside(archivePath()), store.keptAsidePath());
}

// Starting afresh after an unreadable file moves it aside under a dated name, never over an
// earlier one, and leaves the pictures where they are.
TEST_F(PresetStore, StartingFreshKeepsEveryUnreadableFile)
{
    const QString images = VQContainer::imagesFolder();
    const QString picture = images + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png";
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QString dated = archivePath() + ".unreadable-" + QDate::currentDate().toString("yyyy-MM-dd");
    QStringList kept;
    for (const QByteArray &bytes : {QByteArray("first damage"), QByteArray("second damage")}) {
        writeArchive(bytes);
        VQPresetManager store(false);
        ASSERT_TRUE(store.loadFailed());
        EXPECT_TRUE(store.status().unreadable);
        ASSERT_TRUE(store.startFresh());
        ASSERT_TRUE(store.waitForPendingSaves());
        EXPECT_FALSE(store.loadFailed());
        EXPECT_FALSE(store.status().unreadable);
        EXPECT_EQ(namesOf(store.allPresets()), QStringList{"Default"});
        kept << store.keptAsidePath();
        QFile aside(store.keptAsidePath());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
    }
    EXPECT_EQ(kept, (QStringList{dated, dated + "-2"}));
    EXPECT_EQ(storedNames(), QStringList{"Default"});
    EXPECT_TRUE(QFile::exists(picture));
    // The files kept aside may name the picture: the sweep leaves it, even once it is old.
    QFile old(picture);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    old.close();
    VQPresetManager later(false);
    later.sweepOrphanedPresetAssets();
    EXPECT_TRUE(QFile::exists(picture));
}

// A folder that cannot be written (read-only, or a full disk): the store says so and keeps
// the edit; once the folder can be written again, the next save writes it.
TEST_F(PresetStore, UnwritableFolderKeepsTheEditUntilASaveSucceeds)
{
    struct Case {
        const char *name;
        bool readOnly; // else the disk is full
    };
    for (const Case &c : {Case{"read-only", true}, Case{"full disk", false}}) {
        SCOPED_TRACE(c.name);
        VQTestSmallFileSystem disk(256);
        if (!disk.isMounted())
            GTEST_SKIP() << "mounting a small file system is not allowed here";
        VQContainer::setContainerPathOverride(disk.path());
        {
            VQPresetManager seed(false);
            ASSERT_TRUE(seed.waitForPendingSaves());
        }
        const QString filler = disk.path() + "/filler";
        if (c.readOnly) {
            ASSERT_TRUE(disk.setReadOnly(true));
        } else {
            QFile fill(filler);
            ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (fill.write(block) == block.size() && fill.flush()) {
            }
        }
        {
            VQPresetManager store(false);
            // A read-only folder is said at once, before anything is lost on it.
            EXPECT_EQ(store.status().notSaved, c.readOnly);
            store.firstPreset()->setName("Edited");
            store.firstPreset()->addWatermark(VQTextWatermark::textWatermark());
            store.savePresets();
            EXPECT_FALSE(store.waitForPendingSaves());
            EXPECT_TRUE(store.status().notSaved);
            EXPECT_FALSE(store.status().reason.isEmpty());
            EXPECT_EQ(namesOf(store.allPresets()), QStringList{"Edited"});
            EXPECT_EQ(QDir(disk.path() + "/Quillon").entryList(QDir::Files | QDir::Hidden),
                      QStringList{"presets.bin"}); // nothing half-written is left

            if (c.readOnly)
                ASSERT_TRUE(disk.setReadOnly(false));
            else
                ASSERT_TRUE(QFile::remove(filler));
            store.savePresets();
            EXPECT_TRUE(store.waitForPendingSaves());
            EXPECT_FALSE(store.status().notSaved);
        }
        EXPECT_EQ(storedNames(), QStringList{"Edited"});
        VQContainer::setContainerPathOverride(dir.path());
    }
}

// A real second process saving as fast as it can while a watching store edits its own
// preset: neither loses the other's presets, and the watching store ends with the file's list.
TEST_F(PresetStore, AWatchingStoreAndABusyProcessKeepEachOthersPresets)
{
    VQPresetManager window(false);
    window.watchForChanges();
    auto mine = VQPreset::presetWithName("Mine 0");
    window.insertObject(mine, 1);
    ASSERT_TRUE(window.waitForPendingSaves());

    QProcess saver;
    saver.start(QStringLiteral(QUILLON_PRESET_SAVER), {"--container", dir.path()});
    ASSERT_TRUE(saver.waitForStarted(10000));
    ASSERT_TRUE(saver.waitForReadyRead(30000)) << "the saver never saved";
    for (int i = 1; i <= 30; ++i) {
        mine->setName(QStringLiteral("Mine %1").arg(i));
        window.savePresets();
        VQTestSpin(10); // the window takes in what it sees meanwhile
        if (i % 5 == 0) {
            // Whoever wrote last, the file holds the window's preset.
            const QStringList now = storedNames();
            EXPECT_TRUE(std::any_of(now.begin(), now.end(), [](const QString &n) { return n.startsWith("Mine"); }))
                << qPrintable(now.join(", "));
        }
    }
    ::kill(pid_t(saver.processId()), SIGKILL);
    ASSERT_TRUE(saver.waitForFinished(10000));

    ASSERT_TRUE(window.waitForPendingSaves());
    window.reloadFromDisk();
    ASSERT_TRUE(window.waitForPendingSaves());
    const QStringList onDisk = storedNames();
    EXPECT_EQ(onDisk.count("Mine 30"), 1) << qPrintable(onDisk.join(", "));
    for (const QString &name : onDisk)
        EXPECT_TRUE(name == "Mine 30" || !name.startsWith("Mine")) << qPrintable(name);
    EXPECT_TRUE(onDisk.contains("Default"));
    EXPECT_EQ(window.presetWithName("Mine 30"), mine); // the same object all along
    EXPECT_EQ(namesOf(window.allPresets()), onDisk);
}

// The store refuses a file holding objects of classes it does not know; the colours and
// fonts a Mac writes, in all their forms, are not such objects.
TEST_F(PresetStore, MacColoursAndFontsAreNotTakenForUnknownClasses)
{
    std::vector<VQMacFixture> fixtures = VQMacColorFixtures();
    for (VQMacFixture &font : VQMacFontFixtures())
        fixtures.push_back(font);
    for (const VQMacFixture &fixture : fixtures) {
        QString error;
        QStringList notes;
        VQKeyedUnarchiver::unarchivedObject(fixture.archive, VQPresetManager::archiveClassNames(), &error, &notes);
        for (const QString &note : notes)
            EXPECT_FALSE(note.contains("class")) << fixture.name << ": " << qPrintable(note);
    }
}

// The window and the preset store on disk: a store that cannot be read or written, or that
// misses pictures, is told in the window without losing anything, at start and while
// editing; changes other programs make to presets.bin are taken in as they happen.
#include "VQEditingController.h"
#include "VQMainController.h"
#include "VQPresetListModel.h"
#include "VQPresetStoreAlert.h"
#include "VQPresetStoreBanner.h"
#include "VQPresetStoreMonitor.h"
#include "VQPresetViewController.h"
#include "VQShellTestSupport.h"
#include "VQUndoHistory.h"
#include "TestSupport.h"
#include "archive/VQKeyedArchiver.h"
#include "editor/VQEditorView.h"
#include "files/VQAtomicFile.h"
#include "files/VQContainer.h"
#include "model/VQImageWatermark.h"
#include "model/VQShapeWatermark.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetManager.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QAction>
#include <QAbstractButton>
#include <QProcess>
#include <QPushButton>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A binary property list whose two arrays hold each other.
QByteArray referenceLoop()
{
    const auto array = [](quint8 ref) { return QByteArray("\xA1", 1) + char(ref); };
    QByteArray out = "bplist00";
    const QList<QByteArray> objects{array(1), array(0)};
    QList<int> offsets;
    for (const QByteArray &object : objects) {
        offsets << int(out.size());
        out += object;
    }
    const int table = int(out.size());
    for (int offset : offsets)
        out += char(offset);
    out += QByteArray(6, '\0');
    out += char(1); // offset size
    out += char(1); // reference size
    const auto be64 = [&out](quint64 value) {
        for (int i = 7; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    be64(quint64(objects.size()));
    be64(0);
    be64(quint64(table));
    return out;
}

// How the store can be damaged: what presets.bin holds (or what happens to its folder).
enum class Damage { Bytes, MissingPictures, ReadOnly };
struct DamageCase {
    const char *name;
    Damage damage;
    std::function<QByteArray(const QByteArray &good)> bytes; // for Damage::Bytes
};

class PresetStoreWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VQTestClearSettings();
    }
    void TearDown() override
    {
        controller.reset();
        VQTestSpin(10);
    }

    QString archive() const { return VQContainer::applicationFolder() + "/presets.bin"; }

    // A store of two presets, the second with a picture watermark; answers its bytes.
    QByteArray writeGoodStore()
    {
        VQPresetManager store(false);
        auto framed = VQPreset::presetWithName("Framed");
        framed->addWatermark(VQShapeWatermark::squareShapeWatermark());
        store.insertObject(framed, 1);
        auto logo = VQPreset::presetWithName("Logo");
        auto picture = VQImageWatermark::imageWatermark();
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        picture->setImage(image);
        logo->addWatermark(picture);
        store.insertObject(logo, 2);
        EXPECT_TRUE(store.waitForPendingSaves());
        pictureFile = picture->imageURL().toLocalFile();
        return readAll(archive());
    }

    void openWindow()
    {
        controller = std::make_unique<VQMainController>(false);
        editing = new VQEditingController(controller.get());
        controller->window()->resize(1200, 800);
        controller->window()->show();
        const QString photo = folder.filePath("photo.jpg");
        ASSERT_TRUE(VQTestWriteImage(photo, "JPEG", 400, 300));
        controller->addImages({photo});
        ASSERT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 1; }));
        VQTestSpin(50);
    }

    VQPresetStoreMonitor *monitor() const { return controller->presetStoreMonitor(); }
    VQPresetViewController *sidebar() const { return editing->sidebar(); }
    QStringList presetNames() const
    {
        QStringList names;
        for (const auto &preset : controller->presetManager()->allPresets())
            names << preset->name();
        return names;
    }
    QStringList storedNames() const
    {
        controller->presetManager()->waitForPendingSaves();
        VQPresetManager reread(false);
        QStringList names;
        for (const auto &preset : reread.allPresets())
            names << preset->name();
        return names;
    }
    // The person adds a strikethrough to the current preset (added at once).
    void addStrikethrough() { sidebar()->addButton(VQWatermarkTypeStrikethrough)->click(); }
    bool alertShown() const { return monitor()->alert() && monitor()->alert()->isVisible(); }
    bool bannerShown(VQPresetStoreBanner::Kind kind) const
    {
        return monitor()->banner()->isVisible() && monitor()->banner()->kind() == kind;
    }

    VQTestContainer container;
    QTemporaryDir folder;
    QString pictureFile;
    std::unique_ptr<VQMainController> controller;
    VQEditingController *editing = nullptr;
};

const DamageCase kDamages[] = {
    {"cut short", Damage::Bytes, [](const QByteArray &good) { return good.left(good.size() / 3); }},
    {"not an archive", Damage::Bytes, [](const QByteArray &) { return QByteArray("PK\x03\x04 a zip, not presets"); }},
    {"root not a list", Damage::Bytes,
     [](const QByteArray &) { return VQKeyedArchiver::archivedDataWithRootObject(QStringLiteral("presets")); }},
    {"loop of references", Damage::Bytes, [](const QByteArray &) { return referenceLoop(); }},
    {"unknown class", Damage::Bytes,
     [](const QByteArray &good) {
         QByteArray bytes = good;
         return bytes.replace("VQShapeWatermark", "VQBlobsWatermark"); // same length: offsets hold
     }},
    {"missing pictures folder", Damage::MissingPictures, {}},
    {"read-only folder", Damage::ReadOnly, {}},
};

} // namespace

// Each damage, found when the window opens: the person is told, presets.bin and its
// pictures stay as they were until the person chooses, and then they can work.
TEST_F(PresetStoreWindow, DamagedStoreAtStartIsToldAndNothingIsLost)
{
    for (const DamageCase &c : kDamages) {
        SCOPED_TRACE(c.name);
        controller.reset();
        VQTestSmallFileSystem disk(2048);
        if (c.damage == Damage::ReadOnly) {
            if (!disk.isMounted()) {
                std::printf("[  SKIPPED ] %s: mounting a small file system is not allowed here\n", c.name);
                continue;
            }
            VQContainer::setContainerPathOverride(disk.path());
        } else {
            QDir(container.path()).removeRecursively();
            VQContainer::setContainerPathOverride(container.path());
        }
        const QByteArray good = writeGoodStore();
        QByteArray onDisk = good;
        if (c.damage == Damage::Bytes) {
            onDisk = c.bytes(good);
            ASSERT_TRUE(VQAtomicFile::write(archive(), onDisk, VQAtomicFile::Replace));
        } else if (c.damage == Damage::MissingPictures) {
            ASSERT_TRUE(QDir(QFileInfo(pictureFile).absolutePath()).removeRecursively());
        } else {
            ASSERT_TRUE(disk.setReadOnly(true));
        }

        openWindow();
        VQTestSpin(50);
        EXPECT_EQ(readAll(archive()), onDisk); // opening changes nothing
        switch (c.damage) {
        case Damage::Bytes: {
            ASSERT_TRUE(alertShown());
            EXPECT_TRUE(monitor()->alert()->messageLabel()->text().contains(archive()));
            EXPECT_FALSE(monitor()->alert()->detailsText()->toPlainText().isEmpty());
            EXPECT_TRUE(QFile::exists(pictureFile));
            monitor()->alert()->keepWorkingButton()->click();
            VQTestSpin(50);
            EXPECT_FALSE(alertShown());
            // The damaged file is kept whole, its pictures where they were.
            const QString kept = controller->presetManager()->keptAsidePath();
            EXPECT_TRUE(kept.contains(".unreadable-"));
            EXPECT_EQ(readAll(kept), onDisk);
            EXPECT_TRUE(QFile::exists(pictureFile));
            // And the person works in a fresh store.
            ASSERT_NE(sidebar()->currentPreset(), nullptr);
            addStrikethrough();
            EXPECT_EQ(sidebar()->currentPreset()->numberOfWatermarks(), 1);
            EXPECT_EQ(storedNames(), QStringList{"Default"});
            break;
        }
        case Damage::MissingPictures:
            EXPECT_FALSE(alertShown());
            ASSERT_TRUE(bannerShown(VQPresetStoreBanner::Kind::MissingPictures));
            EXPECT_TRUE(monitor()->banner()->titleLabel()->text().contains("one watermark"));
            addStrikethrough();
            EXPECT_EQ(storedNames(), (QStringList{"Default", "Framed", "Logo"}));
            {
                // The picture watermark itself is kept, to be given a picture again.
                VQPresetManager reread(false);
                EXPECT_EQ(reread.presetWithName("Logo")->numberOfWatermarks(), 1);
            }
            monitor()->banner()->actionButton()->click();
            EXPECT_FALSE(monitor()->banner()->isVisible());
            break;
        case Damage::ReadOnly:
            EXPECT_FALSE(alertShown());
            EXPECT_TRUE(bannerShown(VQPresetStoreBanner::Kind::NotSaved));
            addStrikethrough();
            controller->presetManager()->waitForPendingSaves();
            EXPECT_EQ(readAll(archive()), onDisk);
            EXPECT_EQ(sidebar()->currentPreset()->numberOfWatermarks(), 1); // the edit stays on screen
            EXPECT_GT(editing->history()->undoStack()->count(), 0);       // and in the history
            // Once the folder can be written, Try Again writes it.
            ASSERT_TRUE(disk.setReadOnly(false));
            monitor()->banner()->actionButton()->click();
            controller->presetManager()->waitForPendingSaves();
            ASSERT_TRUE(VQTestSpinUntil([&] { return !monitor()->banner()->isVisible(); }));
            {
                VQPresetManager reread(false);
                EXPECT_EQ(reread.presetAtIndex(0)->numberOfWatermarks(), 1);
            }
            break;
        }
        controller.reset();
        VQContainer::setContainerPathOverride(container.path());
    }
}

// The same damage arriving while the person edits: another program writes presets.bin (or
// the folder turns read-only). The window's presets are kept and not saved over the file.
TEST_F(PresetStoreWindow, DamageWhileEditingIsToldAndTheWindowsPresetsSurvive)
{
    for (const DamageCase &c : kDamages) {
        SCOPED_TRACE(c.name);
        controller.reset();
        VQTestSmallFileSystem disk(2048);
        if (c.damage == Damage::ReadOnly) {
            if (!disk.isMounted()) {
                std::printf("[  SKIPPED ] %s: mounting a small file system is not allowed here\n", c.name);
                continue;
            }
            VQContainer::setContainerPathOverride(disk.path());
        } else {
            QDir(container.path()).removeRecursively();
            VQContainer::setContainerPathOverride(container.path());
        }
        const QByteArray good = writeGoodStore();
        openWindow();
        ASSERT_FALSE(alertShown());
        addStrikethrough();
        ASSERT_TRUE(controller->presetManager()->waitForPendingSaves());

        QByteArray onDisk;
        if (c.damage == Damage::Bytes) {
            onDisk = c.bytes(good);
            ASSERT_TRUE(VQAtomicFile::write(archive(), onDisk, VQAtomicFile::Replace));
            ASSERT_TRUE(VQTestSpinUntil([&] { return alertShown(); }));
            EXPECT_EQ(monitor()->alert()->kind(), VQPresetStoreAlert::Kind::UnreadableNow);
            // An edit meanwhile is not saved over the file.
            addStrikethrough();
            controller->presetManager()->waitForPendingSaves();
            EXPECT_EQ(readAll(archive()), onDisk);
            EXPECT_EQ(presetNames(), (QStringList{"Default", "Framed", "Logo"}));
            monitor()->alert()->keepWorkingButton()->click();
            VQTestSpin(50);
            EXPECT_FALSE(alertShown());
            EXPECT_EQ(readAll(controller->presetManager()->keptAsidePath()), onDisk);
            EXPECT_EQ(storedNames(), (QStringList{"Default", "Framed", "Logo"}));
            VQPresetManager reread(false);
            EXPECT_EQ(reread.presetWithName("Default")->numberOfWatermarks(), 2);
        } else if (c.damage == Damage::MissingPictures) {
            // Another program adds a preset whose picture is not there.
            {
                VQPresetManager other(false);
                auto preset = VQPreset::presetWithName("Elsewhere");
                preset->addWatermark(VQImageWatermark::imageWatermark());
                other.insertObject(preset, other.count());
                ASSERT_TRUE(other.waitForPendingSaves());
            }
            ASSERT_TRUE(VQTestSpinUntil([&] { return bannerShown(VQPresetStoreBanner::Kind::MissingPictures); }));
            EXPECT_EQ(presetNames(), (QStringList{"Default", "Framed", "Logo", "Elsewhere"}));
        } else {
            ASSERT_TRUE(disk.setReadOnly(true));
            addStrikethrough();
            ASSERT_TRUE(VQTestSpinUntil([&] { return bannerShown(VQPresetStoreBanner::Kind::NotSaved); }));
            EXPECT_EQ(sidebar()->currentPreset()->numberOfWatermarks(), 2);
            ASSERT_TRUE(disk.setReadOnly(false));
            monitor()->banner()->actionButton()->click();
            ASSERT_TRUE(VQTestSpinUntil([&] { return !monitor()->banner()->isVisible(); }));
            VQPresetManager reread(false);
            EXPECT_EQ(reread.presetAtIndex(0)->numberOfWatermarks(), 2);
        }
        controller.reset();
        VQContainer::setContainerPathOverride(container.path());
    }
}

// Quit leaves the unreadable file as it was, and nothing is written on the way out.
TEST_F(PresetStoreWindow, QuitLeavesTheUnreadableFileAlone)
{
    writeGoodStore();
    const QByteArray damaged("cut");
    ASSERT_TRUE(VQAtomicFile::write(archive(), damaged, VQAtomicFile::Replace));
    openWindow();
    ASSERT_TRUE(alertShown());
    monitor()->alert()->quitButton()->click();
    VQTestSpin(20);
    EXPECT_FALSE(controller->window()->isVisible());
    controller.reset();
    EXPECT_EQ(readAll(archive()), damaged);
    EXPECT_TRUE(VQPresetManager::latestKeptAside(archive()).isEmpty());
}

// `quillon presets import` while the window is open: the window shows the imported preset,
// its next edit keeps it in presets.bin, and undoing the window's own steps leaves it.
TEST_F(PresetStoreWindow, PresetImportedByTheCommandLineReachesTheOpenWindow)
{
    writeGoodStore();
    openWindow();
    const VQPresetPtr framed = controller->presetManager()->presetWithName("Framed");
    addStrikethrough();
    ASSERT_TRUE(controller->presetManager()->waitForPendingSaves());
    VQTestSpin(700); // the edit settles into a step

    QFile json(folder.filePath("mark.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"format": "quillon-preset", "version": 1,
                   "preset": {"class": "VQPreset", "name": "From the shell", "watermarks": []}})");
    json.close();
    QProcess import;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUILLON_CONTAINER", container.path());
    import.setProcessEnvironment(environment);
    import.start(QStringLiteral(QUILLON_BINARY), {"presets", "import", json.fileName()});
    ASSERT_TRUE(import.waitForFinished(60000));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().constData();

    ASSERT_TRUE(VQTestSpinUntil([&] { return presetNames().contains("From the shell"); }, 5000));
    EXPECT_EQ(sidebar()->presetListModel()->rowCount(), 4);
    EXPECT_EQ(controller->presetManager()->presetWithName("Framed"), framed); // the same objects
    const int steps = editing->history()->undoStack()->count();
    EXPECT_GT(steps, 0); // the window's own step is still there

    // The window's next edit keeps it; so does undoing every step of the window's own.
    addStrikethrough();
    VQTestSpin(700);
    EXPECT_EQ(storedNames(), (QStringList{"Default", "Framed", "Logo", "From the shell"}));
    EXPECT_GT(editing->history()->undoStack()->count(), steps); // the import itself is no step
    for (int i = 0; i < 10 && editing->history()->undoStack()->canUndo(); ++i) {
        editing->undoAction()->trigger();
        VQTestSpin(20);
    }
    EXPECT_EQ(sidebar()->currentPreset()->numberOfWatermarks(), 0);
    EXPECT_EQ(storedNames(), (QStringList{"Default", "Framed", "Logo", "From the shell"}));
}

// The progress sheet: the count, Cancel, and a batch that ends with images not written.

#include "TestSupport.h"

#include "pipeline/VQModel.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"
#include "VQSaveProgressController.h"
#include "VQSheet.h"
#include "VQShellTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test gets its own input and output folders, a preset store and one model shared by every
// manager it builds; host is the shown window that the sheets cover.
class SaveProgressTest : public ::testing::Test
{
protected:
    // The host is sized and shown before any test begins a sheet on it, so the sheet has a visible
    // widget to sit over.
    void SetUp() override
    {
        presets = std::make_shared<VQPresetManager>(false);
        host.resize(800, 600);
        host.show();
    }

    // Writes each named PNG into the input folder at width by three quarters of width (120 gives
    // 120x90, 900 gives 900x675), adds them all to the model under the first preset's uuid, and
    // returns a manager that writes into the output folder with that model and store.
    std::shared_ptr<VQSaveManager> managerFor(const QStringList &names, int width = 120)
    {
        QStringList paths;
        for (const QString &name : names) {
            paths << in.filePath(name);
            // EXPECT rather than ASSERT because this helper returns a value; a failed write is
            // reported and the manager is still built.
            EXPECT_TRUE(VQTestWriteImage(paths.last(), "PNG", width, width * 3 / 4));
        }
        model->addURLs(paths, presets->presetAtIndex(0)->uuid());
        auto manager = VQSaveManager::saveManagerWithURL(out.path());
        manager->setModel(model);
        manager->setPresetManager(presets);
        return manager;
    }

    // Every model index from 0 to count minus one, so each sheet is begun on the whole batch; the
    // list is empty when the model is.
    QList<qsizetype> all() const
    {
        QList<qsizetype> indexes;
        for (qsizetype i = 0; i < model->count(); ++i)
            indexes << i;
        return indexes;
    }

    VQTestContainer container;
    QTemporaryDir in, out;
    std::shared_ptr<VQPresetManager> presets;
    std::shared_ptr<VQModel> model = std::make_shared<VQModel>();
    QWidget host;
};

TEST_F(SaveProgressTest, CountReadsWholeImagesOfTheTotal)
{
    VQSaveProgressController sheet;
    // The test expects 100 indicator units per whole image, so 3 of 10 reads 300 on the bar while
    // the label counts images.
    sheet.setProgress(3, 10);
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("3 of 10"));
    EXPECT_EQ(sheet.progressIndicator()->value(), 300);
    sheet.setFileName(QStringLiteral("holiday 1.jpg"));
    EXPECT_EQ(sheet.fileLabel()->text(), QStringLiteral("Saving holiday 1.jpg"));
}

TEST_F(SaveProgressTest, ABatchThatSkipsImagesSaysWhichAndWhy)
{
    // Both files exist when they are added to the model; once gone.png is removed below, only
    // good.png can still be saved.
    auto manager = managerFor({"good.png", "gone.png"});
    // The file disappears after it was added: it cannot be written.
    ASSERT_TRUE(QFile::remove(in.filePath("gone.png")));
    int completions = 0;
    auto *sheet = VQSaveProgressController::beginSheet(manager, all(), &host, [&] { ++completions; },
                                                     {in.filePath("good.png"), in.filePath("gone.png")});
    // The guard turns null once the sheet is deleted, which the last check of this test relies on.
    QPointer<VQSaveProgressController> guard(sheet);
    // The failure list appears only after the batch ends with failures, so this waits up to 10
    // seconds for that end.
    ASSERT_TRUE(VQTestSpinUntil([&] { return sheet->failureList()->isVisible(); }, 10000));
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("2 of 2"));
    EXPECT_TRUE(sheet->failureList()->toPlainText().contains(QStringLiteral("gone.png")));
    EXPECT_FALSE(sheet->failureList()->toPlainText().contains(QStringLiteral("good.png")));
    EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath("good.png")));
    // While the failures are shown the sheet stays up and the completion has not run; it runs only
    // when the sheet is closed.
    EXPECT_EQ(completions, 0);
    EXPECT_NE(VQSheet::sheetOver(&host), nullptr);

    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton); // now "Close"
    EXPECT_EQ(VQSheet::sheetOver(&host), nullptr);
    EXPECT_EQ(completions, 1);
    // Runs pending deferred deletions, so a deletion the sheet queued on closing takes effect
    // before the guard is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(SaveProgressTest, CancelClosesAtOnceAndTheCompletionRunsOnceWhenTheBatchEnds)
{
    QStringList names;
    for (int i = 0; i < 24; ++i)
        names << QStringLiteral("p%1.png").arg(i);
    // 24 images 900 pixels wide, saved one at a time, keep the batch running well after Cancel is
    // clicked.
    auto manager = managerFor(names, 900);
    manager->setMaxConcurrentImages(1);
    int completions = 0;
    auto *sheet = VQSaveProgressController::beginSheet(manager, all(), &host, [&] { ++completions; });
    // Cancel is clicked right after the sheet begins, while the first images are still being
    // saved.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    // The sheet is gone at once, although the batch behind it is still winding down.
    EXPECT_EQ(VQSheet::sheetOver(&host), nullptr);
    ASSERT_TRUE(VQTestSpinUntil([&] { return completions > 0; }, 10000));
    // Another 50 ms after the first completion shows that it does not run a second time.
    VQTestSpin(50);
    EXPECT_EQ(completions, 1);
    // Fewer files written than images given shows that Cancel stopped the batch before its end.
    EXPECT_LT(QDir(out.path()).entryList(QDir::Files).size(), names.size());
}

} // namespace

namespace {

// A batch that went well says so and stays until closed (Escape or Close); Show in Folder
// hands the files written to the file manager; an inactive window notifies the desktop.
TEST_F(SaveProgressTest, ASuccessSaysSoAndOffersItsFolder)
{
    VQRecordingDesktop desktop;
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active window" : "inactive window");
        QTemporaryDir fresh;
        // managerFor writes a.png and b.png and adds them to the model; its manager is then
        // replaced by one writing into this pass's own folder, so Show in Folder can list exactly
        // this pass's two files.
        auto manager = managerFor({"a.png", "b.png"});
        manager = VQSaveManager::saveManagerWithURL(fresh.path());
        manager->setModel(model);
        manager->setPresetManager(presets);
        host.show();
        // The desktop is notified only when the window is not active, so each pass sets the active
        // window before the batch starts.
        if (active)
            QApplication::setActiveWindow(&host);
        else
            QApplication::setActiveWindow(nullptr);
        int completions = 0;
        auto *sheet = VQSaveProgressController::beginSheet(manager, all(), &host, [&] { ++completions; });
        // isSaving turns false at the end of the batch; the sheet stays up with its success line,
        // and the completion waits for the close.
        ASSERT_TRUE(VQTestSpinUntil([&] { return !sheet->isSaving(); }, 10000));
        EXPECT_EQ(sheet->fileLabel()->text(), QStringLiteral("2 of 2 saved"));
        EXPECT_FALSE(sheet->failureList()->isVisible());
        EXPECT_NE(VQSheet::sheetOver(&host), nullptr);
        EXPECT_EQ(completions, 0);
        // Only the inactive pass adds a notification, which the recording desktop stores as
        // summary, colon, body.
        EXPECT_EQ(desktop.notifications.size(), active ? 0 : 1);
        if (!active) {
            EXPECT_TRUE(desktop.notifications.last().startsWith(QStringLiteral("2 of 2 saved")));
        }
        QTest::mouseClick(sheet->showInFolderButton(), Qt::LeftButton);
        ASSERT_FALSE(desktop.shownInFolder.isEmpty());
        QStringList shown = desktop.shownInFolder.last();
        // Sorted, since the test does not fix the order in which the written files are listed.
        shown.sort();
        EXPECT_EQ(shown, (QStringList{fresh.filePath("a.png"), fresh.filePath("b.png")}));
        // Escape closes it.
        QApplication::setActiveWindow(&host);
        // Activating the host and focusing a button of the sheet sends the Escape key into the
        // sheet.
        sheet->cancelButton()->setFocus();
        QTest::keyClick(sheet->cancelButton(), Qt::Key_Escape);
        ASSERT_TRUE(VQTestSpinUntil([&] { return VQSheet::sheetOver(&host) == nullptr; }));
        EXPECT_EQ(completions, 1);
    }
}

} // namespace

// The main window's controller: which image the canvas shows as images come and go, presets
// chosen for the batch, sheets, sharing, file information and feedback.

#include "TestSupport.h"
#include "VQShellTestSupport.h"

#include "editor/VQEditorView.h"
#include "VQFileInfoViewController.h"
#include "VQImageBrowserView.h"
#include "VQMainController.h"
#include "VQNoticeBar.h"
#include "pipeline/VQModel.h"
#include "runtime/VQNotificationCenter.h"
#include "pipeline/VQPresetManager.h"
#include "VQSavePanel.h"
#include "VQSaveProgressController.h"
#include "VQSheet.h"
#include "VQTitlebarView.h"
#include "VQUserDefaults.h"
#include "VQWindow.h"
#include "VQWindowButton.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

class MainControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VQTestClearSettings();
        controller = std::make_unique<VQMainController>(false);
        controller->window()->resize(1000, 700);
        controller->window()->show();
    }
    void TearDown() override
    {
        controller.reset();
        VQTestSpin(10);
    }

    QStringList makeImages(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            const QString path = images.filePath(name);
            const char *format = name.endsWith(QLatin1String(".png")) ? "PNG" : "JPEG";
            EXPECT_TRUE(VQTestWriteImage(path, format, 160, 120));
            paths << path;
        }
        return paths;
    }

    // Opens files through the open dialog and waits until the strip shows them all.
    void openThroughDialog(const QStringList &paths)
    {
        const qsizetype before = controller->model()->count();
        desktop.filesToChoose = paths;
        controller->openButtonPressed();
        ASSERT_TRUE(VQTestSpinUntil([&] {
            return controller->model()->count() == before + paths.size()
                && controller->imageBrowser()->model()->rowCount() == before + paths.size();
        }));
        VQTestSpin(20);
    }

    QString shownPath() const { return controller->editorView()->sourcePath(); }

    VQTestContainer container;
    QTemporaryDir images;
    VQRecordingDesktop desktop;
    std::unique_ptr<VQMainController> controller;
};

TEST_F(MainControllerTest, FirstBatchOpensOnItsFirstImageLaterBatchesOnTheirLast)
{
    EXPECT_FALSE(controller->fileInfoButton()->isEnabled());
    const QStringList first = makeImages({"a.jpg", "b.jpg", "c.jpg"});
    openThroughDialog(first);
    EXPECT_EQ(controller->currentImageIndex(), 0);
    EXPECT_EQ(shownPath(), first[0]);
    EXPECT_TRUE(controller->fileInfoButton()->isEnabled());
    // Every image carries the preset the canvas shows.
    ASSERT_TRUE(controller->editorView()->preset());
    EXPECT_EQ(controller->model()->objectAtIndex(2)->presetID(), controller->editorView()->preset()->uuid());

    const QStringList second = makeImages({"d.jpg", "e.jpg"});
    openThroughDialog(second);
    EXPECT_EQ(controller->currentImageIndex(), 4);
    EXPECT_EQ(shownPath(), second[1]);

    // Files dropped on the window (here its title bar) are added the same way.
    const QStringList dropped = makeImages({"f.jpg"});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped[0])});
    QWidget *titlebar = controller->titlebarView();
    QDragEnterEvent enter(QPoint(300, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(titlebar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(titlebar, &drop);
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 6; }));
    ASSERT_TRUE(VQTestSpinUntil([&] { return shownPath() == dropped[0]; }));

    // A cancelled dialog changes nothing.
    desktop.filesToChoose.clear();
    controller->openButtonPressed();
    VQTestSpin(50);
    EXPECT_EQ(controller->model()->count(), 6);
}

TEST_F(MainControllerTest, RemovingTheShownImageShowsTheFirstRemovingAllClearsTheCanvas)
{
    const QStringList paths = makeImages({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    openThroughDialog(paths);
    VQImageBrowserView *strip = controller->imageBrowser();

    // Removing images in front of the shown one keeps the index on the shown image.
    strip->setSelectionIndexes({3}, false);
    VQTestSpin(10);
    ASSERT_EQ(shownPath(), paths[3]);
    strip->setSelectionIndexes({0}, false);
    controller->setEditorViewImageToImageAtIndex(3);
    controller->removeImagesAtIndexes({0});
    VQTestSpin(20);
    EXPECT_EQ(controller->currentImageIndex(), 2);
    EXPECT_EQ(controller->model()->URLAtIndex(controller->currentImageIndex()), shownPath());

    // Removing the shown one (through the Delete key) shows and selects image 0.
    strip->setSelectionIndexes({2}, false);
    VQTestSpin(10);
    ASSERT_EQ(shownPath(), paths[3]);
    strip->setFocus();
    QTest::keyClick(strip, Qt::Key_Delete);
    ASSERT_TRUE(VQTestSpinUntil([&] { return shownPath() == paths[1]; }));
    EXPECT_EQ(controller->currentImageIndex(), 0);
    EXPECT_EQ(strip->selectionIndexes(), QList<int>{0});
    EXPECT_EQ(controller->model()->count(), 2);

    // Escape clears the selection; the canvas keeps its image.
    QTest::keyClick(strip, Qt::Key_Escape);
    ASSERT_TRUE(VQTestSpinUntil([&] { return strip->selectionIndexes().isEmpty(); }));
    EXPECT_EQ(shownPath(), paths[1]);

    controller->removeAllImages();
    ASSERT_TRUE(VQTestSpinUntil([&] { return !controller->editorView()->hasImage(); }));
    EXPECT_FALSE(controller->fileInfoButton()->isEnabled());
    EXPECT_EQ(controller->model()->count(), 0);
    EXPECT_EQ(strip->model()->rowCount(), 0);
}

TEST_F(MainControllerTest, ChoosingAPresetAppliesItToEveryImageAndRemembersIt)
{
    openThroughDialog(makeImages({"a.jpg", "b.jpg", "c.jpg"}));
    auto chosen = VQPreset::presetWithName(QStringLiteral("Holiday"));
    controller->presetManager()->insertObject(chosen, controller->presetManager()->count());

    VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQPresetSelected), chosen);
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->editorView()->preset() == chosen; }));
    VQTestSpin(20);
    for (const auto &object : controller->model()->allObjects())
        EXPECT_EQ(object->presetID(), chosen->uuid());
    EXPECT_EQ(VQUserDefaults::value(QString::fromLatin1(kVQLastUsedPresetKey)).toString(), QStringLiteral("Holiday"));
    EXPECT_EQ(controller->imageBrowser()->preset(), chosen);

    // Images added later take it too.
    openThroughDialog(makeImages({"d.jpg"}));
    EXPECT_EQ(controller->model()->objectAtIndex(3)->presetID(), chosen->uuid());
}

TEST_F(MainControllerTest, SheetsOpenBelowTheTitleBar)
{
    openThroughDialog(makeImages({"a.jpg", "b.jpg"}));
    VQWindow *window = controller->window();
    QWidget *content = window->contentView();
    const int contentTop = content->mapTo(window, QPoint(0, 0)).y();

    controller->saveButtonPressed();
    VQSheet *sheet = VQSheet::sheetOver(content);
    ASSERT_NE(sheet, nullptr);
    auto *panel = qobject_cast<VQSavePanel *>(sheet->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mapTo(window, QPoint(0, 0)).y(), contentTop + 43);
    EXPECT_TRUE(panel->isVisible());
    // The sheet holds the window: a second save or open does not stack another sheet.
    desktop.filesToChoose = makeImages({"x.jpg"});
    controller->openButtonPressed();
    controller->saveButtonPressed();
    EXPECT_EQ(VQSheet::sheetOver(content), sheet);
    VQTestSpin(50);
    EXPECT_EQ(controller->model()->count(), 2);

    // Cancel ends it; saving into a folder shows the progress sheet at the same height.
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(VQSheet::sheetOver(content), nullptr);

    QTemporaryDir out;
    controller->saveButtonPressed();
    panel = qobject_cast<VQSavePanel *>(VQSheet::sheetOver(content)->panel());
    desktop.folderToChoose = out.path();
    QTest::mouseClick(panel->chooseButton(), Qt::LeftButton);
    EXPECT_EQ(panel->folder(), out.path());
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    VQSheet *progress = VQSheet::sheetOver(content);
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(qobject_cast<VQSaveProgressController *>(progress->panel()), nullptr);
    EXPECT_EQ(progress->panel()->mapTo(window, QPoint(0, 0)).y(), contentTop + 43);
    // It stays to say how it went, until closed.
    auto *outcome = qobject_cast<VQSaveProgressController *>(progress->panel());
    ASSERT_TRUE(VQTestSpinUntil([&] { return outcome->fileLabel()->text() == QStringLiteral("2 of 2 saved"); }, 10000));
    EXPECT_TRUE(outcome->showInFolderButton()->isVisible());
    QTest::mouseClick(outcome->showInFolderButton(), Qt::LeftButton);
    ASSERT_EQ(desktop.shownInFolder.size(), 1);
    EXPECT_EQ(desktop.shownInFolder.first().size(), 2);
    QTest::mouseClick(outcome->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(VQTestSpinUntil([&] { return VQSheet::sheetOver(content) == nullptr; }, 10000));
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath("a.jpg")));
    EXPECT_TRUE(QFileInfo::exists(QDir(out.path()).filePath("b.jpg")));
    // The folder is offered again next time.
    EXPECT_EQ(VQUserDefaults::value(QString::fromLatin1(kVQLastSaveFolderKey)).toString(), out.path());
}

TEST_F(MainControllerTest, FeedbackMailCarriesTheSubjectWithTheDate)
{
    const QDateTime date(QDate(2026, 12, 12), QTime(19, 20, 0), Qt::UTC);
    EXPECT_EQ(VQMainController::feedbackSubject(date), QStringLiteral("Quillon 2 Feedback 2026-12-12 19:20:00 +0000"));
    // The same moment seen from another zone reads the same.
    EXPECT_EQ(VQMainController::feedbackSubject(date.toOffsetFromUtc(3600)), VQMainController::feedbackSubject(date));

    controller->sendFeedback();
    ASSERT_EQ(desktop.openedUrls.size(), 1);
    const QUrl mail = desktop.openedUrls.first();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), VQMainController::supportAddress());
    const QString subject = QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quillon 2 Feedback \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000$"))
                    .match(subject).hasMatch()) << subject.toStdString();
}

TEST_F(MainControllerTest, ShareRendersOnPressAndHandsTheImageOn)
{
    // Without an image the button does nothing.
    QTest::mousePress(controller->shareToolbarButton(), Qt::LeftButton);
    QTest::mouseRelease(controller->shareToolbarButton(), Qt::LeftButton);
    EXPECT_FALSE(controller->shareMenu()->isVisible());

    openThroughDialog(makeImages({"a.jpg"}));
    QTest::mousePress(controller->shareToolbarButton(), Qt::LeftButton);
    EXPECT_TRUE(controller->shareMenu()->isVisible());
    QTest::mouseRelease(controller->shareToolbarButton(), Qt::LeftButton);
    ASSERT_FALSE(controller->sharedImage().isNull());
    EXPECT_EQ(controller->sharedImage().size(), QSize(160, 120));
    ASSERT_TRUE(QFileInfo::exists(controller->sharedFilePath()));
    EXPECT_EQ(QFileInfo(controller->sharedFilePath()).fileName(), QStringLiteral("a.jpg"));

    const QList<QAction *> actions = controller->shareMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    actions[0]->trigger(); // Copy Image
    EXPECT_EQ(desktop.copiedImage.size(), QSize(160, 120));
    EXPECT_EQ(desktop.copiedFile, controller->sharedFilePath());
    actions[1]->trigger(); // Send by E-mail…
    EXPECT_EQ(desktop.emailAttachments, QStringList{controller->sharedFilePath()});
    actions[2]->trigger(); // Open With Default Application
    EXPECT_EQ(desktop.openedUrls, QList<QUrl>{QUrl::fromLocalFile(controller->sharedFilePath())});
    controller->shareMenu()->hide();
}

TEST_F(MainControllerTest, FileInformationOpensForTheShownImageAndClosesOnSecondPress)
{
    const QStringList paths = makeImages({"a.jpg", "b.png"});
    openThroughDialog(paths);
    controller->setEditorViewImageToImageAtIndex(1);
    VQFileInfoViewController *info = controller->fileInfoController();
    controller->fileinfoButtonPressed();
    ASSERT_TRUE(info->isVisible());
    EXPECT_EQ(info->filenameTextField()->text(), QStringLiteral("b.png"));
    EXPECT_EQ(info->dimensionsTextField()->text(), QStringLiteral("160 x 120 pixels"));
    controller->fileinfoButtonPressed();
    EXPECT_FALSE(info->isVisible());

    // Another image replaces every value.
    controller->setEditorViewImageToImageAtIndex(0);
    controller->fileinfoButtonPressed();
    EXPECT_EQ(info->filenameTextField()->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(info->filesizeTextField()->text(), VQFileInfoViewController::fileSizeForPath(paths[0]));
    info->hide();
}

// The title bar from the keyboard: Tab reaches its buttons, tooltips name their keys and the
// keys work from the window.
TEST_F(MainControllerTest, TitleBarWorksFromTheKeyboard)
{
    VQWindow *window = controller->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The keys start on the picture; the title bar's buttons are reached by Tab.
    EXPECT_EQ(QApplication::focusWidget(), controller->editorView());
    struct Case {
        QToolButton *button;
        QKeySequence key;
    };
    const Case cases[] = {
        {controller->menuButton(), QKeySequence(Qt::Key_F10)},
        {controller->openToolbarButton(), QKeySequence(QKeySequence::Open)},
        {controller->saveToolbarButton(), QKeySequence(QKeySequence::Save)},
        {controller->shareToolbarButton(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {controller->fileInfoButton(), QKeySequence(Qt::CTRL | Qt::Key_I)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.button->objectName()));
        EXPECT_TRUE(c.button->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(c.button->accessibleName().isEmpty());
        EXPECT_TRUE(c.button->toolTip().contains(c.key.toString(QKeySequence::NativeText))) << qPrintable(c.button->toolTip());
    }
    for (VQWindowButton *button : window->windowButtons())
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);

    // F10 and the Menu key open the menu with an entry active for the arrow keys.
    QMenu *menu = controller->menuButton()->menu();
    ASSERT_TRUE(menu);
    for (Qt::Key key : {Qt::Key_F10, Qt::Key_Menu}) {
        QTest::keyClick(controller->editorView(), key);
        EXPECT_TRUE(menu->isVisible()) << key;
        ASSERT_TRUE(menu->activeAction());
        EXPECT_TRUE(menu->activeAction()->isEnabled());
        menu->hide();
    }

    // Without an image, Ctrl+I and the share key do nothing; with one they open their panels.
    QTest::keyClick(controller->editorView(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(controller->fileInfoController()->isVisible());
    openThroughDialog(makeImages({"a.jpg"}));
    // The offscreen platform does not hand activation back by itself.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    QTest::keyClick(controller->editorView(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(controller->fileInfoController()->isVisible());
    // The panel is a pop-up: it has the keys now, and Escape closes it.
    QTest::keyClick(controller->fileInfoController(), Qt::Key_Escape);
    EXPECT_FALSE(controller->fileInfoController()->isVisible());
    QApplication::setActiveWindow(window);
    QTest::keyClick(controller->editorView(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(controller->shareMenu()->isVisible());
    controller->shareMenu()->hide();
}

} // namespace

namespace {

// Files that cannot be added are named in the window with the reason, whichever way they
// came: the open dialog, a drop, a second instance handing them over.
TEST_F(MainControllerTest, FilesLeftOutAreNamedInTheWindow)
{
    const QStringList good = makeImages({"good.jpg"});
    const QString text = images.filePath("notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just text");
    file.close();
    const QString missing = images.filePath("gone.jpg");

    VQNoticeBar *notice = controller->noticeBar();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible());
    desktop.filesToChoose = {good[0], text};
    controller->openButtonPressed();
    ASSERT_TRUE(VQTestSpinUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(controller->model()->count(), 1);
    EXPECT_EQ(notice->title(), QStringLiteral("1 file could not be added"));
    EXPECT_EQ(notice->lines(), QStringList{text + QStringLiteral(": not an image Quillon can read")});

    // A later add while the message is up adds to it.
    controller->openFiles({missing});
    ASSERT_TRUE(VQTestSpinUntil([&] { return notice->lines().size() == 2; }));
    EXPECT_EQ(notice->title(), QStringLiteral("2 files could not be added"));
    EXPECT_EQ(notice->lines().at(1), missing + QStringLiteral(": no such file or folder"));
    EXPECT_TRUE(notice->listLabel()->text().contains(QStringLiteral("gone.jpg")));

    // Closed, it starts afresh.
    notice->closeButton()->click();
    EXPECT_FALSE(notice->isVisible());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(missing)});
    QDragEnterEvent enter(QPoint(300, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(controller->titlebarView(), &enter);
    QDropEvent drop(QPointF(300, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(controller->titlebarView(), &drop);
    ASSERT_TRUE(VQTestSpinUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->lines(), QStringList{missing + QStringLiteral(": no such file or folder")});
}

} // namespace

namespace {

// The strip follows the picture: the shown image is selected and in view, new photos too.
TEST_F(MainControllerTest, TheStripFollowsThePicture)
{
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    openThroughDialog(makeImages(names.mid(0, 2)));
    VQImageBrowserView *strip = controller->imageBrowser();
    EXPECT_EQ(strip->selectionIndexes(), QList<int>{0});

    // A later batch jumps to its last image: selected and scrolled into view.
    openThroughDialog(makeImages(names.mid(2)));
    ASSERT_EQ(controller->currentImageIndex(), 29);
    EXPECT_EQ(strip->selectionIndexes(), QList<int>{29});
    const QRect last = strip->visualRect(strip->model()->index(29, 0));
    EXPECT_TRUE(strip->viewport()->rect().intersects(last));

    // Showing another image by other means selects it in the strip.
    controller->setEditorViewImageToImageAtIndex(3);
    EXPECT_EQ(strip->selectionIndexes(), QList<int>{3});
    EXPECT_TRUE(strip->viewport()->rect().intersects(strip->visualRect(strip->model()->index(3, 0))));
    // A selection of several that holds the shown image is kept (it may be about to be dragged).
    strip->setSelectionIndexes({3, 4, 5}, false);
    VQTestSpin(10);
    controller->setEditorViewImageToImageAtIndex(3);
    EXPECT_EQ(strip->selectionIndexes(), (QList<int>{3, 4, 5}));
}

} // namespace

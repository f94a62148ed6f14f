// Quitting (closing the window) while a batch is being saved asks first: finish, then quit;
// stop and quit; or keep working. Nothing is cut short without that answer.

#include "TestSupport.h"
#include "VQShellTestSupport.h"

#include "VQMainController.h"
#include "VQSavePanel.h"
#include "VQSaveProgressController.h"
#include "VQSheet.h"
#include "VQWindow.h"
#include "pipeline/VQModel.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

enum class Answer { KeepWorking, StopAndQuit, FinishThenQuit, NoAnswerBeforeTheEnd };

struct Case {
    const char *name;
    Answer answer;
    bool quits;
    bool allWritten; // else some were left
};

// Noise, slow to encode: the batch runs long enough to be interrupted.
void writeNoise(const QString &path, quint32 seed)
{
    QImage noise(2000, 1400, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    ASSERT_TRUE(noise.save(path, "PNG", 0));
}

class QuitWhileSaving : public ::testing::TestWithParam<Case>
{
};

TEST_P(QuitWhileSaving, AsksAndDoesWhatWasChosen)
{
    const Case c = GetParam();
    VQTestClearSettings();
    VQTestContainer container;
    VQRecordingDesktop desktop;
    QTemporaryDir images, out;
    VQSheet::setAnimationsEnabled(false);
    auto controller = std::make_unique<VQMainController>(false);
    VQWindow *window = controller->window();
    window->resize(1000, 700);
    window->show();
    QApplication::setActiveWindow(window);
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << images.filePath(QStringLiteral("p%1.png").arg(i));
        writeNoise(paths.last(), quint32(i + 1));
    }
    controller->addImages(paths);
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 4; }, 10000));
    VQTestSpin(20);

    controller->saveButtonPressed();
    auto *panel = qobject_cast<VQSavePanel *>(VQSheet::sheetOver(window->contentView())->panel());
    ASSERT_TRUE(panel);
    desktop.folderToChoose = out.path();
    QTest::mouseClick(panel->chooseButton(), Qt::LeftButton);
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    VQSaveProgressController *progress = controller->saveProgress();
    ASSERT_TRUE(progress);

    // The close is held off and the question asked, with the keyboard on it.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(progress->isAskingToQuit());
    EXPECT_EQ(QApplication::focusWidget(), progress->finishAndQuitButton());
    // Asking again while asked changes nothing.
    EXPECT_FALSE(window->close());

    switch (c.answer) {
    case Answer::KeepWorking:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case Answer::StopAndQuit:
        QTest::mouseClick(progress->stopAndQuitButton(), Qt::LeftButton);
        break;
    case Answer::FinishThenQuit:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case Answer::NoAnswerBeforeTheEnd:
        break;
    }
    const QPointer<VQSaveProgressController> asked(progress);
    if (c.answer == Answer::NoAnswerBeforeTheEnd) {
        VQTestSpin(150);
        EXPECT_TRUE(asked && asked->isAskingToQuit());
    } else {
        // A key press shows the button down, then clicks: a while, longer in slower builds.
        EXPECT_TRUE(VQTestSpinUntil([&] { return !asked || !asked->isAskingToQuit(); }, 10000));
    }
    EXPECT_TRUE(window->isVisible()); // nothing ends before the images being written are done

    ASSERT_TRUE(VQTestSpinUntil([&] { return !controller->saveProgress() || !controller->saveProgress()->isSaving(); }, 60000));
    VQTestSpin(200);
    EXPECT_EQ(window->isVisible(), !c.quits);
    const qsizetype written = QDir(out.path()).entryList(QDir::Files).size();
    if (c.allWritten)
        EXPECT_EQ(written, 4);
    else
        EXPECT_LT(written, 4);
    // Nothing half-written is left behind.
    for (const QString &name : QDir(out.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.startsWith(QLatin1Char('p')) && name.endsWith(QLatin1String(".png"))) << qPrintable(name);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitWhileSaving,
    ::testing::Values(Case{"KeepWorking", Answer::KeepWorking, false, true},
                      Case{"StopAndQuit", Answer::StopAndQuit, true, false},
                      Case{"FinishThenQuit", Answer::FinishThenQuit, true, true},
                      Case{"NoAnswerBeforeTheEnd", Answer::NoAnswerBeforeTheEnd, true, true}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace

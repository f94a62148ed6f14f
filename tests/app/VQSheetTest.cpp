// Sheets keep the keyboard: Tab cycles within the panel both ways and never reaches the
// window behind or the dimmed backdrop; Return presses the default button (or the focused
// one), Escape the escape button. While the save sheet is up the batch behind stays as it is.

#include "TestSupport.h"
#include "VQShellTestSupport.h"

#include "VQImageBrowserView.h"
#include "VQMainController.h"
#include "VQSavePanel.h"
#include "VQSaveProgressController.h"
#include "VQSheet.h"
#include "VQWindow.h"
#include "pipeline/VQModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A shown host with a focused Behind button and a sheet over it whose panel holds a field, Cancel
// and OK; Cancel is the escape button and OK the default.
struct Backdrop {
    QWidget host;
    QPushButton *behind = new QPushButton(QStringLiteral("Behind"), &host);
    // The panel is created without a parent and handed to beginSheet over host.
    QWidget *panel = new QWidget;
    QLineEdit *field = new QLineEdit(panel);
    QPushButton *cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), panel);
    VQSheet *sheet = nullptr;

    Backdrop()
    {
        auto *layout = new QVBoxLayout(panel);
        layout->addWidget(field);
        layout->addWidget(cancel);
        layout->addWidget(ok);
        host.resize(600, 400);
        behind->setGeometry(10, 200, 100, 30);
        host.show();
        // Focus is put on Behind before the sheet begins, so the tests can see the sheet take the
        // focus away and keep it.
        QApplication::setActiveWindow(&host);
        behind->setFocus();
        // With animation off the sheet is in place when beginSheet returns, so a test can press
        // keys at once.
        VQSheet::setAnimationsEnabled(false);
        sheet = VQSheet::beginSheet(panel, &host);
        sheet->setEscapeButton(cancel);
        VQSheet::makeDefaultButton(ok);
    }
};

// Sends the key to whatever holds focus now, as a keyboard would; a failed ASSERT here returns
// only from press, and gtest still records the failure for the calling test.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, Qt::Key(key), modifiers);
}

TEST(Sheet, TabCyclesWithinThePanelBothWays)
{
    Backdrop b;
    // Beginning the sheet moves focus into the panel, onto its first control, the field.
    ASSERT_EQ(QApplication::focusWidget(), b.field);
    // Seven presses go round the three controls twice and one step more, so the wrap from OK back
    // to the field is seen twice.
    const QList<QWidget *> forward{b.cancel, b.ok, b.field, b.cancel, b.ok, b.field, b.cancel};
    for (QWidget *expected : forward) {
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // Backtab from Cancel goes to the field and then wraps back to OK, the last control.
    const QList<QWidget *> backward{b.field, b.ok, b.cancel, b.field, b.ok};
    for (QWidget *expected : backward) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    EXPECT_FALSE(b.behind->hasFocus());
    EXPECT_FALSE(b.sheet->hasFocus());
}

TEST(Sheet, ReturnAndEscapePressTheirButtons)
{
    struct Case {
        const char *name;
        int key;
        bool inField; // typed in the field, else on the focused Cancel button
        // Which member of that case's Backdrop should be clicked; a member pointer, because each
        // case builds a Backdrop of its own.
        QPushButton *Backdrop::*pressed;
    };
    const Case cases[] = {
        {"Return in the field presses the default", Qt::Key_Return, true, &Backdrop::ok},
        {"Enter in the field presses the default", Qt::Key_Enter, true, nullptr},
        {"Return on a focused button presses it", Qt::Key_Return, false, &Backdrop::cancel},
        {"Escape presses the escape button", Qt::Key_Escape, true, &Backdrop::cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Backdrop per case, so a click from one case is never counted in the next.
        Backdrop b;
        QSignalSpy okClicked(b.ok, &QPushButton::clicked);
        QSignalSpy cancelClicked(b.cancel, &QPushButton::clicked);
        if (c.inField)
            b.field->setFocus();
        else
            b.cancel->setFocus();
        press(c.key);
        VQTestSpin(250); // a pressed button shows its press, then clicks
        // A null member stands for the default button, OK, which Enter in the field should press.
        QPushButton *expected = c.pressed ? b.*c.pressed : b.ok;
        EXPECT_EQ(okClicked.count(), expected == b.ok ? 1 : 0);
        EXPECT_EQ(cancelClicked.count(), expected == b.cancel ? 1 : 0);
    }
    // A disabled default is not pressed.
    Backdrop b;
    QSignalSpy okClicked(b.ok, &QPushButton::clicked);
    // Focus starts on the field, so Return goes toward the default, which is now disabled.
    b.ok->setEnabled(false);
    press(Qt::Key_Return);
    VQTestSpin(250);
    EXPECT_EQ(okClicked.count(), 0);
}

TEST(Sheet, TheSaveSheetKeepsTheKeyboardAndTheBatch)
{
    // Settings are cleared so the window starts from the defaults.
    VQTestClearSettings();
    VQTestContainer container;
    VQRecordingDesktop desktop;
    QTemporaryDir images;
    VQSheet::setAnimationsEnabled(false);
    auto controller = std::make_unique<VQMainController>(false);
    controller->window()->resize(1000, 700);
    controller->window()->show();
    QApplication::setActiveWindow(controller->window());
    QStringList paths;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        paths << images.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(VQTestWriteImage(paths.last(), "JPEG", 160, 120));
    }
    controller->addImages(paths);
    // Adding images completes later; the wait is for all three rows to show in the browser.
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->imageBrowser()->model()->rowCount() == 3; }));
    // Focus starts in the image browser, so after the sheet ends it should return there.
    controller->imageBrowser()->setFocus();

    controller->saveButtonPressed();
    VQSheet *sheet = VQSheet::sheetOver(controller->window()->contentView());
    ASSERT_TRUE(sheet);
    QWidget *panel = sheet->panel();
    // Each of 25 Tab presses must stop on a widget inside the panel; the failure message names the
    // widget focus went to instead.
    for (int i = 0; i < 25; ++i) {
        press(Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && panel->isAncestorOf(focus)) << "Tab " << i + 1 << " left the sheet for "
                                                          << (focus ? qPrintable(focus->objectName()) : "nothing");
    }
    // The strip cannot take images out of the batch behind the sheet.
    controller->imageBrowser()->setSelectionIndexes({0}, false);
    // Image 0 is selected, but removal is refused while the sheet is up, so the model keeps all 3.
    controller->removeSelectedImages();
    VQTestSpin(50);
    EXPECT_EQ(controller->model()->count(), 3);

    // Escape ends it; the focus goes back where it was.
    press(Qt::Key_Escape);
    ASSERT_TRUE(VQTestSpinUntil([&] { return !VQSheet::sheetOver(controller->window()->contentView()); }));
    // With focus back in the browser and image 0 still selected, removal now goes through and
    // leaves 2.
    controller->removeSelectedImages();
    EXPECT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 2; }));
}

} // namespace

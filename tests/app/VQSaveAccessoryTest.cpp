// The file-name part of the save sheet: chips dragged into the pattern, literal text, the
// digits and date popups and the example line.

#include "VQDatePopoverView.h"
#include "pipeline/VQFilenamePattern.h"
#include "VQIncrementPopoverView.h"
#include "VQSaveAccessory.h"
#include "VQTokenField.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Token = VQTokenField::Token;

// Drops a chip of the options row at the end of the pattern, as a drag from the row does.
void dropFromOptions(VQSaveAccessory &accessory, const QString &token)
{
    VQTokenField *field = accessory.filenameTokenField();
    // The mime data names the options row as its source with index -1; the unique_ptr owns it and
    // the events only borrow it.
    std::unique_ptr<QMimeData> data(VQTokenField::createMimeData({token, false}, accessory.optionsTokenField(), -1));
    // Two pixels from the right edge at mid-height, so the chip lands after every existing chip.
    const QPointF end(field->width() - 2, field->height() / 2.0);
    QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    // The enter event has to be accepted before the drop, in the same order as a real drag.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(end, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

QString example(const VQSaveAccessory &accessory) { return accessory.exampleFilenameTextField()->text(); }

// The accessory is shown at 600x120 so its token fields have real sizes for the drop points
// computed from them.
class SaveAccessoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        accessory.resize(600, 120);
        accessory.show();
    }
    VQSaveAccessory accessory;
};

TEST_F(SaveAccessoryTest, ExampleFollowsThePatternAndTheDigits)
{
    // Before any name is set the example uses a default file name.
    EXPECT_EQ(example(accessory), QStringLiteral("Example: image-name.jpeg"));
    accessory.setExampleFileName(QStringLiteral("holiday.jpg"));
    EXPECT_EQ(example(accessory), QStringLiteral("Example: holiday.jpg"));

    dropFromOptions(accessory, QStringLiteral("-"));
    // The pattern becomes filename, -, increment; a new increment shows three digits, hence 001.
    dropFromOptions(accessory, QStringLiteral("increment"));
    EXPECT_EQ(accessory.pattern()->tokens(), (QStringList{"filename", "-", "increment"}));
    EXPECT_EQ(example(accessory), QStringLiteral("Example: holiday-001.jpg"));

    // Digits: 2 or more as typed, anything less is one digit.
    const struct {
        const char *typed;
        const char *expected;
    } cases[] = {{"5", "Example: holiday-00001.jpg"}, {"0", "Example: holiday-1.jpg"},
                 {"1", "Example: holiday-1.jpg"},     {"2", "Example: holiday-01.jpg"},
                 {"", "Example: holiday-1.jpg"}};
    // Opens the digits popup; each case clears its field, types, and commits with Return before
    // the example is read.
    accessory.configureIncrementToken();
    for (const auto &c : cases) {
        QLineEdit *field = accessory.incrementPopoverView()->incrementTextField();
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(example(accessory), QString::fromLatin1(c.expected)) << "typed " << c.typed;
    }
    // Hidden so the open popup does not take part in the date step that follows.
    accessory.incrementPopover()->hide();

    // The date style reaches the pattern at once.
    accessory.configureDateToken();
    // Button id 2 of the style group; clicking it sets the pattern's dateStyle to 2 without any
    // confirm step.
    accessory.datePopoverView()->dateStyleMatrix()->button(2)->click();
    EXPECT_EQ(accessory.pattern()->dateStyle(), 2u);
    accessory.datePopover()->hide();
}

TEST_F(SaveAccessoryTest, PatternFieldEditsAsTokens)
{
    accessory.setExampleFileName(QStringLiteral("holiday.jpg"));
    VQTokenField *field = accessory.filenameTokenField();
    field->setFocus();
    // Caret index 1 is right after the single filename chip of the default pattern.
    field->setCaretIndex(1);

    // Typed text stays literal, even when it spells a pattern word.
    QTest::keyClicks(field, QStringLiteral("_date"));
    // The typed characters become one token flagged true, a literal, even though they contain the
    // word date.
    EXPECT_EQ(field->tokenList(), (QList<Token>{{"filename", false}, {"_date", true}}));
    EXPECT_EQ(example(accessory), QStringLiteral("Example: holiday_date.jpg"));
    // Five backspaces remove the five typed characters one at a time and leave the filename chip
    // untouched.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->tokenList(), (QList<Token>{{"filename", false}}));
    QTest::keyClicks(field, QStringLiteral("date"));
    EXPECT_EQ(example(accessory), QStringLiteral("Example: holidaydate.jpg"));

    // Backspace removes the chip before the caret; chips reorder within the field.
    field->setTokens({"increment", "-", "filename"});
    // From increment, -, filename, moving index 2 to 0 gives filename, increment, -.
    field->moveToken(2, 0);
    EXPECT_EQ(accessory.pattern()->tokens(), (QStringList{"filename", "increment", "-"}));
    field->setCaretIndex(3);
    // With the caret at the end, one backspace removes the whole - chip, leaving holiday001.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(accessory.pattern()->tokens(), (QStringList{"filename", "increment"}));
    EXPECT_EQ(example(accessory), QStringLiteral("Example: holiday001.jpg"));

    // A reorder by dragging a chip inside the field.
    std::unique_ptr<QMimeData> data(VQTokenField::createMimeData({"increment", false}, field, 1));
    QDragEnterEvent enter(QPoint(1, field->height() / 2), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    QDropEvent drop(QPointF(1, field->height() / 2.0), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
    EXPECT_EQ(accessory.pattern()->tokens(), (QStringList{"increment", "filename"}));

    // The options row takes no drops and no typing.
    EXPECT_FALSE(accessory.optionsTokenField()->acceptDrops());
    const auto options = accessory.optionsTokenField()->tokenList();
    // Typing into the options row must leave its chips exactly as they were.
    QTest::keyClicks(accessory.optionsTokenField(), QStringLiteral("x"));
    EXPECT_EQ(accessory.optionsTokenField()->tokenList(), options);
}

TEST_F(SaveAccessoryTest, OnlyIncrementAndDateOfTheOptionsRowHaveAMenu)
{
    VQTokenField *options = accessory.optionsTokenField();
    VQTokenField *pattern = accessory.filenameTokenField();
    // The options row offers exactly the pattern's available options.
    EXPECT_EQ(options->patternTokens(), VQFilenamePattern::availablePatternOptions());
    const struct {
        VQTokenField *field;
        const char *token;
        bool menu;
    } cases[] = {{options, "date", true},       {options, "increment", true}, {options, "filename", false},
                 {options, "-", false},         {pattern, "date", false},     {pattern, "increment", false}};
    for (const auto &c : cases) {
        std::unique_ptr<QMenu> menu(accessory.menuForToken(c.field, QString::fromLatin1(c.token), QPoint(10, 10)));
        EXPECT_EQ(menu != nullptr, c.menu) << c.token;
        if (menu) {
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Configure"));
        }
    }
    std::unique_ptr<QMenu> menu(accessory.menuForToken(options, QStringLiteral("increment"), QPoint(10, 10)));
    // The single Configure entry opens the increment popup.
    menu->actions().first()->trigger();
    EXPECT_TRUE(accessory.incrementPopover()->isVisible());
    accessory.incrementPopover()->hide();
}

} // namespace

#include "VQSavePanel.h"
#include "VQShellTestSupport.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace {

TEST(SavePanelTest, SaveIsOfferedOnlyWithAFolderAndANameAndTheFolderIsRemembered)
{
    // Settings are cleared first so the folder the second panel remembers can only come from this
    // test.
    VQTestClearSettings();
    VQRecordingDesktop desktop;
    QTemporaryDir folder;
    auto *accessory = new VQSaveAccessory;
    VQSavePanel panel(accessory);
    QSignalSpy accepted(&panel, &VQSavePanel::accepted);

    // A folder that does not exist keeps Save disabled.
    panel.setFolder(folder.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(panel.saveButton()->isEnabled());
    desktop.folderToChoose = folder.path();
    // The recording desktop answers the folder chooser with folderToChoose, which enables Save.
    QTest::mouseClick(panel.chooseButton(), Qt::LeftButton);
    EXPECT_TRUE(panel.saveButton()->isEnabled());

    // An empty pattern would name every file ".jpg": no saving with it.
    accessory->filenameTokenField()->setTokens({});
    EXPECT_FALSE(panel.saveButton()->isEnabled());
    accessory->filenameTokenField()->setTokens({QStringLiteral("filename")});
    QTest::mouseClick(panel.saveButton(), Qt::LeftButton);
    ASSERT_EQ(accepted.size(), 1);
    // accepted carries the chosen folder path as its first argument.
    EXPECT_EQ(accepted.first().first().toString(), folder.path());

    // The next panel starts in the same folder.
    VQSavePanel next(new VQSaveAccessory);
    EXPECT_EQ(next.folder(), folder.path());
}

} // namespace

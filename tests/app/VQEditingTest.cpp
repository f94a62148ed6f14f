// Building presets in the window: the sidebar, the preset list, the watermark list, the
// settings of each kind, and undo, driven as a person drives them (offscreen).
#include "model/VQArrowWatermark.h"
#include "controls/VQColorWell.h"
#include "VQEditingController.h"
#include "controls/VQEditingNotifications.h"
#include "editor/VQEditorView.h"
#include "model/VQImageWatermark.h"
#include "archive/VQIndexSet.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "VQMainController.h"
#include "pipeline/VQModel.h"
#include "runtime/VQNotificationCenter.h"
#include "model/VQPixellateWatermark.h"
#include "VQPresetListModel.h"
#include "VQPresetManagementViewController.h"
#include "pipeline/VQPresetManager.h"
#include "VQPresetViewController.h"
#include "controls/VQSegmentedCell.h"
#include "model/VQShapeWatermark.h"
#include "VQShellTestSupport.h"
#include "model/VQStrikethroughWatermark.h"
#include "model/VQTextWatermark.h"
#include "VQTextWatermarkSettingsView.h"
#include "VQUndoHistory.h"
#include "VQUserDefaults.h"
#include "VQWatermarkConfigurationViewController.h"
#include "VQWatermarkSettingsView.h"
#include "VQWatermarkTableView.h"
#include "VQWatermarkTableViewController.h"
#include "TestSupport.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Builds a preset holding the given watermarks, each passed through setTitle with its current
// title before it is added. It then enables editing for no watermark, so the preset starts with
// nothing open.
VQPresetPtr namedPreset(const QString &name, const QList<VQWatermarkPtr> &watermarks = {})
{
    auto preset = VQPreset::presetWithName(name);
    for (const auto &watermark : watermarks) {
        watermark->setTitle(watermark->title());
        preset->addWatermark(watermark);
    }
    preset->enableEditingForWatermark(nullptr);
    return preset;
}

// Sets the title and returns the same pointer, so watermarks can be named inline inside a preset
// list.
VQWatermarkPtr titled(VQWatermarkPtr watermark, const QString &title)
{
    watermark->setTitle(title);
    return watermark;
}

// The window with the editing parts, a store of the given presets and, when asked, images.
class Editing : public ::testing::Test
{
protected:
    // Writes the given presets as the stored list, applies lastUsed if set, then opens a 1200 ×
    // 800 window and adds images photo-0.jpg onward, each 400 × 300. With images = 0 the canvas
    // stays empty. Tests call it again after controller.reset() to reopen the window with new
    // settings.
    void start(const QList<VQPresetPtr> &presets, int images = 1)
    {
        VQTestClearSettings();
        {
            // The store the window reads: these presets in this order.
            VQPresetManager store(false);
            // Removes whatever the store starts with, including any presets it creates for itself,
            // so the list is exactly the given one.
            while (store.count() > 0)
                store.removeObjectFromPresetsAtIndex(0);
            for (int i = 0; i < presets.size(); ++i)
                store.insertObject(presets.at(i), i);
            // The store object ends with this scope, so its save must finish before the window
            // reads the file.
            ASSERT_TRUE(store.waitForPendingSaves());
        }
        // An empty lastUsed leaves the setting as cleared above, so the window chooses its default
        // preset.
        if (!lastUsed.isEmpty())
            VQUserDefaults::setValue(QStringLiteral("lastUsedPreset"), lastUsed);
        controller = std::make_unique<VQMainController>(false);
        editing = new VQEditingController(controller.get());
        controller->window()->resize(1200, 800);
        controller->window()->show();
        QStringList paths;
        for (int i = 0; i < images; ++i) {
            const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i));
            ASSERT_TRUE(VQTestWriteImage(path, "JPEG", 400, 300));
            paths << path;
        }
        if (!paths.isEmpty()) {
            controller->addImages(paths);
            // Images load asynchronously, so the model count is polled before any test drives the
            // canvas.
            ASSERT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == images; }));
        }
        VQTestSpin(50);
    }
    void TearDown() override
    {
        controller.reset();
        VQTestSpin(10);
    }

    VQPresetViewController *sidebar() const { return editing->sidebar(); }
    VQWatermarkTableViewController *list() const { return sidebar()->tableViewController(); }
    VQPresetPtr current() const { return sidebar()->currentPreset(); }
    // The names of presets.bin as stored now, in order, with each preset's watermark titles.
    QStringList stored() const
    {
        // Pending saves are flushed so that a second manager reads what the window last changed.
        // The "title@x,y" form lets stored() and shown() be compared as plain string lists.
        controller->presetManager()->waitForPendingSaves();
        VQPresetManager reread(false);
        QStringList out;
        for (const auto &preset : reread.allPresets()) {
            QStringList titles;
            for (const auto &watermark : preset->watermarks())
                titles << QStringLiteral("%1@%2,%3").arg(watermark->title()).arg(watermark->origin().x()).arg(
                    watermark->origin().y());
            out << preset->name() + QStringLiteral(": ") + titles.join(QLatin1Char(' '));
        }
        return out;
    }
    // The same summary taken from the window's live manager in memory. Tests expect it to equal
    // stored() after each change and each undo.
    QStringList shown() const
    {
        QStringList out;
        for (const auto &preset : controller->presetManager()->allPresets()) {
            QStringList titles;
            for (const auto &watermark : preset->watermarks())
                titles << QStringLiteral("%1@%2,%3").arg(watermark->title()).arg(watermark->origin().x()).arg(
                    watermark->origin().y());
            out << preset->name() + QStringLiteral(": ") + titles.join(QLatin1Char(' '));
        }
        return out;
    }

    VQTestContainer container;
    QTemporaryDir folder;
    // Preset name written as the last used before the window opens; empty means none is written.
    QString lastUsed;
    std::unique_ptr<VQMainController> controller;
    // Set by start(), which must run before any accessor above is used.
    VQEditingController *editing = nullptr;
};

} // namespace

TEST_F(Editing, StartsWithTheLastUsedPresetElseTheFirst)
{
    lastUsed = "Third";
    start({namedPreset("First"), namedPreset("Second"), namedPreset("Third", {titled(VQShapeWatermark::squareShapeWatermark(), "Box")})});
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->name(), "Third");
    EXPECT_EQ(list()->numberOfRows(), 1);
    // The window is closed so start() can run again in the same test with a different store.
    controller.reset();

    // A last-used name that matches no preset falls back to the first preset in the store.
    lastUsed = "Nobody";
    start({namedPreset("First"), namedPreset("Second")});
    EXPECT_EQ(current()->name(), "First");
}

TEST_F(Editing, AddButtonsArmOneKindAndNeedAnImage)
{
    // With no image, an add button neither arms insertion nor stays checked, and its tooltip asks
    // for a photo. The image kind, which adds without a click on the canvas, adds nothing either.
    start({namedPreset("P")}, 0);
    auto *square = sidebar()->addButton(VQWatermarkTypeShape);
    auto *circle = sidebar()->addButton(VQWatermarkTypeShape, true);
    square->click();
    EXPECT_FALSE(current()->insertionModeEnabled());
    EXPECT_FALSE(square->isChecked());
    EXPECT_TRUE(square->toolTip().contains("Open a photo"));
    sidebar()->addButton(VQWatermarkTypeImage)->click();
    EXPECT_EQ(current()->numberOfWatermarks(), 0);
    controller.reset();

    // With an image, pressing the circle after the square leaves only the circle checked, because
    // the add buttons exclude each other.
    start({namedPreset("P")}, 1);
    square = sidebar()->addButton(VQWatermarkTypeShape);
    circle = sidebar()->addButton(VQWatermarkTypeShape, true);
    square->click();
    circle->click();
    EXPECT_FALSE(square->isChecked());
    EXPECT_TRUE(circle->isChecked());
    ASSERT_TRUE(current()->insertionModeEnabled());
    // Placing it on the canvas ends the insertion, and the buttons go back.
    VQEditorView *canvas = controller->editorView();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    ASSERT_EQ(current()->numberOfWatermarks(), 1);
    // The placed shape's type must be the circle's, showing that the second argument to addButton
    // picks the circle variant.
    EXPECT_EQ(std::dynamic_pointer_cast<VQShapeWatermark>(current()->watermarkAtIndex(0))->shapeType(),
              VQShapeWatermark::circleShapeWatermark()->shapeType());
    VQTestSpin(20);
    EXPECT_FALSE(circle->isChecked());
    // Image and strikethrough are added at once.
    sidebar()->addButton(VQWatermarkTypeStrikethrough)->click();
    EXPECT_EQ(current()->numberOfWatermarks(), 2);
}

TEST_F(Editing, ResizeControlsShowAndSaveTheirSettings)
{
    auto preset = namedPreset("R");
    preset->setShouldResize(true);
    // A zero resize value shows a fallback of 1024 in the field, while the preset keeps 0.
    preset->setResizeValue(0);
    start({preset});
    EXPECT_EQ(sidebar()->resizeValueTextField()->text(), "1024");
    EXPECT_EQ(current()->resizeValue(), 0); // shown, not stored

    // The signal is emitted explicitly after setting the segment, as a click would emit it, so the
    // sidebar's handler writes the constraint.
    auto *segments = static_cast<VQSegmentedCell *>(sidebar()->resizeConstraintControl());
    segments->setSelectedSegment(1);
    emit segments->selectedSegmentChanged(1);
    EXPECT_EQ(current()->resizeConstraint(), 1u);
    sidebar()->resizeValueTextField()->setText("800");
    // The field writes only on editingFinished. Emitting it is what carries the typed "800" into
    // the preset.
    emit sidebar()->resizeValueTextField()->editingFinished();
    EXPECT_EQ(current()->resizeValue(), 800);
    controller->presetManager()->waitForPendingSaves(); // asked for at once
    // A fresh manager reads the file itself, proving the change reached the store and not only
    // memory.
    EXPECT_EQ(VQPresetManager(false).presetAtIndex(0)->resizeValue(), 800);

    // Turning resizing off shows the placeholder "Resize" in a disabled field and hides the method
    // menu.
    sidebar()->shouldResizeCheckbox()->click(); // off
    EXPECT_FALSE(current()->shouldResize());
    EXPECT_EQ(sidebar()->resizeValueTextField()->text(), "Resize");
    EXPECT_FALSE(sidebar()->resizeValueTextField()->isEnabled());
    EXPECT_FALSE(sidebar()->resizeMethodComboBox()->isVisible());
    controller->presetManager()->waitForPendingSaves();
    EXPECT_FALSE(VQPresetManager(false).presetAtIndex(0)->shouldResize());
}

TEST_F(Editing, PresetsAreAddedDuplicatedAndRemovedButNeverTheLast)
{
    auto summer = namedPreset("Summer", {titled(VQShapeWatermark::squareShapeWatermark(), "Box")});
    summer->setShouldStripMetadata(true);
    start({summer});
    // The popover must be shown first, so that its table view and in-place name editor exist.
    sidebar()->showPresetPopover();
    VQPresetManagementViewController *popover = sidebar()->presetManagementViewController();
    VQPresetListModel *presets = sidebar()->presetListModel();

    popover->removePresetButtonPressed(); // the only one stays
    EXPECT_EQ(presets->rowCount(), 1);

    // A duplicate gets " - Copy" added to its name, a new uuid, the same settings, and its own
    // watermark copy, which the watermark comparison does not match to the original.
    popover->duplicatePresetButtonPressed();
    ASSERT_EQ(presets->rowCount(), 2);
    const VQPresetPtr copy = presets->presetAt(1);
    EXPECT_EQ(copy->name(), "Summer - Copy");
    EXPECT_NE(copy->uuid(), summer->uuid());
    EXPECT_TRUE(copy->shouldStripMetadata());
    ASSERT_EQ(copy->numberOfWatermarks(), 1);
    EXPECT_FALSE(copy->watermarkAtIndex(0)->isEqualToWatermark(summer->watermarkAtIndex(0)));
    EXPECT_EQ(current(), copy); // selected, and its name open for typing
    auto *editor = popover->tableView()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Summer - Copy");

    // A new preset is appended with the default name "Preset Name" and becomes current.
    popover->addPresetButtonPressed();
    ASSERT_EQ(presets->rowCount(), 3);
    EXPECT_EQ(presets->presetAt(2)->name(), "Preset Name");
    EXPECT_EQ(current(), presets->presetAt(2));

    // Renaming in place goes to the preset.
    presets->setData(presets->index(2, 0), "Winter", Qt::EditRole);
    EXPECT_EQ(presets->presetAt(2)->name(), "Winter");

    // Three presets drop to two, and a fresh read of the store also finds two.
    popover->removePresetButtonPressed();
    EXPECT_EQ(presets->rowCount(), 2);
    controller->presetManager()->waitForPendingSaves();
    EXPECT_EQ(VQPresetManager(false).count(), 2);
}

TEST_F(Editing, TheListShowsTheTopFirstAndReordersByDrops)
{
    auto a = titled(VQShapeWatermark::squareShapeWatermark(), "A");
    auto b = titled(VQShapeWatermark::circleShapeWatermark(), "B");
    auto c = titled(VQStrikethroughWatermark::strikethroughWatermark(), "C");
    start({namedPreset("P", {a, b, c})});
    // Titles are read row by row from the list. Row n shows the watermark at preset index n, so A,
    // B, C given in that order show as C, B, A.
    const auto titles = [&] {
        QStringList out;
        for (int row = 0; row < list()->numberOfRows(); ++row)
            out << list()->rowView(row)->watermark()->title();
        return out;
    };
    EXPECT_EQ(titles(), QStringList({"C", "B", "A"}));

    // Row 0 dropped above row 3: B, A, C, with the moved one selected in row 2.
    list()->acceptDrop(VQIndexSet({0}).archivedData(), 3);
    EXPECT_EQ(titles(), QStringList({"B", "A", "C"}));
    EXPECT_EQ(list()->selectedRow(), 2);
    // The moved row is both selected and made editable.
    EXPECT_TRUE(list()->rowView(2)->watermark()->isEditable());
    // Row 2 dropped above row 0: it is on top, selected.
    list()->acceptDrop(VQIndexSet({2}).archivedData(), 0);
    EXPECT_EQ(titles(), QStringList({"C", "B", "A"}));
    EXPECT_EQ(list()->selectedRow(), 0);
}

TEST_F(Editing, DisclosureEscapeAndDeleteInTheList)
{
    VQWatermarkPtr a = titled(VQShapeWatermark::squareShapeWatermark(), "A");
    VQWatermarkPtr b = titled(VQShapeWatermark::circleShapeWatermark(), "B");
    VQWatermarkPtr c = titled(VQPixellateWatermark::pixellateWatermark(), "C");
    start({namedPreset("P", {a, b, c})});
    // The window's own objects, read from presets.bin.
    b = current()->watermarkAtIndex(1);
    c = current()->watermarkAtIndex(0);
    // The disclosure of a collapsed row expands it; of the expanded row, collapses all.
    list()->rowView(1)->disclosureButton()->click();
    EXPECT_EQ(list()->selectedRow(), 1);
    EXPECT_TRUE(b->isEditable());
    EXPECT_EQ(VQWatermarkSettingsView::rowHeightForWatermark(b.get()), 253);
    // The row grows to it over the animation, and shows its controls.
    EXPECT_TRUE(VQTestSpinUntil([&] { return list()->rowView(1)->height() == 253; }, 1500))
        << list()->rowView(1)->height();
    EXPECT_TRUE(list()->rowView(1)->body()->isVisible());
    // Only the disclosed row grows; row 0 keeps the collapsed height.
    EXPECT_EQ(list()->rowView(0)->height(), VQWatermarkSettingsView::kCollapsedHeight);
    // Disclosing another row moves editing to that watermark alone. Disclosing the open row again
    // closes every row and leaves nothing selected.
    list()->rowView(0)->disclosureButton()->click();
    EXPECT_TRUE(c->isEditable());
    EXPECT_FALSE(b->isEditable());
    list()->rowView(0)->disclosureButton()->click();
    EXPECT_EQ(list()->selectedRow(), -1);
    EXPECT_EQ(current()->selectedWatermark(), nullptr);

    // Escape in the list ends an insertion.
    current()->enableInsertionForWatermark(VQShapeWatermark::squareShapeWatermark());
    QTest::keyClick(list()->tableView(), Qt::Key_Escape);
    EXPECT_FALSE(current()->insertionModeEnabled());

    // Delete with row 1 selected removes the second from the top.
    list()->selectRow(1);
    QTest::keyClick(list()->tableView(), Qt::Key_Delete);
    ASSERT_EQ(current()->numberOfWatermarks(), 2);
    EXPECT_EQ(list()->numberOfRows(), 2);
    EXPECT_EQ(current()->watermarkAtIndex(0)->title(), "C");
    EXPECT_EQ(current()->watermarkAtIndex(1)->title(), "A");
}

TEST(EditingSettings, EachKindsControlsWriteTheirPropertyAndTellTheCanvas)
{
    // Counts every configuration-changed notification. Each edit must raise the count, showing
    // that the canvas is told of the change.
    int posted = 0;
    auto token = VQNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kVQWatermarkConfigurationChanged), [&](const VQNotification &) { ++posted; });
    const auto slider = [](QWidget *view, const char *name) { return view->findChild<QAbstractSlider *>(name); };

    // One edit made through one control of a settings view, plus a check that the watermark's
    // property now holds the value.
    struct Case {
        VQWatermarkPtr watermark;
        std::function<void(QWidget *)> edit;
        std::function<bool()> written;
    };
    auto image = VQImageWatermark::imageWatermark();
    auto text = VQTextWatermark::textWatermark();
    auto strike = VQStrikethroughWatermark::strikethroughWatermark();
    auto shape = VQShapeWatermark::squareShapeWatermark();
    auto arrow = VQArrowWatermark::arrowWatermark();
    auto pixellate = VQPixellateWatermark::pixellateWatermark();
    const QColor red(200, 10, 10, 128);
    const Case cases[] = {
        {image, [&](QWidget *v) { slider(v, "alphaSlider")->setValue(40); }, [&] { return image->alpha() == float(0.4); }},
        {text, [&](QWidget *v) { v->findChild<VQColorWell *>("colorWell")->setColor(red); },
         [&] { return text->fontColor() == red; }},
        {strike, [&](QWidget *v) { v->findChild<VQColorWell *>("colorWell")->setColor(red); },
         [&] { return strike->color() == red; }},
        {shape, [&](QWidget *v) { v->findChild<QSpinBox *>("lineDashStepper")->setValue(7); },
         [&] { return shape->lineDash() == 7; }},
        {shape, [&](QWidget *v) { v->findChild<VQColorWell *>("fillColorWell")->setColor(red); },
         [&] { return shape->fillColor() == red && shape->strokeColor() != red; }},
        {arrow, [&](QWidget *v) { slider(v, "strokeThicknessSlider")->setValue(17); },
         [&] { return arrow->strokeThickness() == 17; }},
        {pixellate, [&](QWidget *v) { slider(v, "intensitySlider")->setValue(33); },
         [&] { return pixellate->intensity() == 33; }},
        {text, [&](QWidget *v) { static_cast<VQTextWatermarkSettingsView *>(v)->insertCopyrightSymbol(); },
         [&] { return text->stringValue().endsWith(QStringLiteral("©")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.watermark->title().toStdString());
        // Each case builds its own settings view for the watermark and owns it, so no view from an
        // earlier case receives the edit.
        std::unique_ptr<VQWatermarkSettingsView> view(VQWatermarkConfigurationViewController::viewForWatermark(c.watermark));
        ASSERT_NE(view, nullptr);
        // Cleared before each edit. The visibility flip below relies on this too, since it must
        // leave the flag false.
        c.watermark->setShouldSave(false);
        const int before = posted;
        c.edit(view.get());
        EXPECT_TRUE(c.written());
        EXPECT_GT(posted, before);
    }
    // Visibility flips and posts, but is not saved by itself.
    std::unique_ptr<VQWatermarkSettingsView> view(VQWatermarkConfigurationViewController::viewForWatermark(shape));
    shape->setShouldSave(false);
    view->visibilityButton()->click();
    EXPECT_FALSE(shape->isVisible());
    EXPECT_FALSE(shape->shouldSave());
    // The shape's dash field and stepper follow each other.
    auto *field = view->findChild<QLineEdit *>("lineDashTextfield");
    field->setText("12");
    emit field->editingFinished();
    EXPECT_EQ(view->findChild<QSpinBox *>("lineDashStepper")->value(), 12);
    EXPECT_EQ(shape->lineDash(), 12);
    // The same watermark again changes no control.
    slider(view.get(), "alphaSlider")->blockSignals(true);
    slider(view.get(), "alphaSlider")->setValue(3);
    view->setWatermark(shape);
    EXPECT_EQ(slider(view.get(), "alphaSlider")->value(), 3);
}

TEST_F(Editing, UndoAndRedoAreOneStepEachAndReachPresetsBin)
{
    VQWatermarkPtr box = titled(VQShapeWatermark::squareShapeWatermark(), "Box");
    // Absolute size and position, so the box sits at a fixed 80 × 80 frame in canvas units.
    box->setSize(QSizeF(80, 80));
    box->setShouldUseRelativePosition(false);
    box->setShouldUseRelativeSize(false);
    box->setOrigin(QPointF(40, 40));
    auto logo = std::dynamic_pointer_cast<VQImageWatermark>(titled(VQImageWatermark::imageWatermark(), "Logo"));
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    logo->setImage(picture);
    // Two presets, so removing Other and undoing it can be checked while Main stays.
    start({namedPreset("Main", {box}), namedPreset("Other", {logo})});
    QUndoStack *stack = editing->history()->undoStack();
    // After each step, what a fresh manager reads from the store must equal the live presets.
    const auto check = [&] { EXPECT_EQ(stored(), shown()); };
    box = current()->watermarkAtIndex(0); // the window's own objects, read from presets.bin
    logo = std::dynamic_pointer_cast<VQImageWatermark>(controller->presetManager()->presetAtIndex(1)->watermarkAtIndex(0));
    ASSERT_NE(logo, nullptr);

    // A canvas drag: one step.
    VQEditorView *canvas = controller->editorView();
    ASSERT_TRUE(VQTestSpinUntil([&] { return !canvas->image().isNull(); }));
    canvas->repaint();
    const QPointF start = box->origin();
    const QRectF frame = box->frame();
    // Converts canvas coordinates, where y grows upward, to widget pixels by scaling and flipping
    // against the widget height. For example, at scale 0.5 and height 800, (100, 100) becomes (50,
    // 750).
    const auto widgetPoint = [&](QPointF canvasPoint) {
        return QPoint(int(canvasPoint.x() * canvas->scale()), int(canvas->height() - canvasPoint.y() * canvas->scale()));
    };
    const QPointF centre(frame.center());
    // A press, two moves and a release make one drag, which must record one undo step however many
    // moves it has.
    QTest::mousePress(canvas, Qt::LeftButton, {}, widgetPoint(centre));
    QTest::mouseMove(canvas, widgetPoint(centre + QPointF(10, 0)));
    QTest::mouseMove(canvas, widgetPoint(centre + QPointF(30, 0)));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, widgetPoint(centre + QPointF(30, 0)));
    const QPointF moved = box->origin();
    ASSERT_NE(moved, start);
    EXPECT_EQ(stack->count(), 1);
    check();
    stack->undo();
    EXPECT_EQ(current()->watermarkAtIndex(0)->origin(), start);
    check();
    stack->redo();
    EXPECT_EQ(current()->watermarkAtIndex(0)->origin(), moved);
    check();

    // A slider drag: one step however far it goes.
    list()->selectRow(0);
    VQWatermarkSettingsView *row = list()->rowView(0);
    auto *alpha = row->findChild<QAbstractSlider *>("alphaSlider");
    // While the slider is held down, every value change belongs to one step, and releasing it
    // closes the step. So 80 and then 50 undo together to the starting alpha of 1.0.
    alpha->setSliderDown(true);
    alpha->setValue(80);
    alpha->setValue(50);
    alpha->setSliderDown(false);
    EXPECT_EQ(stack->count(), 2);
    stack->undo();
    EXPECT_NEAR(current()->watermarkAtIndex(0)->alpha(), 1.0, 1e-6);
    check();
    stack->redo();
    check();

    // Removing the other preset, with its image watermark's picture, comes back whole.
    const QString picturePath = logo->imageURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(picturePath));
    VQPresetManagementViewController *popover = sidebar()->presetManagementViewController();
    sidebar()->selectPresetAtIndex(1);
    current()->watermarkAtIndex(0)->isEditable();
    const int before = stack->count();
    popover->removePresetButtonPressed();
    EXPECT_EQ(stack->count(), before + 1);
    EXPECT_EQ(controller->presetManager()->count(), 1);
    // The sweep runs after the removal, so only the undo history still refers to the picture.
    controller->presetManager()->sweepOrphanedPresetAssets();
    EXPECT_TRUE(QFileInfo::exists(picturePath)); // the history spares it
    QFile::remove(picturePath);                   // and brings it back even when gone
    stack->undo();
    ASSERT_EQ(controller->presetManager()->count(), 2);
    EXPECT_EQ(controller->presetManager()->presetAtIndex(1)->name(), "Other");
    EXPECT_TRUE(QFileInfo::exists(picturePath));
    check();

    // Undoing a change to a preset that is not current makes it current first.
    sidebar()->selectPresetAtIndex(1);
    EXPECT_EQ(current()->name(), "Other");
    // setIndex(1) undoes every step after the canvas drag in one call. Because that drag changed
    // Main, Main becomes current.
    stack->setIndex(1); // back to just after the canvas drag, a change to Main
    EXPECT_EQ(current()->name(), "Main");
    check();
}

TEST_F(Editing, AListDragIsOneUndoableStep)
{
    auto a = titled(VQShapeWatermark::squareShapeWatermark(), "A");
    auto b = titled(VQShapeWatermark::circleShapeWatermark(), "B");
    start({namedPreset("P", {a, b})});
    QUndoStack *stack = editing->history()->undoStack();
    // Row 0 (B, on top) dropped at 2, past the end, puts A on top. The whole move is one step, and
    // undoing it restores both the preset's order and the list's rows.
    list()->acceptDrop(VQIndexSet({0}).archivedData(), 2);
    EXPECT_EQ(current()->watermarkAtIndex(0)->title(), "A");
    EXPECT_EQ(stack->count(), 1);
    stack->undo();
    EXPECT_EQ(current()->watermarkAtIndex(0)->title(), "B");
    EXPECT_EQ(list()->rowView(0)->watermark()->title(), "B");
    EXPECT_EQ(stored(), shown());
}

// Turning a watermark with its rotation slider keeps the saved placement where the canvas
// draws it: a save (the archive read back and fitted to the photo) lands on the same
// turned footprint, for every kind that turns, in every quadrant.
TEST(EditingSettings, ATurnedWatermarkIsSavedWhereTheCanvasDrawsIt)
{
    const QRectF photo(0, 0, 4000, 3000);
    // Factories, so every combination of kind, corner and angle starts from a fresh watermark.
    const std::function<VQWatermarkPtr()> kinds[] = {
        [] { return VQWatermarkPtr(VQTextWatermark::textWatermark()); },
        [] { return VQWatermarkPtr(VQShapeWatermark::squareShapeWatermark()); },
        [] { return VQWatermarkPtr(VQImageWatermark::imageWatermark()); },
        [] { return VQWatermarkPtr(VQPixellateWatermark::pixellateWatermark()); },
        [] { return VQWatermarkPtr(VQStrikethroughWatermark::strikethroughWatermark()); },
    };
    // One origin near each corner of the 4000 × 3000 photo.
    const QPointF quadrants[] = {{200, 150}, {3300, 150}, {200, 2500}, {3300, 2500}};
    // One angle in each quarter turn. On a slider from -180 to 180, the 230 and 315 turns are
    // passed as -130 and -45.
    const int rotations[] = {64, 135, 230, 315};
    int turned = 0;
    for (const auto &make : kinds) {
        for (const QPointF &origin : quadrants) {
            for (int rotation : rotations) {
                const VQWatermarkPtr watermark = make();
                SCOPED_TRACE(testing::Message() << watermark->title().toStdString() << " at " << origin.x() << ","
                                                << origin.y() << " turned " << rotation);
                // As the preset turns a placed watermark: relative, a text sized to its box.
                watermark->setShouldUseDynamicFontSize(true);
                watermark->setShouldUseRelativePosition(true);
                watermark->setShouldUseRelativeSize(true);
                watermark->setSize(QSizeF(400, 200));
                watermark->setBounds(photo);
                watermark->setOrigin(origin); // where a move on the canvas left it
                // Relative position is computed from these bounds and this origin before turning,
                // as after a move on the canvas.
                watermark->calculateRelativePosition();
                std::unique_ptr<VQWatermarkSettingsView> view(
                    VQWatermarkConfigurationViewController::viewForWatermark(watermark));
                ASSERT_NE(view, nullptr);
                auto *slider = view->findChild<QAbstractSlider *>("rotationSlider");
                if (!slider)
                    continue; // this kind does not turn
                // The same turn in the slider's range (some go from -180 to 180).
                const int value = rotation > slider->maximum() ? rotation - 360 : rotation;
                if (value < slider->minimum())
                    continue;
                slider->setValue(value);
                ASSERT_EQ(watermark->rotation(), value);
                ++turned;
                // The turned rectangle is read before archiving, as the canvas would draw it.
                const QRectF drawn = watermark->rotatedDrawRect();

                // Round trip through the keyed archive, limited to the watermark classes. The
                // restored object is fitted to the same photo bounds, and its turned rectangle
                // must match within 0.001 on every side.
                const QByteArray archive = VQKeyedArchiver::archivedDataWithRootObject(
                    QVariant::fromValue(std::static_pointer_cast<VQCoding>(watermark)));
                const auto saved = std::dynamic_pointer_cast<VQWatermark>(
                    VQKeyedUnarchiver::unarchivedObject(archive, VQWatermark::archiveClassNames()).value<VQCodingPtr>());
                ASSERT_NE(saved, nullptr);
                saved->setBounds(photo);
                const QRectF placed = saved->rotatedDrawRect();
                EXPECT_NEAR(placed.x(), drawn.x(), 1e-3);
                EXPECT_NEAR(placed.y(), drawn.y(), 1e-3);
                EXPECT_NEAR(placed.width(), drawn.width(), 1e-3);
                EXPECT_NEAR(placed.height(), drawn.height(), 1e-3);
            }
        }
    }
    // At least one kind must have a rotation slider, or every combination would have been skipped
    // and the test would prove nothing.
    EXPECT_GT(turned, 0);
}

// Numbers are typed in the locale's own form, and stored as the number the field shows.
TEST_F(Editing, NumbersTypedInTheLocalesFormAreStoredAsShown)
{
    // The default locale at entry is saved, because each case changes it, and it is restored after
    // the loop.
    const QLocale was;
    struct Case {
        const char *locale;
        QString typed;
        double stored;
    };
    // German and French use a comma as the decimal mark, so "50,5" is 50.5. German groups with a
    // point, so "2.000" is 2000. The French group separator is taken from the locale itself.
    const Case cases[] = {
        {"de_DE", "50,5", 50.5},
        {"de_DE", "2.000", 2000},
        {"fr_FR", "50,5", 50.5},
        {"fr_FR", QStringLiteral("2") + QLocale(QStringLiteral("fr_FR")).groupSeparator() + QStringLiteral("000"), 2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.typed.toStdString());
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        auto preset = namedPreset("R", {titled(VQShapeWatermark::squareShapeWatermark(), "Box"),
                                        titled(VQTextWatermark::textWatermark(), "Words")});
        preset->setShouldResize(true);
        // Each case opens a new window under the new default locale and closes it at the end of
        // its pass.
        start({preset});

        // The resize value.
        QLineEdit *resize = sidebar()->resizeValueTextField();
        resize->setText(c.typed);
        emit resize->editingFinished();
        EXPECT_DOUBLE_EQ(current()->resizeValue(), c.stored);
        // Redrawing the resize controls formats the stored value again. Parsing that text in the
        // current locale must give back the same number.
        sidebar()->configureResizeControls();
        EXPECT_EQ(QLocale().toDouble(resize->text()), c.stored) << resize->text().toStdString();

        // The dash of a shape (whole steps of the stepper aside, any number the field takes).
        list()->selectRow(1);
        VQTestSpinUntil([&] { return list()->rowView(1) && list()->rowView(1)->body()->isVisible(); });
        auto *dash = list()->rowView(1)->findChild<QLineEdit *>("lineDashTextfield");
        ASSERT_NE(dash, nullptr);
        dash->setText(c.typed);
        emit dash->editingFinished();
        EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<VQShapeWatermark>(current()->watermarkAtIndex(1))->lineDash(),
                         c.stored);

        // The size of a text.
        list()->selectRow(0);
        VQTestSpinUntil([&] { return list()->rowView(0) && list()->rowView(0)->body()->isVisible(); });
        auto *sizes = list()->rowView(0)->findChild<QComboBox *>("fontSizeComboBox");
        ASSERT_NE(sizes, nullptr);
        // The size box is editable. Its line edit's editingFinished carries the typed text to the
        // text watermark.
        sizes->setEditText(c.typed);
        emit sizes->lineEdit()->editingFinished();
        EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<VQTextWatermark>(current()->watermarkAtIndex(0))->fontSize(),
                         c.stored);
        controller.reset();
        VQTestSpin(10);
    }
    QLocale::setDefault(was);
}

// On a small photo a watermark placed by a click lies inside the photo and is never larger
// than it, so that it keeps a sensible size on the next photo too.
TEST_F(Editing, AnInsertedWatermarkLiesInsideASmallPhoto)
{
    // Starts with no image, so the small 100 × 68 photo added here is the only one on the canvas.
    start({namedPreset("P")}, 0);
    const QString path = folder.filePath(QStringLiteral("small.jpg"));
    ASSERT_TRUE(VQTestWriteImage(path, "JPEG", 100, 68));
    controller->addImages({path});
    VQEditorView *canvas = controller->editorView();
    ASSERT_TRUE(VQTestSpinUntil([&] { return !canvas->image().isNull(); }));
    // Click positions are fractions of the photo frame, at the centre and near corners and edges,
    // so watermarks placed close to an edge must still lie inside.
    const struct {
        unsigned type;
        bool circle;
        QPointF at; // where the click lands, as a share of the photo from its lower left
    } cases[] = {
        {VQWatermarkTypeText, false, {0.5, 0.5}},  {VQWatermarkTypeText, false, {0.05, 0.95}},
        {VQWatermarkTypeShape, false, {0.95, 0.95}}, {VQWatermarkTypeShape, true, {0.02, 0.02}},
        {VQWatermarkTypeArrow, false, {0.9, 0.1}},  {VQWatermarkTypePixellate, false, {0.5, 0.9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.at.x() << "," << c.at.y());
        sidebar()->addButton(c.type, c.circle)->click();
        const QRectF frame = canvas->scaledImageFrame();
        // For example, a frame at (10, 0) of 100 × 68 and the share (0.95, 0.95) give (105, 64.6)
        // in canvas units, which are then scaled and flipped to widget pixels.
        const QPointF at(frame.x() + c.at.x() * frame.width(), frame.y() + c.at.y() * frame.height());
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          QPoint(int(at.x() * canvas->scale()), int(canvas->height() - at.y() * canvas->scale())));
        VQTestSpin(10);
        canvas->repaint();
        // Index 0 is the top watermark, the one this click placed.
        const VQWatermarkPtr placed = current()->watermarkAtIndex(0);
        const QRectF rect = placed->drawRect();
        // A slack of 1e-6 allows for floating-point rounding at the frame's edges.
        EXPECT_GE(rect.left(), frame.left() - 1e-6);
        EXPECT_GE(rect.top(), frame.top() - 1e-6);
        EXPECT_LE(rect.right(), frame.right() + 1e-6);
        EXPECT_LE(rect.bottom(), frame.bottom() + 1e-6);
        // Relative sizes are shares of the photo, so neither side may exceed 1.
        if (placed->shouldUseRelativeSize()) {
            EXPECT_LE(placed->relativeSize().width(), 1.0 + 1e-9);
            EXPECT_LE(placed->relativeSize().height(), 1.0 + 1e-9);
        }
    }
}

// Backspace right after placing a text, before its field has the focus, leaves the text
// alone; once the person selects it again on the canvas, Backspace removes it.
TEST_F(Editing, BackspaceJustAfterPlacingATextKeepsIt)
{
    start({namedPreset("P")});
    VQEditorView *canvas = controller->editorView();
    ASSERT_TRUE(VQTestSpinUntil([&] { return !canvas->image().isNull(); }));
    sidebar()->addButton(VQWatermarkTypeText)->click();
    const QPoint centre = canvas->rect().center();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre);
    ASSERT_EQ(current()->numberOfWatermarks(), 1);
    // This Backspace reaches the canvas while the new text is placed but not yet selected again,
    // so the watermark must remain.
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_EQ(current()->numberOfWatermarks(), 1);
    canvas->repaint();
    const QRectF rect = current()->watermarkAtIndex(0)->drawRect();
    // The centre of the text's drawn rectangle, scaled and flipped to widget pixels, is clicked to
    // select it again.
    const QPoint on(int(rect.center().x() * canvas->scale()), int(canvas->height() - rect.center().y() * canvas->scale()));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, on);
    ASSERT_NE(current()->selectedWatermark(), nullptr);
    QTest::keyClick(canvas, Qt::Key_Backspace);
    EXPECT_EQ(current()->numberOfWatermarks(), 0);
}

// Backspace and Delete with the focus on a control of an expanded row leave the watermark.
TEST_F(Editing, DeleteInARowsControlKeepsTheWatermark)
{
    start({namedPreset("P", {titled(VQShapeWatermark::squareShapeWatermark(), "A")})});
    list()->selectRow(0);
    ASSERT_TRUE(VQTestSpinUntil([&] { return list()->rowView(0) && list()->rowView(0)->body()->isVisible(); }));
    // The window is activated so that setFocus takes effect and key presses go to the focused
    // control.
    controller->window()->activateWindow();
    QWidget *controls[] = {list()->rowView(0)->findChild<QAbstractSlider *>("alphaSlider"),
                           list()->rowView(0)->findChild<VQColorWell *>("fillColorWell"),
                           list()->rowView(0)->visibilityButton()};
    for (QWidget *control : controls) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus();
        // Both keys go straight to the focused control, and the watermark count is checked after
        // each control.
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(control, key);
        EXPECT_EQ(current()->numberOfWatermarks(), 1);
    }
}

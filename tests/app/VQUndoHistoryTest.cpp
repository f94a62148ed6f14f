// The window's undo history, driven through the controls a person uses: seeded random
// sequences of editing actions, each undone to the very start and redone to the very end.
#include "archive/VQIndexSet.h"
#include "archive/VQKeyedArchiver.h"
#include "controls/VQColorWell.h"
#include "editor/VQEditorView.h"
#include "model/VQArrowWatermark.h"
#include "model/VQImageWatermark.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQModel.h"
#include "controls/VQEditingNotifications.h"
#include "runtime/VQNotificationCenter.h"
#include "pipeline/VQPresetManager.h"
#include "TestSupport.h"
#include "VQEditingController.h"
#include "VQImageWell.h"
#include "VQMainController.h"
#include "VQPresetListModel.h"
#include "VQPresetManagementViewController.h"
#include "VQPresetViewController.h"
#include "VQShellTestSupport.h"
#include "VQUndoHistory.h"
#include "VQUserDefaults.h"
#include "VQWatermarkSettingsView.h"
#include "VQWatermarkTableViewController.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Everything undo must put back: each preset's archive with what the archive leaves out
// (which watermarks are shown), presets.bin as written, and each picture file.
struct Snapshot {
    QStringList presets;
    QStringList described; // what a failure shows
    QByteArray presetsBin;
    QMap<QString, QByteArray> pictures;
    bool operator==(const Snapshot &other) const
    {
        return presets == other.presets && presetsBin == other.presetsBin && pictures == other.pictures;
    }
};

std::ostream &operator<<(std::ostream &out, const Snapshot &snapshot)
{
    out << QCryptographicHash::hash(snapshot.presets.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Sha1)
               .toHex()
               .left(8)
               .constData()
        << " " << snapshot.presets.size() << " presets, " << snapshot.pictures.size() << " pictures, presets.bin "
        << QCryptographicHash::hash(snapshot.presetsBin, QCryptographicHash::Sha1).toHex().left(8).constData();
    for (const QString &preset : snapshot.described)
        out << "\n  " << preset.toStdString();
    return out;
}

class History : public ::testing::Test
{
protected:
    void start()
    {
        VQTestClearSettings();
        {
            VQPresetManager store(false);
            while (store.count() > 0)
                store.removeObjectFromPresetsAtIndex(0);
            auto main = VQPreset::presetWithName(QStringLiteral("Main"));
            auto square = VQShapeWatermark::squareShapeWatermark();
            square->setSize(QSizeF(60, 40));
            square->setOrigin(QPointF(30, 30));
            main->addWatermark(square);
            auto text = VQTextWatermark::textWatermark();
            text->setStringValue(QStringLiteral("Hello"));
            main->addWatermark(text);
            main->enableEditingForWatermark(nullptr);
            store.insertObject(main, 0);
            store.insertObject(VQPreset::presetWithName(QStringLiteral("Other")), 1);
            ASSERT_TRUE(store.waitForPendingSaves());
        }
        controller = std::make_unique<VQMainController>(false);
        editing = new VQEditingController(controller.get());
        controller->window()->resize(1200, 800);
        controller->window()->show();
        const QString path = folder.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(VQTestWriteImage(path, "JPEG", 400, 300));
        controller->addImages({path});
        ASSERT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 1; }));
        ASSERT_TRUE(VQTestSpinUntil([&] { return !canvas()->image().isNull(); }));
        showEveryPreset();
    }
    // Shows every preset on the canvas in turn, so that the placements of each are fitted to
    // the photo as a person would see them, and comes back to the current one.
    void showEveryPreset() const
    {
        VQPresetListModel *presets = sidebar()->presetListModel();
        const VQPresetPtr was = current();
        for (int row = presets->rowCount() - 1; row >= -1; --row) {
            const VQPresetPtr preset = row >= 0 ? presets->presetAt(row) : was;
            if (!preset)
                continue;
            sidebar()->selectPresetAtIndex(presets->rowOfPreset(preset));
            VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQPresetSelected),
                                                                  std::any(preset));
            VQTestSpinUntil([&] { return canvas()->preset() == preset; }, 500);
            canvas()->repaint();
        }
    }
    void TearDown() override
    {
        controller.reset();
        VQTestSpin(10);
    }

    VQPresetViewController *sidebar() const { return editing->sidebar(); }
    VQWatermarkTableViewController *list() const { return sidebar()->tableViewController(); }
    VQPresetPtr current() const { return sidebar()->currentPreset(); }
    VQEditorView *canvas() const { return controller->editorView(); }
    QUndoStack *stack() const { return editing->history()->undoStack(); }
    VQPresetManagementViewController *popover() const { return sidebar()->presetManagementViewController(); }

    QPoint widgetPoint(QPointF canvasPoint) const
    {
        return QPoint(int(std::lround(canvasPoint.x() * canvas()->scale())),
                      int(std::lround(canvas()->height() - canvasPoint.y() * canvas()->scale())));
    }
    QPointF randomPointOnPhoto(std::mt19937 &random) const
    {
        const QRectF frame = canvas()->scaledImageFrame();
        std::uniform_real_distribution<double> x(frame.left() + 5, frame.right() - 5), y(frame.top() + 5,
                                                                                         frame.bottom() - 5);
        return QPointF(x(random), y(random));
    }

    Snapshot snapshot() const
    {
        showEveryPreset(); // drawing what was put back changes nothing
        Snapshot out;
        VQPresetManager *store = controller->presetManager().get();
        for (const VQPresetPtr &preset : store->allPresets()) {
            QString shown;
            QString described = preset->name() + QStringLiteral(" resize ") + QString::number(preset->shouldResize()) + QLatin1Char(':');
            for (const VQWatermarkPtr &watermark : preset->watermarks()) {
                described += QStringLiteral(" [%16%1 %2 %3,%4 %5x%6 r%7 a%8 rel %9,%10 %11x%12 q%13 b%14,%15]")
                                 .arg(watermark->type())
                                 .arg(watermark->uuidString().left(4))
                                 .arg(watermark->origin().x(), 0, 'g', 17)
                                 .arg(watermark->origin().y(), 0, 'g', 17)
                                 .arg(watermark->size().width(), 0, 'g', 17)
                                 .arg(watermark->size().height(), 0, 'g', 17)
                                 .arg(watermark->rotation())
                                 .arg(watermark->alpha())
                                 .arg(watermark->relativePosition().x(), 0, 'g', 17)
                                 .arg(watermark->relativePosition().y(), 0, 'g', 17)
                                 .arg(watermark->relativeSize().width(), 0, 'g', 17)
                                 .arg(watermark->relativeSize().height(), 0, 'g', 17)
                                 .arg(watermark->relativeQuadrant())
                                 .arg(watermark->bounds().x())
                                 .arg(watermark->bounds().y())
                                 .arg(watermark->isVisible() ? QString() : QStringLiteral("hidden "));
                shown += watermark->isVisible() ? QLatin1Char('v') : QLatin1Char('h');
                if (auto image = std::dynamic_pointer_cast<VQImageWatermark>(watermark)) {
                    QFile file(image->imageURL().toLocalFile());
                    out.pictures.insert(image->uuidString(), file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                          : QByteArray("none"));
                }
            }
            const QByteArray archive = VQKeyedArchiver::archivedDataWithRootObject(
                QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
            out.described << described;
            out.presets << preset->uuidString() + QLatin1Char(' ') + shown + QLatin1Char(' ')
                               + QString::fromLatin1(archive.toBase64());
        }
        store->savePresets();
        store->waitForPendingSaves();
        // presets.bin as read back: the same presets, the same contents.
        VQPresetManager reread(false);
        for (const VQPresetPtr &preset : reread.allPresets())
            out.presetsBin += VQKeyedArchiver::archivedDataWithRootObject(
                QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
        return out;
    }

    // The row of a random watermark of the current preset, expanded; -1 when there is none.
    int expandRandomRow(std::mt19937 &random)
    {
        const int rows = list()->numberOfRows();
        if (rows == 0)
            return -1;
        const int row = std::uniform_int_distribution<int>(0, rows - 1)(random);
        VQTestSpinUntil([&] { return list()->rowView(rows - 1) != nullptr; }, 1000); // rows come after an animation
        VQWatermarkSettingsView *view = list()->rowView(row);
        // The list shows every watermark of the preset, as it is now.
        EXPECT_TRUE(view && view->watermark() == current()->watermarkAtIndex(row)) << "row " << row;
        if (!view)
            return -1;
        if (!view->watermark()->isEditable())
            list()->selectRow(row);
        return row;
    }

    void insert(std::mt19937 &random, bool drag)
    {
        static const std::pair<unsigned, bool> kinds[] = {{VQWatermarkTypeText, false}, {VQWatermarkTypeShape, false},
                                                          {VQWatermarkTypeShape, true}, {VQWatermarkTypeArrow, false},
                                                          {VQWatermarkTypePixellate, false}};
        const auto [type, circle] = kinds[std::uniform_int_distribution<int>(0, 4)(random)];
        sidebar()->addButton(type, circle)->click();
        const QPointF at = randomPointOnPhoto(random);
        QTest::mousePress(canvas(), Qt::LeftButton, {}, widgetPoint(at));
        if (drag)
            QTest::mouseMove(canvas(), widgetPoint(at + QPointF(40, -30)));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, widgetPoint(drag ? at + QPointF(40, -30) : at));
    }

    void dragWatermark(std::mt19937 &random, bool byHandle)
    {
        const VQPresetPtr preset = current();
        if (!preset || preset->numberOfWatermarks() == 0)
            return;
        const int row = std::uniform_int_distribution<int>(0, preset->numberOfWatermarks() - 1)(random);
        const VQWatermarkPtr watermark = preset->watermarkAtIndex(row);
        list()->selectRow(row);
        const QRectF rect = watermark->drawRect();
        const QPointF corners[] = {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()};
        const QPointF from = byHandle ? corners[std::uniform_int_distribution<int>(0, 3)(random)] : rect.center();
        std::uniform_real_distribution<double> step(-25, 25);
        const QPointF to = from + QPointF(step(random), step(random));
        QTest::mousePress(canvas(), Qt::LeftButton, {}, widgetPoint(from));
        QTest::mouseMove(canvas(), widgetPoint((from + to) / 2));
        QTest::mouseMove(canvas(), widgetPoint(to));
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, widgetPoint(to));
    }

    void changeSetting(std::mt19937 &random)
    {
        const int row = expandRandomRow(random);
        if (row < 0)
            return;
        VQWatermarkSettingsView *view = list()->rowView(row);
        QList<std::function<void()>> choices;
        for (auto *slider : view->findChildren<QAbstractSlider *>())
            choices << [slider, &random] {
                slider->setValue(std::uniform_int_distribution<int>(slider->minimum(), slider->maximum())(random));
            };
        for (auto *well : view->findChildren<VQColorWell *>())
            choices << [well, &random] {
                const QColor color = QColor::fromHsv(std::uniform_int_distribution<int>(0, 359)(random), 200, 200);
                well->setColor(color);
                emit well->colorChanged(color);
            };
        if (auto *field = view->findChild<QLineEdit *>(QStringLiteral("textDisplayTextField")))
            choices << [field] {
                field->setFocus();
                QTest::keyClicks(field, QStringLiteral("ab"));
            };
        if (auto *sizes = view->findChild<QComboBox *>(QStringLiteral("fontSizeComboBox")))
            choices << [sizes, &random] {
                const int index = std::uniform_int_distribution<int>(0, sizes->count() - 1)(random);
                sizes->setCurrentIndex(index);
                emit sizes->activated(index);
            };
        if (auto *dash = view->findChild<QLineEdit *>(QStringLiteral("lineDashTextfield")))
            choices << [dash, &random] {
                dash->setText(QString::number(std::uniform_int_distribution<int>(0, 9)(random)));
                emit dash->editingFinished();
            };
        if (auto *well = view->findChild<VQImageWell *>())
            choices << [well, &random] {
                QImage picture(24, 16, QImage::Format_ARGB32_Premultiplied);
                picture.fill(QColor::fromHsv(std::uniform_int_distribution<int>(0, 359)(random), 255, 255));
                well->takeImage(picture);
            };
        choices << [view] { view->visibilityButton()->click(); };
        if (!choices.isEmpty())
            choices.at(std::uniform_int_distribution<qsizetype>(0, choices.size() - 1)(random))();
    }

    VQTestContainer container;
    QTemporaryDir folder;
    std::unique_ptr<VQMainController> controller;
    VQEditingController *editing = nullptr;
};

} // namespace

TEST_F(History, RandomEditsUndoToTheStartAndRedoToTheEnd)
{
    start();
    const QString exported = folder.filePath(QStringLiteral("exported.json"));
    using Action = std::function<void(std::mt19937 &)>;
    const QList<std::pair<const char *, Action>> actions = {
        {"insert by click", [&](std::mt19937 &r) { insert(r, false); }},
        {"insert by drag", [&](std::mt19937 &r) { insert(r, true); }},
        {"add image", [&](std::mt19937 &) { sidebar()->addButton(VQWatermarkTypeImage)->click(); }},
        {"add strikethrough", [&](std::mt19937 &) { sidebar()->addButton(VQWatermarkTypeStrikethrough)->click(); }},
        {"move", [&](std::mt19937 &r) { dragWatermark(r, false); }},
        {"resize by a handle", [&](std::mt19937 &r) { dragWatermark(r, true); }},
        {"nudge",
         [&](std::mt19937 &r) {
             if (expandRandomRow(r) < 0)
                 return;
             static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
             canvas()->setFocus();
             QTest::keyClick(canvas(), keys[std::uniform_int_distribution<int>(0, 3)(r)],
                             r() % 2 ? Qt::ShiftModifier : Qt::NoModifier);
         }},
        {"setting", [&](std::mt19937 &r) { changeSetting(r); }},
        {"setting", [&](std::mt19937 &r) { changeSetting(r); }},
        {"reorder",
         [&](std::mt19937 &r) {
             const int rows = list()->numberOfRows();
             if (rows < 2)
                 return;
             const int from = std::uniform_int_distribution<int>(0, rows - 1)(r);
             list()->acceptDrop(VQIndexSet({qint64(from)}).archivedData(),
                                std::uniform_int_distribution<int>(0, rows)(r));
         }},
        {"remove a watermark",
         [&](std::mt19937 &r) {
             const int rows = list()->numberOfRows();
             if (rows > 0)
                 list()->removeWatermarkAtIndex(std::uniform_int_distribution<int>(0, rows - 1)(r));
         }},
        {"location data on or off",
         [&](std::mt19937 &) {
             controller->window()->findChild<QAbstractButton *>(QStringLiteral("stripMetadataCheckbox"))->click();
         }},
        {"add preset", [&](std::mt19937 &) { popover()->addPresetButtonPressed(); }},
        {"duplicate preset", [&](std::mt19937 &) { popover()->duplicatePresetButtonPressed(); }},
        {"remove preset", [&](std::mt19937 &) { popover()->removePresetButtonPressed(); }},
        {"rename preset",
         [&](std::mt19937 &r) {
             VQPresetListModel *presets = sidebar()->presetListModel();
             const int row = std::uniform_int_distribution<int>(0, presets->rowCount() - 1)(r);
             presets->setData(presets->index(row, 0), QStringLiteral("Name %1").arg(r() % 1000), Qt::EditRole);
         }},
        {"export and import the preset",
         [&](std::mt19937 &) {
             QString error;
             ASSERT_TRUE(popover()->exportSelectedPresetToFile(exported, &error)) << error.toStdString();
             // A preset whose image watermark has no picture yet is not exported whole.
             if (!popover()->importPresetFromFile(exported, &error)) {
                 EXPECT_TRUE(error.contains(QStringLiteral("pictures"))) << error.toStdString();
             }
         }},
        {"switch preset",
         [&](std::mt19937 &r) {
             sidebar()->selectPresetAtIndex(
                 std::uniform_int_distribution<int>(0, sidebar()->presetListModel()->rowCount() - 1)(r));
         }},
        {"undo", [&](std::mt19937 &) { editing->undoAction()->trigger(); }},
        {"redo", [&](std::mt19937 &) { editing->redoAction()->trigger(); }},
    };

    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        if (seed > 1) {
            controller.reset();
            VQTestSpin(10);
            start();
        }
        std::mt19937 random(seed);
        const Snapshot first = snapshot();
        QStringList done;
        for (int i = 0; i < 30; ++i) {
            const auto &[name, action] = actions.at(std::uniform_int_distribution<qsizetype>(0, actions.size() - 1)(random));
            action(random);
            VQTestSpin(10); // what the action started on the main queue settles, as between a person's actions
            done << QString::fromLatin1(name);
            if (HasFailure()) {
                ADD_FAILURE() << "after " << done.join(QStringLiteral(", ")).toStdString();
                return;
            }
        }
        // A change no step recorded would survive undoing everything: the start shows it.
        const Snapshot last = snapshot();
        // Each undo takes one step back, and none sticks.
        while (stack()->canUndo()) {
            const int index = stack()->index();
            editing->undoAction()->trigger();
            ASSERT_EQ(stack()->index(), index - 1);
        }
        EXPECT_EQ(snapshot(), first) << "after " << done.join(QStringLiteral(", ")).toStdString();
        while (stack()->canRedo()) {
            const int index = stack()->index();
            editing->redoAction()->trigger();
            ASSERT_EQ(stack()->index(), index + 1);
        }
        const Snapshot redone = snapshot();
        EXPECT_EQ(redone, last) << "after " << done.join(QStringLiteral(", ")).toStdString();
        if (HasFailure())
            return;
    }
}

/*
 * Keeps a column of settings rows in step with the watermarks of a weakly held preset, one view
 * per watermark in list order. reload() rebuilds m_rows from the preset, reusing any view whose
 * watermark is the same object and scheduling the others for deletion. updateRowHeights() then
 * sets or animates each row to the height its watermark asks for. Selecting a row, a toggle from a
 * row header, a canvas click, a removal and a drop each change which watermark the preset edits,
 * then reload or resize the rows and scroll to the row. Changes to the preset are wrapped in
 * editBegan and editEnded so that listeners see one edit.
 */
#include "VQWatermarkTableViewController.h"

#include "controls/VQEditingNotifications.h"
#include "archive/VQIndexSet.h"
#include "VQWatermarkConfigurationViewController.h"
#include "VQWatermarkSettingsView.h"
#include "VQWatermarkTableView.h"

#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The animation length in milliseconds, from a duration given in seconds; for example, 0.25 gives
// 250.
constexpr int kAnimationMs = int(kVQAnimationDuration * 1000);

// Moves a row to a height; the animation replaces one still running on the same row.
void animateHeight(QWidget *row, int height, bool animated)
{
    // The animation is looked up as a direct child by object name and created only when none is
    // found, so each row has at most one, and its single valueChanged connection is reused.
    auto *running = row->findChild<QVariantAnimation *>(QStringLiteral("heightAnimation"), Qt::FindDirectChildrenOnly);
    if (running)
        running->stop();
    // A hidden row, a row already at the target height or a call without animation gets its height
    // at once; stopping any running animation first keeps a later tick from overwriting that
    // height.
    if (!animated || row->height() == height || !row->isVisible()) {
        row->setFixedHeight(height);
        return;
    }
    auto *animation = running;
    if (!animation) {
        // The animation is parented to the row, so it is deleted with the row, and it drives the
        // row's fixed height on each step.
        animation = new QVariantAnimation(row);
        animation->setObjectName(QStringLiteral("heightAnimation"));
        QObject::connect(animation, &QVariantAnimation::valueChanged, row,
                         [row](const QVariant &value) { row->setFixedHeight(value.toInt()); });
    }
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Starting from the current height lets an interrupted move carry on from where it stopped:
    // for example, a move from 80 to 40 that is stopped at 60 restarts from 60.
    animation->setStartValue(row->height());
    animation->setEndValue(height);
    animation->start();
}

} // namespace

VQWatermarkTableViewController::VQWatermarkTableViewController(VQWatermarkTableView *tableView, QObject *parent)
    : QObject(parent), m_tableView(tableView)
{
    tableView->setController(this);
    // Toggles may come from any settings view, so the object is used only when it holds a
    // VQWatermarkSettingsView pointer and that view is one of this controller's rows.
    VQNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(kVQWatermarkSettingsToggle),
                                                      [this](const VQNotification &notification) {
                                                          auto *view = std::any_cast<VQWatermarkSettingsView *>(
                                                              &notification.object);
                                                          if (view && m_rows.contains(*view))
                                                              handleSettingsToggle(*view);
                                                      });
}

VQWatermarkTableViewController::~VQWatermarkTableViewController() = default;

void VQWatermarkTableViewController::setPreset(const VQPresetPtr &preset)
{
    // A different preset clears the selection; setting the same preset again keeps the selection
    // and only reloads.
    if (preset != m_preset.lock())
        m_selectedRow = -1;
    m_preset = preset;
    reload();
}

int VQWatermarkTableViewController::numberOfRows() const
{
    const VQPresetPtr preset = m_preset.lock();
    return preset ? preset->numberOfWatermarks() : 0;
}

VQWatermarkSettingsView *VQWatermarkTableViewController::rowView(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).data() : nullptr;
}

void VQWatermarkTableViewController::reload()
{
    const VQPresetPtr preset = m_preset.lock();
    // The previous rows are set aside so that reusable views can be taken out of them; whatever is
    // left afterwards belongs to watermarks that are no longer in the preset.
    QList<QPointer<VQWatermarkSettingsView>> old = m_rows;
    m_rows.clear();
    QVBoxLayout *layout = m_tableView->rowLayout();
    // numberOfRows() is 0 when the preset is gone, so preset is never dereferenced while null.
    const int count = numberOfRows();
    for (int row = 0; row < count; ++row) {
        const VQWatermarkPtr watermark = preset->watermarkAtIndex(row);
        VQWatermarkSettingsView *view = nullptr;
        // A row whose watermark is still the same object keeps its view (and its focus).
        for (int i = 0; i < old.size(); ++i) {
            // Views are matched by the identity of the watermark pointer, and takeAt removes the
            // match from old, so one view never serves two rows.
            if (old.at(i) && old.at(i)->watermark() == watermark) {
                view = old.takeAt(i);
                break;
            }
        }
        if (!view) {
            // A watermark for which no view is made gets no row.
            view = VQWatermarkConfigurationViewController::viewForWatermark(watermark, m_tableView->m_content);
            if (!view)
                continue;
            // Signals are connected only for new views; a reused view keeps its earlier
            // connections, so they are never doubled.
            connect(view, &VQWatermarkSettingsView::editBegan, this, &VQWatermarkTableViewController::editBegan);
            connect(view, &VQWatermarkSettingsView::editEnded, this, &VQWatermarkTableViewController::editEnded);
            m_tableView->watchRow(view->header());
        }
        // Removing the view and then inserting it at the row index moves a reused view to its new
        // place in the layout.
        layout->removeWidget(view);
        layout->insertWidget(row, view);
        // A rebuilt list takes its heights at once; updateRowHeights() animates later changes.
        view->setFixedHeight(VQWatermarkSettingsView::rowHeightForWatermark(watermark.get()));
        view->updateExpansion();
        view->show();
        m_rows << view;
    }
    // Rows of watermarks that left are removed once the event that removed them is over.
    for (const auto &view : old)
        if (view) {
            // Hiding the view right away lets the layout close the gap before the view is deleted.
            view->hide();
            view->deleteLater();
        }
    // A selection past the new end is cleared: for example, with row 2 of three selected, a reload
    // to two rows sets -1.
    if (m_selectedRow >= m_rows.size())
        m_selectedRow = -1;
}

void VQWatermarkTableViewController::updateRowHeights(bool animated)
{
    for (const auto &view : m_rows) {
        if (!view)
            continue;
        view->updateExpansion();
        // Each target height is read after updateExpansion(), so it reflects the watermark's
        // current editing state.
        animateHeight(view, VQWatermarkSettingsView::rowHeightForWatermark(view->watermark().get()), animated);
    }
}

void VQWatermarkTableViewController::selectRow(int row)
{
    const VQPresetPtr preset = m_preset.lock();
    if (!preset)
        return;
    // Any row out of range, including -1, means no selection, and then enableEditingForWatermark
    // below is called with a null watermark.
    m_selectedRow = row >= 0 && row < numberOfRows() ? row : -1;
    const VQWatermarkPtr watermark = m_selectedRow >= 0 ? preset->watermarkAtIndex(m_selectedRow) : nullptr;
    // Selecting the expanded row collapses it; any other becomes the one being edited.
    if (watermark && watermark->isEditable())
        watermark->setEditable(false);
    else
        preset->enableEditingForWatermark(watermark);
    // Heights follow the change in editing, then the selected row is scrolled into view (nothing
    // scrolls for -1), and only then is the selection change posted.
    updateRowHeights();
    scrollToRow(m_selectedRow);
    VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQWatermarkSelectionChanged));
}

void VQWatermarkTableViewController::handleSettingsToggle(VQWatermarkSettingsView *view)
{
    const int row = m_rows.indexOf(view);
    if (row < 0)
        return;
    // A click on the header of the selected row deselects it, and any other row becomes selected:
    // with row 1 selected, a toggle on row 1 gives selectRow(-1).
    selectRow(row == m_selectedRow ? -1 : row);
}

void VQWatermarkTableViewController::showConfigurationForWatermark(const VQWatermarkPtr &watermark, int row)
{
    const VQPresetPtr preset = m_preset.lock();
    if (!preset || !watermark)
        return;
    if (!watermark->isEditable())
        preset->enableEditingForWatermark(preset->watermarkAtIndex(row));
    // A missing view, or one showing a different watermark, means the rows are out of date, so
    // they are rebuilt before heights and scrolling are done.
    if (row >= m_rows.size() || !m_rows.at(row) || m_rows.at(row)->watermark() != watermark)
        reload(); // the canvas added it since the last reload
    updateRowHeights();
    scrollToRow(row);
}

void VQWatermarkTableViewController::removeWatermarkAtIndex(int row)
{
    const VQPresetPtr preset = m_preset.lock();
    if (!preset || row < 0 || row >= numberOfRows())
        return;
    // The removal is wrapped in editBegan and editEnded to count as one edit; the selection is
    // cleared because later row indexes shift down.
    emit editBegan();
    preset->removeWatermarkAtIndex(row);
    emit editEnded();
    m_selectedRow = -1;
    reload();
}

void VQWatermarkTableViewController::escapeKeyPressed()
{
    if (const VQPresetPtr preset = m_preset.lock())
        preset->cancelWatermarkInsert();
}

bool VQWatermarkTableViewController::acceptDrop(const QByteArray &rows, int r)
{
    const VQPresetPtr preset = m_preset.lock();
    // Only the first index of the dragged set is moved; r is a gap between rows, from 0 to
    // numberOfRows() inclusive.
    const qint64 f = VQIndexSet::unarchived(rows).firstIndex();
    // An invalid drop still reports itself as accepted, with the preset unchanged.
    if (!preset || f < 0 || f >= numberOfRows() || r < 0 || r > numberOfRows())
        return true;
    const VQWatermarkPtr dragged = preset->watermarkAtIndex(int(f));
    // The copy takes the dragged watermark's place.
    const VQWatermarkPtr copy = dragged->copy();
    emit editBegan();
    int finalRow = 0;
    // The order of the two steps keeps r meaningful. Dragging up (f >= r), row 3 dropped above row
    // 1: remove row 3, insert at 1, final row 1. Dragging down, row 0 dropped above row 3: insert
    // at 3 first, so the removal at 0 leaves the copy at 2, which is r - 1.
    if (f >= r) {
        preset->removeWatermarkAtIndex(int(f));
        preset->insertWatermark(copy, r);
        finalRow = r;
    } else {
        preset->insertWatermark(copy, r);
        preset->removeWatermarkAtIndex(int(f));
        finalRow = r - 1;
    }
    emit editEnded();
    // The selection is set after reload(), because reload() clamps it; the copy becomes the edited
    // watermark and the heights jump without animation.
    reload();
    m_selectedRow = finalRow;
    preset->enableEditingForWatermark(copy);
    updateRowHeights(false);
    scrollToRow(finalRow);
    // The notification carries this controller as its object, as a QObject pointer.
    VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQPresetChanged),
                                                          std::any(static_cast<QObject *>(this)));
    return true;
}

void VQWatermarkTableViewController::scrollToRow(int row)
{
    // rowView() checks the index, so -1 or a row without a view scrolls nothing.
    if (VQWatermarkSettingsView *view = rowView(row))
        m_tableView->ensureWidgetVisible(view, 0, 0);
}

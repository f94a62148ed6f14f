/*
 * Shows the watermark rows as a column inside a scroll area and routes the list's input to the
 * controller. The content widget holds a vertical layout that ends in a stretch, plus a 2-pixel
 * drop line that sits outside the layout and is placed by hand. Hit tests walk the controller's
 * rows through rowView() and compare geometries in content coordinates. Row headers registered
 * through watchRow() feed eventFilter(), which starts a move drag carrying a VQIndexSet of the one
 * pressed row. Drag events move the drop line to dropRowAt(), and a drop hands the archived data
 * and the target row to the controller's acceptDrop().
 */
#include "VQWatermarkTableView.h"

#include "archive/VQIndexSet.h"
#include "controls/VQStyleKit.h"
#include "VQWatermarkSettingsView.h"
#include "VQWatermarkTableViewController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

VQWatermarkTableView::VQWatermarkTableView(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Watermarks"));
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(true);
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, VQStyleKit::presetVCBackgroundColor());
    m_content->setPalette(palette);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(1);
    // The stretch takes up the spare height, so rows keep their own heights rather than spreading
    // out.
    m_rows->addStretch(1);
    setWidget(m_content);
    // The line is a child of the content but not in the layout. showDropLine() sets its geometry
    // and raises it over the rows.
    m_dropLine = new QWidget(m_content);
    m_dropLine->setFixedHeight(2);
    QPalette line = m_dropLine->palette();
    line.setColor(QPalette::Window, VQStyleKit::highlightControlColor());
    m_dropLine->setPalette(line);
    m_dropLine->setAutoFillBackground(true);
    m_dropLine->hide();
}

int VQWatermarkTableView::rowAt(const QPoint &viewportPoint) const
{
    // Content scrolls inside the viewport, so points are mapped into it first. A point in the
    // 1-pixel gaps, in the stretch, or with no controller set gives -1.
    const QPoint inContent = m_content->mapFrom(viewport(), viewportPoint);
    for (int row = 0; m_controller && row < m_controller->numberOfRows(); ++row)
        if (QWidget *view = m_controller->rowView(row); view && view->geometry().contains(inContent))
            return row;
    return -1;
}

int VQWatermarkTableView::dropRowAt(const QPoint &viewportPoint) const
{
    const QPoint inContent = m_content->mapFrom(viewport(), viewportPoint);
    const int rows = m_controller ? m_controller->numberOfRows() : 0;
    for (int row = 0; row < rows; ++row)
        if (QWidget *view = m_controller->rowView(row); view && inContent.y() < view->geometry().center().y())
            return row;
    return rows;
}

void VQWatermarkTableView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_controller)
            m_controller->escapeKeyPressed();
        // Escape is swallowed even with no controller, so it never reaches the parent.
        return; // consumed either way
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Only the list itself removes: a key a control of a row (a slider, a well, the
        // eye) leaves unused is not meant for the watermark.
        if (QWidget *focus = QApplication::focusWidget();
            focus && isAncestorOf(focus) && focus != viewport() && focus != m_content) {
            event->ignore();
            return;
        }
        // Nothing selected means nothing is removed, but the key is still consumed.
        if (m_controller && m_controller->selectedRow() >= 0)
            m_controller->removeWatermarkAtIndex(m_controller->selectedRow());
        return;
    default: QScrollArea::keyPressEvent(event);
    }
}

void VQWatermarkTableView::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's position is in this widget's coordinates, so it is mapped to the viewport before
    // rowAt().
    const int row = rowAt(viewport()->mapFrom(this, event->pos()));
    QMenu *menu = new QMenu(tr("Remove"), this);
    // popup() does not block; the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(tr("Remove"));
    remove->setEnabled(row >= 0);
    connect(remove, &QAction::triggered, this, [this, row] {
        // The row was taken when the menu opened, so it is checked again against the rows present
        // when the action fires.
        if (m_controller && row >= 0 && row < m_controller->numberOfRows())
            m_controller->removeWatermarkAtIndex(row);
    });
    menu->popup(event->globalPos());
}

void VQWatermarkTableView::watchRow(QWidget *header)
{
    header->installEventFilter(this);
}

// A press on a row's title strip selects nothing by itself; dragging it far enough moves
// the row.
bool VQWatermarkTableView::eventFilter(QObject *watched, QEvent *event)
{
    auto *header = qobject_cast<QWidget *>(watched);
    if (!header)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPoint = mouse->globalPosition().toPoint();
            // The header's parent is taken to be the row; the drag only starts if it matches one
            // of the controller's rowView()s.
            m_pressedRow = header->parentWidget();
        }
    } else if (event->type() == QEvent::MouseMove && m_pressedRow) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Manhattan distance: a press at (100,100) and a move to (103,102) measures 5, which is
        // compared against the platform's drag threshold.
        if ((mouse->buttons() & Qt::LeftButton)
            && (mouse->globalPosition().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            int row = -1;
            for (int i = 0; m_controller && i < m_controller->numberOfRows(); ++i)
                if (m_controller->rowView(i) == m_pressedRow)
                    row = i;
            // The press is cleared before exec(), so moves during the drag cannot start a second
            // one.
            m_pressedRow = nullptr;
            if (row < 0)
                return false;
            auto *data = new QMimeData;
            data->setData(QString::fromLatin1(kDragType), VQIndexSet({row}).archivedData());
            auto *drag = new QDrag(this);
            drag->setMimeData(data);
            drag->setPixmap(header->grab());
            // exec() blocks until the drop or a cancel; the line is hidden afterwards either way,
            // and the move is consumed.
            drag->exec(Qt::MoveAction);
            showDropLine(-1);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_pressedRow = nullptr;
    }
    return false;
}

void VQWatermarkTableView::showDropLine(int row)
{
    if (row < 0 || !m_controller) {
        m_dropLine->hide();
        return;
    }
    int y = 0;
    // A real row puts the line just above its top. Row == count has no view, so the line goes just
    // below the last row.
    if (QWidget *view = m_controller->rowView(row))
        y = view->geometry().top() - 1;
    else if (QWidget *last = m_controller->rowView(m_controller->numberOfRows() - 1))
        y = last->geometry().bottom() + 1;
    // max() keeps the line inside the content: row 0 at top 0 gives y=-1, so the line is drawn at
    // 0.
    m_dropLine->setGeometry(0, std::max(0, y - 1), m_content->width(), 2);
    m_dropLine->raise();
    m_dropLine->show();
}

void VQWatermarkTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // source() is null for drags from another application, so only drags started within this
    // program are accepted.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDragType)) && event->source()) {
        event->acceptProposedAction();
        showDropLine(dropRowAt(event->position().toPoint()));
    } else {
        event->ignore();
    }
}

void VQWatermarkTableView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kDragType)) && event->source()) {
        event->acceptProposedAction();
        showDropLine(dropRowAt(event->position().toPoint()));
    } else {
        event->ignore();
    }
}

void VQWatermarkTableView::dragLeaveEvent(QDragLeaveEvent *)
{
    showDropLine(-1);
}

void VQWatermarkTableView::dropEvent(QDropEvent *event)
{
    // The line is hidden first, so it is gone whatever happens to the drop.
    showDropLine(-1);
    if (!m_controller || !event->mimeData()->hasFormat(QString::fromLatin1(kDragType))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The controller decides what the archived rows and the target index mean.
    m_controller->acceptDrop(event->mimeData()->data(QString::fromLatin1(kDragType)),
                             dropRowAt(event->position().toPoint()));
}

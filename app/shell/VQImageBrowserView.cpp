/*
 * Shows the datasource as one horizontal strip of fixed-size cells and turns the selection into
 * drags of stamped copies. A plain left press on a selected cell is held back, so dragging never
 * changes the selection; other presses go to QListView. Drops take only files from other programs
 * and are reported as imagesDropped. Delete, Backspace and right-clicks become signals, so the
 * view never changes the list itself. A drag carries each selected path with the view's preset,
 * and its picture is a small stamped thumbnail of the first selected image.
 */
#include "VQImageBrowserView.h"

#include "editor/VQFileDragMimeData.h"
#include "VQImageBrowserDatasource.h"
#include "imageio/VQImageSource.h"
#include "pipeline/VQSaveManager.h"
#include "controls/VQStyleKit.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace {
// The thumbnail plus margins and room for the name: 120 by 124 with a 96-pixel thumbnail.
constexpr int kCellWidth = VQImageBrowserDatasource::kThumbnailSize + 24;
constexpr int kCellHeight = VQImageBrowserDatasource::kThumbnailSize + 28;
constexpr int kDragImageSize = 150;
}

VQImageBrowserView::VQImageBrowserView(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("imageBrowser"));
    setAccessibleName(tr("Photos"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(VQImageBrowserDatasource::kThumbnailSize, VQImageBrowserDatasource::kThumbnailSize));
    setGridSize(QSize(kCellWidth, kCellHeight));
    setTextElideMode(Qt::ElideMiddle);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(24);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setFrameShape(QFrame::NoFrame);
    // One cell's height plus 8. With wrapping and the vertical scroll bar off, this keeps the view
    // a single strip.
    setFixedHeight(kCellHeight + 8);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, VQStyleKit::editorViewBackgroundColor());
    palette.setColor(QPalette::Text, VQStyleKit::presetVCPrimaryTextColor());
    palette.setColor(QPalette::Highlight, VQStyleKit::presetVCBackgroundHighlightColor());
    palette.setColor(QPalette::HighlightedText, VQStyleKit::presetVCPrimaryTextColor());
    setPalette(palette);
}

void VQImageBrowserView::setDatasource(VQImageBrowserDatasource *datasource)
{
    m_datasource = datasource;
    setModel(datasource);
    // setModel makes a fresh selection model, so the connection has to be made after it, on that
    // model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &VQImageBrowserView::selectionDidChange);
}

QList<int> VQImageBrowserView::selectionIndexes() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // selectedIndexes lists one index per selected cell; after sorting and dropping duplicates,
    // the rows are ascending and unique.
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void VQImageBrowserView::setSelectionIndexes(const QList<int> &rows, bool extend)
{
    if (!selectionModel() || !model())
        return;
    QItemSelection selection;
    // Rows outside the model are skipped without notice.
    for (int row : rows)
        if (row >= 0 && row < model()->rowCount())
            selection.select(model()->index(row, 0), model()->index(row, 0));
    // With extend the rows are added to the selection, otherwise they replace it; an empty list
    // without extend clears it.
    selectionModel()->select(selection, extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    // The current index moves to the first listed row without touching the selection, so keyboard
    // moves start there.
    if (!rows.isEmpty() && rows.first() >= 0 && rows.first() < model()->rowCount())
        selectionModel()->setCurrentIndex(model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
}

void VQImageBrowserView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a plain left press on an already selected cell is held back; presses with Control or
    // Shift still toggle or extend.
    m_pressOnSelection = event->button() == Qt::LeftButton && index.isValid()
        && selectionModel()->isSelected(index) && !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    if (m_pressOnSelection) {
        // A press on the selection drags it; it never changes it.
        m_pressPoint = event->position().toPoint();
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void VQImageBrowserView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressOnSelection) {
        // The drag starts once the pointer has moved the platform's drag distance from the press,
        // measured as Manhattan length.
        if ((event->buttons() & Qt::LeftButton) && !m_dragging
            && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressOnSelection = false;
            startDrag(Qt::CopyAction);
        }
        return;
    }
    QListView::mouseMoveEvent(event);
}

void VQImageBrowserView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressOnSelection) {
        // A press and release without a drag leaves even a multiple selection as it was.
        m_pressOnSelection = false;
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void VQImageBrowserView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // The clearing is posted to the next turn of the event loop, not done inside the key
        // event.
        QTimer::singleShot(0, this, [this] { setSelectionIndexes({}, false); });
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // The rows go out sorted and unique; removing them is up to whoever handles the signal.
        emit removeImagesRequested(selectionIndexes());
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void VQImageBrowserView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        // A right-click on an unselected cell selects that cell alone first; on a selected cell
        // the whole selection stays.
        if (!selectionModel()->isSelected(index))
            setSelectionIndexes({index.row()}, false);
        emit cellRightClicked(index.row(), event->globalPos());
    } else {
        emit backgroundRightClicked(event->globalPos());
    }
    event->accept();
}

void VQImageBrowserView::dragEnterEvent(QDragEnterEvent *event)
{
    // Files from other programs are taken; drags of this application are not (no
    // reordering, no second stamped copy of a photo of the batch).
    if (VQFileDragMimeData::acceptsDrop(event->mimeData(), event->source(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQImageBrowserView::dragMoveEvent(QDragMoveEvent *event)
{
    // The same test as on entering, repeated on every move, keeps the action at Copy.
    if (VQFileDragMimeData::acceptsDrop(event->mimeData(), event->source(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQImageBrowserView::dropEvent(QDropEvent *event)
{
    if (!VQFileDragMimeData::acceptsDrop(event->mimeData(), event->source(), event->possibleActions())) {
        event->ignore();
        return;
    }
    // Only file URLs from outside are taken; an accepted drop with none emits nothing.
    const QList<QUrl> urls = VQFileDragMimeData::externalFileURLs(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (!urls.isEmpty())
        emit imagesDropped(urls);
}

QMimeData *VQImageBrowserView::createDragData() const
{
    const QList<int> rows = selectionIndexes();
    if (rows.isEmpty() || !m_datasource)
        return nullptr;
    QList<VQFileDragMimeData::Item> items;
    // Every item carries the same preset, the view's current one.
    const VQPresetPtr preset = this->preset();
    for (int row : rows) {
        const QString path = m_datasource->data(m_datasource->index(row), VQImageBrowserDatasource::PathRole).toString();
        if (!path.isEmpty())
            items.append({path, preset});
    }
    return items.isEmpty() ? nullptr : new VQFileDragMimeData(items);
}

QPixmap VQImageBrowserView::createDragPixmap() const
{
    const QList<int> rows = selectionIndexes();
    if (rows.isEmpty() || !m_datasource)
        return {};
    const QString path = m_datasource->data(m_datasource->index(rows.first()), VQImageBrowserDatasource::PathRole).toString();
    const auto source = VQImageSource::createWithURL(path);
    if (!source)
        return {}; // the file is gone: the drag shows no picture
    // Stamp a small copy of the picture, so that a drag never waits on a full-size render.
    const qreal ratio = devicePixelRatioF();
    // Made at twice the drag size times the screen ratio, then encoded to PNG in memory and read
    // back as an image source, because the stamping call takes a source.
    const QImage small = source->createThumbnail(int(kDragImageSize * 2 * ratio));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    QImage stamped = small;
    // Without a preset, or when stamping yields nothing, the unstamped thumbnail is shown.
    if (const auto smallSource = VQImageSource::createWithData(png); smallSource && preset()) {
        const QImage rendered = VQSaveManager::watermarkCGImageSource(smallSource.get(), preset()->renderingCopy().get());
        if (!rendered.isNull())
            stamped = rendered;
    }
    if (stamped.isNull())
        return {};
    // Scaled to fit within 150 by 150 device-independent pixels, keeping its aspect ratio.
    QPixmap pixmap = QPixmap::fromImage(stamped.scaled(QSize(kDragImageSize, kDragImageSize) * ratio, Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void VQImageBrowserView::startDrag(Qt::DropActions)
{
    if (m_dragging)
        return;
    QMimeData *data = createDragData();
    if (!data)
        return;
    m_dragging = true;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap pixmap = createDragPixmap();
    if (!pixmap.isNull()) {
        drag->setPixmap(pixmap);
        // The hot spot is the picture's centre in device-independent pixels, so the pointer holds
        // the picture by its middle.
        drag->setHotSpot(QPoint(int(pixmap.deviceIndependentSize().width() / 2), int(pixmap.deviceIndependentSize().height() / 2)));
    }
    // Only Copy is offered. exec runs its own event loop until the drop or a cancel, and
    // m_dragging is set for that whole time, so moves during the drag start no second one.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    m_dragging = false;
}

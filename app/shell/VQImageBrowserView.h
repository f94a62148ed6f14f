#pragma once

// The thumbnail strip: one row of thumbnails of the image list, scrolled sideways.
//
// - A press on a selected thumbnail never changes the selection: moving on drags all the
//   selected images out as finished files (the first one's watermarked picture shows);
//   a press elsewhere selects as usual.
// - Files and folders dropped on it are handed on unfiltered (imagesDropped).
// - Escape clears the selection; Delete and Backspace ask to remove the selection.
// - Right clicks are handed on, for the "Remove" and "Remove All" menus.
// - Thumbnails cannot be reordered.
//
// Coordinates: widget pixels. Threads: main thread only.

#include "model/VQPreset.h"

#include <QListView>
#include <QUrl>

class VQImageBrowserDatasource;

class VQImageBrowserView : public QListView
{
    Q_OBJECT

public:
    explicit VQImageBrowserView(QWidget *parent = nullptr);

    void setDatasource(VQImageBrowserDatasource *datasource);
    VQImageBrowserDatasource *datasource() const { return m_datasource; }

    // The preset dragged images are stamped with: the one the canvas shows.
    void setPreset(const VQPresetPtr &preset) { m_preset = preset; }
    VQPresetPtr preset() const { return m_preset.lock(); }

    // Selected rows, ascending.
    QList<int> selectionIndexes() const;
    void setSelectionIndexes(const QList<int> &rows, bool extend);

    // The drag-out of the selected images (what a press and move on a selection starts).
    QMimeData *createDragData() const;
    // The picture the drag shows: the first selected image, watermarked, fitted into 150 × 150.
    QPixmap createDragPixmap() const;

signals:
    void selectionDidChange();
    void imagesDropped(const QList<QUrl> &urls);
    void removeImagesRequested(const QList<int> &rows);
    void cellRightClicked(int row, const QPoint &globalPosition);
    void backgroundRightClicked(const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    VQImageBrowserDatasource *m_datasource = nullptr;
    std::weak_ptr<VQPreset> m_preset;
    bool m_pressOnSelection = false;
    QPoint m_pressPoint;
    bool m_dragging = false;
};

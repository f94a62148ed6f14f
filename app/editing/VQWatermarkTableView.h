#pragma once

// The watermark list's view: a column of settings rows in a scroll area, on the sidebar's
// background. It handles the list's keys (Escape ends a pending insertion, Delete and
// Backspace remove the selected row), the "Remove" context menu, and drags of a row's
// title strip to reorder, painting the insertion line while one hovers. What the keys,
// the menu and a drop mean is the controller's.
//
// Threads: main thread only.

#include <QScrollArea>

class QVBoxLayout;
class VQWatermarkTableViewController;

class VQWatermarkTableView : public QScrollArea
{
    Q_OBJECT

public:
    // The private type a row drag carries: a keyed archive of the dragged rows.
    static constexpr char kDragType[] = "VQWatermark";

    explicit VQWatermarkTableView(QWidget *parent = nullptr);

    void setController(VQWatermarkTableViewController *controller) { m_controller = controller; }
    QVBoxLayout *rowLayout() const { return m_rows; }
    // The row under a point of the viewport, or -1; and the row a drop at that point goes
    // above (0 to the number of rows).
    int rowAt(const QPoint &viewportPoint) const;
    int dropRowAt(const QPoint &viewportPoint) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class VQWatermarkTableViewController;
    void watchRow(QWidget *row);
    void showDropLine(int row);

    VQWatermarkTableViewController *m_controller = nullptr;
    QWidget *m_content;
    QVBoxLayout *m_rows;
    QWidget *m_dropLine;
    QPoint m_pressPoint;
    QWidget *m_pressedRow = nullptr;
};

#pragma once

// The watermark list: one settings row per watermark of the preset, the top of the
// drawing order first. The row of the watermark being edited is expanded. The list keeps
// the watermark being edited in step with its selection, reorders by drag and drop,
// removes, cancels a pending insertion, and expands the row of a watermark clicked on
// the canvas.
//
// Rows count from the top, as the preset's list positions do.
//
// Threads: main thread only.

#include "model/VQPreset.h"
#include "runtime/VQNotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointer>

class VQWatermarkSettingsView;
class VQWatermarkTableView;

class VQWatermarkTableViewController : public QObject
{
    Q_OBJECT

public:
    explicit VQWatermarkTableViewController(VQWatermarkTableView *tableView, QObject *parent = nullptr);
    ~VQWatermarkTableViewController() override;

    VQPresetPtr preset() const { return m_preset.lock(); }
    void setPreset(const VQPresetPtr &preset);
    VQWatermarkTableView *tableView() const { return m_tableView; }

    // Rebuilds the rows from the preset (rows of watermarks still there are kept).
    void reload();
    // Moves every row to its height, over the animation time when animated.
    void updateRowHeights(bool animated = true);

    int numberOfRows() const;
    VQWatermarkSettingsView *rowView(int row) const;
    int selectedRow() const { return m_selectedRow; }
    // Selects a row alone (-1: none), with what a selection change does.
    void selectRow(int row);

    void showConfigurationForWatermark(const VQWatermarkPtr &watermark, int row);
    void removeWatermarkAtIndex(int row);
    void escapeKeyPressed();
    // A drop of the dragged rows above row r.
    bool acceptDrop(const QByteArray &rows, int r);

signals:
    // An edit in a row begins and ends (a slider drag is one edit).
    void editBegan();
    void editEnded();

private:
    void handleSettingsToggle(VQWatermarkSettingsView *view);
    void scrollToRow(int row);

    std::weak_ptr<VQPreset> m_preset;
    VQWatermarkTableView *m_tableView;
    QList<QPointer<VQWatermarkSettingsView>> m_rows;
    int m_selectedRow = -1;
};

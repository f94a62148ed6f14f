#pragma once

// Puts the editing parts into a main window: the preset sidebar in the sidebar's place,
// and the window's one undo history, fed by every gesture of the canvas, the sidebar, the
// watermark list and the preset list, with Undo and Redo in the window's menu
// (Ctrl+Z; Ctrl+Shift+Z and the platform's other redo keys), which also reach it from the
// window's text fields.
//
// Threads: main thread only.

#include <QObject>
#include <QUuid>

class QAction;
class VQMainController;
class VQPresetViewController;
class VQUndoHistory;

class VQEditingController : public QObject
{
    Q_OBJECT

public:
    explicit VQEditingController(VQMainController *controller);
    ~VQEditingController() override;

    VQPresetViewController *sidebar() const { return m_sidebar; }
    VQUndoHistory *history() const { return m_history; }
    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeCurrent(const QUuid &uuid);
    // The list of presets changed under the sidebar; save = false when it came from the store.
    void presetsRestored(bool save = true);

    VQMainController *m_controller;
    VQPresetViewController *m_sidebar;
    VQUndoHistory *m_history;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
};

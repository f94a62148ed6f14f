#pragma once

// The window's one undo history, over every preset of the store. Each step holds the
// store as it was before and after one change: the order of the presets, each preset's
// archive, and the pictures of its image watermarks, so that undoing the removal of a
// preset or an image watermark brings its picture back.
//
// Changes are found by comparison: a gesture (a canvas drag, a slider drag, a list edit)
// is bracketed by beginGesture()/endGesture() and becomes one step when it ends; other
// edits (typing, a colour picked) settle into one step once they have paused. Each step is
// saved at once. Undoing a
// change to a preset other than the current one first makes that preset current
// (presetShouldBecomeCurrent). The store is saved after every undo and redo.
//
// Threads: main thread only.

#include "model/VQPreset.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>

#include <memory>

class QUndoStack;
class VQPresetManager;

class VQUndoHistory : public QObject
{
    Q_OBJECT

public:
    struct StoreState {
        QList<QUuid> order;
        QHash<QUuid, QByteArray> archives;
        QHash<QString, QByteArray> pictures; // picture file name -> bytes
        bool operator==(const StoreState &other) const
        {
            return order == other.order && archives == other.archives;
        }
    };

    explicit VQUndoHistory(const std::shared_ptr<VQPresetManager> &store, QObject *parent = nullptr);
    ~VQUndoHistory() override;

    QUndoStack *undoStack() const { return m_stack; }

    // A gesture's changes become one step when the outermost gesture ends.
    void beginGesture();
    void endGesture();
    // Records what changed since the last step, now (no-op when nothing did).
    void settle();
    // Something changed outside a gesture: it becomes a step once edits pause.
    void noteChange();

    // The store's presets changed from outside the window (another program): what it holds
    // now is where the next step starts, not a step of its own.
    void rebase();

    // The picture files the history can still bring back.
    QStringList picturePaths() const;

    // Puts a recorded state back into the store (used by the steps).
    void restore(const StoreState &state, const QList<QUuid> &changed);

signals:
    // Undo or redo is about to change a preset that is not current: make it current.
    void presetShouldBecomeCurrent(const QUuid &uuid);
    // The store's presets were put back: reload what shows them.
    void presetsRestored();

private:
    StoreState capture();

    std::weak_ptr<VQPresetManager> m_store;
    QUndoStack *m_stack;
    StoreState m_last;
    int m_gestureDepth = 0;
    bool m_restoring = false;
    QTimer m_settleTimer;
    // Pictures read so far, by file name, with the modification time they were read at.
    QHash<QString, QPair<qint64, QByteArray>> m_pictureCache;
};

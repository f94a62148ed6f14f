#pragma once

// The window's one undo history, over the presets of the store.
//
// A step is recorded for an action of a person and for nothing else: whatever starts an
// action calls beginStep() before it changes anything and endStep() once it is done
// (nested calls make one step, the outermost decides). The history then compares the
// presets the action could reach — the current preset, or every preset for actions on the
// list of presets — as they were at beginStep() and as they are at endStep(), and keeps
// what differs, per preset, keyed by the preset's uuid. Values the program derives on its
// own (a redraw fitting the placement to another photo) happen outside steps and never
// become one.
//
// A preset's state holds its settings and, per watermark, its archive, the bounds its
// placement was derived for, whether it is shown, and the content of its picture (image
// watermarks). Undo and redo put back exactly that state into the presets the step
// changed and no other: a preset that arrived from elsewhere meanwhile is left alone, and
// watermarks the step did not change keep their objects (and their rows). Pictures are
// never lost to being written over: every version the history has seen is kept, named by
// its content, in a folder of the history's own outside the store's images folder, and
// put back as images/<UUID>.png when a step needs it.
//
// Steps are named after what they did ("Move", "Typing", "Add Square", "Rename Preset")
// for the menu's "Undo Move" and "Redo Add Square". Consecutive typing into one text
// becomes one step. Undo and redo asked for while an action is under way (Ctrl+Z during a
// drag) wait for it to end. The history keeps at most kVQUndoLimit steps.
//
// Threads: main thread only.

#include "model/VQPreset.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>
#include <memory>

class QUndoStack;
class VQPresetManager;

// The most steps the history keeps; the oldest go first.
inline constexpr int kVQUndoLimit = 200;

class VQUndoHistory : public QObject
{
    Q_OBJECT

public:
    struct WatermarkState {
        QUuid uuid;
        QByteArray archive;
        QRectF bounds;
        bool visible = true;
        QByteArray picture; // content digest of the picture file; empty for other kinds
        bool operator==(const WatermarkState &other) const
        {
            return uuid == other.uuid && archive == other.archive && bounds == other.bounds
                && visible == other.visible && picture == other.picture;
        }
    };
    struct PresetState {
        bool exists = false;
        int index = -1;
        QString name;
        bool shouldResize = false;
        unsigned resizeConstraint = 0;
        unsigned resizeMethod = 0;
        double resizeValue = 0;
        bool shouldStripMetadata = false;
        QList<WatermarkState> watermarks; // drawing order
        // A state taken before an action on the list of presets holds the watermark objects
        // alone (such actions change no watermark); they are recorded only where needed.
        bool light = false;
        QList<VQWatermarkPtr> objects;
        bool sameSettings(const PresetState &other) const
        {
            return name == other.name && shouldResize == other.shouldResize
                && resizeConstraint == other.resizeConstraint && resizeMethod == other.resizeMethod
                && resizeValue == other.resizeValue && shouldStripMetadata == other.shouldStripMetadata;
        }
        bool operator==(const PresetState &other) const
        {
            return exists == other.exists && index == other.index && name == other.name
                && shouldResize == other.shouldResize && resizeConstraint == other.resizeConstraint
                && resizeMethod == other.resizeMethod && resizeValue == other.resizeValue
                && shouldStripMetadata == other.shouldStripMetadata && watermarks == other.watermarks;
        }
    };
    // What one step changed: each preset it touched, before and after.
    struct Change {
        QUuid uuid;
        PresetState before, after;
    };

    explicit VQUndoHistory(const std::shared_ptr<VQPresetManager> &store, QObject *parent = nullptr);
    ~VQUndoHistory() override;

    QUndoStack *undoStack() const { return m_stack; }

    // The preset the window's watermark actions act on.
    void setCurrentPresetProvider(std::function<VQPresetPtr()> provider) { m_current = std::move(provider); }
    // Brings a preset's derived values up to date before its state is recorded (the canvas
    // fits its placements to the photo shown), so that drawing what is put back changes nothing.
    void setGeometryProvider(std::function<void(const VQPresetPtr &)> provider) { m_geometry = std::move(provider); }

    // An action on the current preset's watermarks or settings begins and ends.
    void beginStep();
    // An action on the list of presets (add, duplicate, remove, import, rename, reorder).
    void beginStoreStep();
    void endStep();
    bool stepOpen() const { return m_depth > 0; }

    // Undo and redo; while an action is under way they wait for it to end.
    void undo();
    void redo();

    // The picture files the history can still bring back (the store's sweep keeps them).
    QStringList picturePaths() const;

    // Puts states back into the store (used by the steps).
    void apply(const QList<Change> &changes, bool after);

signals:
    // Undo or redo is about to change a preset that is not current: make it current.
    void presetShouldBecomeCurrent(const QUuid &uuid);
    // Presets were put back: reload what shows them.
    void presetsRestored();

private:
    PresetState capture(const QUuid &uuid, bool light = false);
    void record(PresetState &state, const QList<VQWatermarkPtr> &watermarks);
    QByteArray keepPicture(const QString &path);
    QString versionPath(const QByteArray &digest) const;
    void putPictureBack(const QUuid &watermark, const QByteArray &digest);
    static QString nameOf(const QList<Change> &changes);

    std::weak_ptr<VQPresetManager> m_store;
    QUndoStack *m_stack;
    std::function<VQPresetPtr()> m_current;
    std::function<void(const VQPresetPtr &)> m_geometry;
    int m_depth = 0;
    bool m_storeScope = false;
    bool m_restoring = false;
    QHash<QUuid, PresetState> m_before;
    int m_pendingMoves = 0; // undo (-) and redo (+) asked for during an action
    // Whether the newest step may take in more typing (nothing else happened since).
    bool m_typingOpen = false;
    // Picture versions, named by digest, in a folder of the history's own.
    QTemporaryDir m_versions;
    // Digests of picture files as last read, by path, with the size and time they had.
    struct Digest {
        qint64 size = -1;
        qint64 modified = 0;
        QByteArray digest;
    };
    QHash<QString, Digest> m_digests;
    QHash<QUuid, bool> m_knownPictures; // watermark uuids whose pictures steps name
};

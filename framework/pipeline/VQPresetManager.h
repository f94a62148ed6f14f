#pragma once

// The ordered list of every preset, kept in presets.bin in the shared container.
//
// A store reads the file once when made (or, on first run, writes one preset named
// "Default"), and rewrites the whole file on every save. Saves take a snapshot of the list
// on the calling thread and are written in the background, one after another in the order
// they were asked for, each atomically. A file that cannot be read leaves the store empty
// and is kept aside under a name that says so before anything is saved over it.
//
// The store also sweeps the images folder of pictures that no preset names any more:
// 5 seconds after it is made, and whenever cleanupOrphanedPresetAssets() is called. Several
// processes share the folder: a picture is deleted only when neither this store's presets
// nor the presets.bin on disk at that moment name it, and only when it is older than this
// store's reading of presets.bin.
//
// Threads: the list may be read and changed from any thread (one lock guards it);
// the sweep runs on the main thread.

#include "base/VQExport.h"
#include "model/VQPreset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class QUILLCORE_EXPORT VQPresetManager
{
public:
    // Loads the store; scheduleSweep = false skips the sweep 5 seconds later.
    explicit VQPresetManager(bool scheduleSweep = true);
    ~VQPresetManager();

    VQPresetManager(const VQPresetManager &) = delete;
    VQPresetManager &operator=(const VQPresetManager &) = delete;

    QString presetArchivePath() const;
    // Whether presets.bin existed but could not be read as a list of presets.
    bool loadFailed() const;

    void savePresets();
    // Blocks until every save asked for so far is on disk; answers whether the last
    // one succeeded.
    bool waitForPendingSaves();

    VQPresetPtr presetAtIndex(qsizetype index) const;
    VQPresetPtr presetWithID(const QUuid &uuid) const;
    VQPresetPtr presetWithName(const QString &name) const;
    qsizetype count() const;
    QList<VQPresetPtr> allPresets() const;
    VQPresetPtr firstPreset() const;
    void insertObject(const VQPresetPtr &preset, qsizetype index);
    void removeObjectFromPresetsAtIndex(qsizetype index);

    // Pictures the sweep must also keep (those an undo history can still bring back).
    void setAssetKeeper(std::function<QStringList()> keeper);

    // The asset sweep, on the main queue after the given delay.
    void cleanupOrphanedPresetAssets(int delayMs = 5000);
    // The sweep itself, now, on the calling thread.
    void sweepOrphanedPresetAssets();
    QStringList validPresetAssets() const;
    QStringList expiringPresetAssets() const;

    // The archive class names a presets.bin may hold.
    static QStringList archiveClassNames();

private:
    QList<VQPresetPtr> initializePresets();
    struct Impl;
    std::shared_ptr<Impl> d;
};

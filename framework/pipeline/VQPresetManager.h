#pragma once

// The ordered list of every preset, kept in presets.bin in the shared container.
//
// A store reads the file once when made (or, on first run, writes one preset named
// "Default"), and rewrites the whole file on every save. Saves take a snapshot of the list
// on the calling thread and are written in the background, one after another in the order
// they were asked for, each atomically.
//
// Several processes share the file (the window, the command line, the action helper).
// A save never drops what another process wrote since this store last read or wrote the
// file: the presets on disk are merged with the snapshot, preset by preset (by uuid),
// against what this store last knew of the file. A preset only the other side changed
// takes the other side's content; one only this store changed keeps this store's; one both
// changed keeps this store's; a preset added on either side stays, and one removed on
// either side goes unless the other side changed it. A store that watches the file
// (watchForChanges()) takes such changes in as they happen, with the same rules, keeping
// its preset objects where their content did not change.
//
// A presets.bin that exists but cannot be read leaves the store empty and is never written
// over: it is moved aside first, under a name that says what it is and when
// ("presets.bin.unreadable-2026-12-13", never over an earlier one), either on the person's
// say (startFresh(), keepUnreadableAside()) or by the first save asked for afterwards.
//
// The store also sweeps the images folder of pictures that no preset names any more:
// 5 seconds after it is made, and whenever cleanupOrphanedPresetAssets() is called. Several
// processes share the folder: a picture is deleted only when neither this store's presets
// nor the presets.bin on disk at that moment name it, and only when it is older than this
// store's reading of presets.bin. While an unreadable presets.bin kept aside is in the
// folder, the pictures that were there when it was moved aside stay (it may name them).
//
// Notifications (the object is the store, as const VQPresetManager *), on the main thread:
// kVQPresetStoreWillReload and kVQPresetStoreDidReload around a change of the list that
// did not come from this process's editing (a change another process made, taken in; a
// fresh start); kVQPresetStoreStatusChanged when saving starts or stops failing, or when
// the file on disk turns unreadable (status()).
//
// Threads: the list may be read and changed from any thread (one lock guards it);
// watching, reloading and the sweep run on the main thread.

#include "base/VQExport.h"
#include "model/VQPreset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

inline constexpr char kVQPresetStoreWillReload[] = "preset-store-will-reload";
inline constexpr char kVQPresetStoreDidReload[] = "preset-store-did-reload";
inline constexpr char kVQPresetStoreStatusChanged[] = "preset-store-status-changed";

class QUILLCORE_EXPORT VQPresetManager
{
public:
    // What is wrong with the store, if anything.
    struct Status {
        // presets.bin exists and cannot be read: at loading (the store is empty), or since
        // another process wrote it (the store keeps its presets, and nothing is saved over
        // the file until it is moved aside).
        bool unreadable = false;
        // The last save did not reach the disk (or the folder cannot be written at all);
        // the presets in memory are newer than the file.
        bool notSaved = false;
        // Why, in the system's words ("bad trailer", "Permission denied").
        QString reason;
        // The file concerned.
        QString path;
    };

    // Loads the store; scheduleSweep = false skips the sweep 5 seconds later.
    explicit VQPresetManager(bool scheduleSweep = true);
    ~VQPresetManager();

    VQPresetManager(const VQPresetManager &) = delete;
    VQPresetManager &operator=(const VQPresetManager &) = delete;

    QString presetArchivePath() const;
    // Whether presets.bin existed but could not be read as a list of presets.
    bool loadFailed() const;
    Status status() const;

    // The unreadable presets.bin goes aside now (see above) and the store starts afresh
    // with the "Default" preset, saved. False, with error, when the file cannot be moved:
    // then nothing changes.
    bool startFresh(QString *error = nullptr);
    // The unreadable presets.bin goes aside now and the store's own presets are saved.
    bool keepUnreadableAside(QString *error = nullptr);
    // Where this store moved an unreadable presets.bin, if it did.
    QString keptAsidePath() const;
    // The most recent presets.bin.unreadable-* beside archivePath, by any process; empty
    // when there is none.
    static QString latestKeptAside(const QString &archivePath);
    // The first free name for an unreadable archivePath moved aside on date.
    static QString asidePath(const QString &archivePath, const QDate &date);

    void savePresets();
    // Blocks until every save asked for so far is on disk; answers whether the last
    // one succeeded.
    bool waitForPendingSaves();

    // Main thread: re-reads presets.bin whenever another process changes it.
    void watchForChanges();
    // Main thread: takes in what another process changed in presets.bin, now. Answers
    // whether the store changed.
    bool reloadFromDisk();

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
    // The pictures the presets name that are not on disk.
    QStringList missingPresetAssets() const;

    // The archive class names a presets.bin may hold.
    static QStringList archiveClassNames();

private:
    QList<VQPresetPtr> initializePresets();
    struct Impl;
    std::shared_ptr<Impl> d;
};

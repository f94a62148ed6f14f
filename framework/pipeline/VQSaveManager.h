#pragma once

// Writes watermarked copies of images from the image list into one folder, several at a
// time: each rendered with its own copy of its preset, in its source's format, with the
// source's metadata less what the renderer removes, under its own name or a pattern's.
// Nothing is ever overwritten: names are chosen against the folder and against the names
// already chosen in the batch, and the final name is taken with a no-replace rename.
//
// Progress goes to a delegate (the progress sheet, the command line) on the main queue.
// Each image's outcome is kept and handed to the completion handler, which runs once on
// the main queue when the batch has ended, cancelled or not.

#include "VQExport.h"
#include "VQImageSource.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQFilenamePattern;
class VQModel;
class VQPreset;
class VQPresetManager;
class VQProgress;

struct QUILLCORE_EXPORT VQSaveOutcome {
    enum Status {
        Written,
        Unreadable,        // the source is gone or not an image Quillon reads
        UnwritableFormat,  // Quillon reads the format but cannot write it
        RenderFailed,
        WriteFailed,
        Cancelled,
    };
    qsizetype index = -1;
    QString source;
    QString destination; // the file written, when written
    Status status = Cancelled;
    QString reason;      // why it was not written

    bool written() const { return status == Written; }
};

// What the progress sheet and the command line are told, on the main queue.
class QUILLCORE_EXPORT VQSaveProgressDelegate
{
public:
    virtual ~VQSaveProgressDelegate();
    virtual void saveManagerDidStartFile(const QString &displayName) = 0;
    virtual void saveManagerDidUpdateProgress(qint64 completed, qint64 total) = 0;
    // The batch was cancelled: the rest is skipped; the completion handler follows once the
    // images being written are done.
    virtual void saveManagerDidCancel() {}
};

class QUILLCORE_EXPORT VQSaveManager : public std::enable_shared_from_this<VQSaveManager>
{
public:
    using CompletionHandler = std::function<void(const QList<VQSaveOutcome> &outcomes)>;

    static std::shared_ptr<VQSaveManager> saveManagerWithURL(const QString &folder);
    ~VQSaveManager();

    QString url() const;
    void setModel(const std::shared_ptr<VQModel> &model);
    void setPresetManager(const std::shared_ptr<VQPresetManager> &presetManager);
    // Every image is saved with this preset instead of the one its entry names (a drag
    // of the canvas's current picture); null goes back to the entries' presets.
    void setPreset(const std::shared_ptr<VQPreset> &preset);
    // No pattern keeps the source names.
    void setFilenamePattern(const std::shared_ptr<VQFilenamePattern> &pattern);
    void setDelegate(const std::weak_ptr<VQSaveProgressDelegate> &delegate);
    // Images written at once; the processor count unless set.
    void setMaxConcurrentImages(int count);

    // Starts saving the images at the indexes and returns at once.
    void beginSaving(const QList<qsizetype> &indexes, CompletionHandler completion = {});
    // Queues the images at the indexes (names first, when a pattern is set) and returns
    // once all are queued.
    void saveImageAtIndexes(const QList<qsizetype> &indexes);
    // Blocks until every queued image is done.
    void waitForDone();
    void cancelProgress();

    std::shared_ptr<VQProgress> progress() const;
    QList<VQSaveOutcome> outcomes() const;

    // The watermarked image, upright, one point per pixel.
    static QImage watermarkCGImageSource(const VQImageSource *source, VQPreset *preset);

private:
    explicit VQSaveManager(const QString &folder);
    struct Impl;
    std::unique_ptr<Impl> d;
    void saveImageAtIndex(qsizetype index, const QString &destination);
    VQSaveOutcome writeImage(qsizetype index, const QString &chosenDestination);
    QString reserveDestination(const QString &name);
    void taskEnded(const VQSaveOutcome &outcome);
};

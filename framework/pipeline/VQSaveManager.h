#pragma once

// Writes watermarked copies of images from the image list into one folder, several at a
// time: each rendered with its own copy of its preset, in its source's format, with the
// source's metadata less what the renderer removes, under its own name or a pattern's.
// Nothing is ever overwritten: names are chosen against the folder and against the names
// already chosen in the batch, and the final name is taken with a no-replace rename.
//
// A caller that works out the names itself (the command line, from its whole sorted list)
// hands them in per index; it then also says what happens to a name that is already taken:
// a free "_Watermarked_N" name is chosen as usual, or the image is skipped as done, or it is
// refused with "exists". The file already there is never replaced.
//
// A batch is resolved once, when it starts, into jobs: each index's source file and a frozen
// copy of its preset, read from the image list and the preset store on the calling thread.
// The workers use those jobs alone, so an image removed from the list or a preset edited
// while the batch runs changes nothing of what is written, nor under which name.
//
// Progress goes to a delegate (the progress sheet, the command line) on the main queue.
// Each image's outcome is kept and handed to the completion handler, which runs once on
// the main queue when the batch has ended, cancelled or not.

#include "base/VQExport.h"
#include "imageio/VQImageSource.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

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
        Skipped,           // its given name holds a whole file already: done before
        Exists,            // its given name is taken, and the image was not written
    };
    qsizetype index = -1;
    QString source;
    QString destination; // the file written, when written
    Status status = Cancelled;
    QString reason;      // why it was not written, or why it was skipped
    QStringList warnings; // written, but not quite as asked (a taken name replaced)
    qint64 bytes = 0;     // the size of the file written
    qint64 milliseconds = 0; // time spent on the image
    // How the pixels were written: "coefficients" (a JPEG at its own size whose blocks
    // outside the marks were kept as they were), "re-encoded: <reason>" (such a JPEG
    // re-encoded whole, and why), or "re-encoded".
    QString encoding;

    bool written() const { return status == Written; }
    // Neither written nor skipped as done.
    bool failed() const { return status != Written && status != Skipped; }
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
    // One image has ended, whatever its outcome.
    virtual void saveManagerDidFinishImage(const VQSaveOutcome &) {}
};

class QUILLCORE_EXPORT VQSaveManager : public std::enable_shared_from_this<VQSaveManager>
{
public:
    using CompletionHandler = std::function<void(const QList<VQSaveOutcome> &outcomes)>;

    // What an image whose given name is taken gets (names given with setDestinationNames).
    enum ExistingFilePolicy {
        ChooseFreeName, // the next free "_Watermarked_N" name
        SkipExisting,   // skipped as done when the file there is a whole image; else refused
        RefuseExisting, // not written, reason "exists"
    };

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
    // File names by image index, worked out by the caller; they take the place of the
    // pattern and of the source names. Indexes without a name keep the source name.
    void setDestinationNames(const QHash<qsizetype, QString> &names, ExistingFilePolicy policy);
    // Called for each image, on the save queue, with the image's own copy of its preset and
    // the output's size, before it is drawn (a placement that depends on the photo's shape).
    // Set before the batch starts.
    using PresetAdjuster = std::function<void(VQPreset *preset, const QSizeF &outputSize)>;
    void setPresetAdjuster(PresetAdjuster adjuster);
    // Images written at once; the processor count unless set.
    void setMaxConcurrentImages(int count);

    // Resolves the images at the indexes into jobs now, starts saving them and returns at once.
    void beginSaving(const QList<qsizetype> &indexes, CompletionHandler completion = {});
    // Resolves the images at the indexes into jobs, queues them (names first, when a pattern
    // is set) and returns once all are queued.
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
    struct Job;
    std::unique_ptr<Impl> d;
    QList<Job> resolveJobs(const QList<qsizetype> &indexes) const;
    void saveJobs(const QList<Job> &jobs);
    void saveJob(const Job &job, const QString &destination);
    VQSaveOutcome writeImage(const Job &job, const QString &chosenDestination);
    QString reserveDestination(const QString &name);
    void taskEnded(const VQSaveOutcome &outcome);
};

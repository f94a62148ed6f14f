#include "pipeline/VQSaveManager.h"
#include "pipeline/VQTextTokenValues.h"

#include "files/VQAtomicFile.h"
#include "runtime/VQDispatch.h"
#include "pipeline/VQFilenamePattern.h"
#include "pipeline/VQFullSizeJpegWriter.h"
#include "imageio/VQImageDestination.h"
#include "pipeline/VQModel.h"
#include "model/VQPreset.h"
#include "pipeline/VQPresetManager.h"
#include "runtime/VQProgress.h"
#include "pipeline/VQUniqueFilename.h"
#include "pipeline/VQWatermarkRendering.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <mutex>
#include <optional>

namespace {

// How often a name taken by another program between choice and write is replaced by the
// next free one before the image is given up.
constexpr int kMaxNameAttempts = 64;

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// A file an earlier run finished: files are only ever written whole under their final name,
// so a regular, non-empty file whose bytes begin as an image we read counts as done.
bool isWholeImage(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() == 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return VQImageSource::readableTypeIdentifiers().contains(VQImageSource::typeIdentifierForData(file.read(64)));
}

} // namespace

VQSaveProgressDelegate::~VQSaveProgressDelegate() = default;

// One image of a batch, as it was when the batch started.
struct VQSaveManager::Job {
    qsizetype index = -1;
    bool listed = false;              // the index named an image of the list
    QString source;                   // empty when its file could no longer be found
    std::shared_ptr<VQPreset> preset; // a frozen copy, shared by the jobs of one preset; only read
    QString wanted;                   // the name asked for, before a free one was chosen
};

struct VQSaveManager::Impl {
    QString folder;
    std::weak_ptr<VQModel> model;
    std::weak_ptr<VQPresetManager> presetManager;
    std::shared_ptr<VQPreset> preset; // set before the batch starts, then only read
    PresetAdjuster adjuster;          // the same
    std::shared_ptr<VQFilenamePattern> pattern;
    std::weak_ptr<VQSaveProgressDelegate> delegate;
    QHash<qsizetype, QString> names; // given names by index
    ExistingFilePolicy policy = ChooseFreeName;
    QThreadPool pool; // the save queue: at most maxConcurrentImages images at once

    std::mutex mutex; // guards everything below
    std::shared_ptr<VQProgress> progress;
    bool cancelBeforeStart = false; // cancelProgress() came before the progress existed
    QSet<QString> reserved; // destinations chosen in this batch
    QList<VQSaveOutcome> outcomes;
    qsizetype pending = 0;  // queued images not yet ended
    bool driverDone = false;
    bool finished = false;
    CompletionHandler completion;
    std::shared_ptr<VQSaveManager> keepAlive; // the save keeps its manager until it ends
};

std::shared_ptr<VQSaveManager> VQSaveManager::saveManagerWithURL(const QString &folder)
{
    return std::shared_ptr<VQSaveManager>(new VQSaveManager(folder));
}

VQSaveManager::VQSaveManager(const QString &folder) : d(std::make_unique<Impl>())
{
    d->folder = QDir(folder).absolutePath();
    d->pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

VQSaveManager::~VQSaveManager()
{
    d->pool.waitForDone();
}

QString VQSaveManager::url() const { return d->folder; }
void VQSaveManager::setModel(const std::shared_ptr<VQModel> &model) { d->model = model; }
void VQSaveManager::setPresetManager(const std::shared_ptr<VQPresetManager> &m) { d->presetManager = m; }
void VQSaveManager::setPreset(const std::shared_ptr<VQPreset> &preset) { d->preset = preset; }
void VQSaveManager::setFilenamePattern(const std::shared_ptr<VQFilenamePattern> &pattern) { d->pattern = pattern; }
void VQSaveManager::setDelegate(const std::weak_ptr<VQSaveProgressDelegate> &delegate) { d->delegate = delegate; }
void VQSaveManager::setDestinationNames(const QHash<qsizetype, QString> &names, ExistingFilePolicy policy)
{
    d->names = names;
    d->policy = policy;
}

void VQSaveManager::setPresetAdjuster(PresetAdjuster adjuster)
{
    d->adjuster = std::move(adjuster);
}

void VQSaveManager::setMaxConcurrentImages(int count) { d->pool.setMaxThreadCount(std::max(1, count)); }

std::shared_ptr<VQProgress> VQSaveManager::progress() const
{
    std::lock_guard lock(d->mutex);
    return d->progress;
}

QList<VQSaveOutcome> VQSaveManager::outcomes() const
{
    QList<VQSaveOutcome> sorted;
    {
        std::lock_guard lock(d->mutex);
        sorted = d->outcomes;
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
    return sorted;
}

QImage VQSaveManager::watermarkCGImageSource(const VQImageSource *source, VQPreset *preset)
{
    return CGImageCreateWatermarkedImageWithPreset(source, preset);
}

QList<VQSaveManager::Job> VQSaveManager::resolveJobs(const QList<qsizetype> &indexes) const
{
    const auto model = d->model.lock();
    const auto presetManager = d->presetManager.lock();
    QHash<QUuid, std::shared_ptr<VQPreset>> frozen; // one copy per preset of the batch
    const std::shared_ptr<VQPreset> given = d->preset ? d->preset->renderingCopy() : nullptr;
    QList<Job> jobs;
    jobs.reserve(indexes.size());
    for (qsizetype index : indexes) {
        Job job;
        job.index = index;
        const VQModelObjectPtr entry = model ? model->objectAtIndex(index) : nullptr;
        if (entry) {
            job.listed = true;
            job.source = entry->url();
            if (given) {
                job.preset = given;
            } else if (presetManager) {
                const QUuid id = entry->presetID();
                auto found = frozen.find(id);
                if (found == frozen.end()) {
                    const VQPresetPtr stored = presetManager->presetWithID(id);
                    found = frozen.insert(id, stored ? stored->renderingCopy() : nullptr);
                }
                job.preset = found.value();
            }
        }
        jobs << job;
    }
    return jobs;
}

void VQSaveManager::beginSaving(const QList<qsizetype> &indexes, CompletionHandler completion)
{
    {
        std::lock_guard lock(d->mutex);
        d->completion = std::move(completion);
    }
    // The batch is what the list holds now, whatever happens to the list meanwhile.
    const QList<Job> jobs = resolveJobs(indexes);
    auto self = shared_from_this();
    VQDispatch::asyncGlobal([self, jobs] { self->saveJobs(jobs); });
}

void VQSaveManager::cancelProgress()
{
    std::shared_ptr<VQProgress> progress;
    {
        std::lock_guard lock(d->mutex);
        // A cancel before the batch's worker has started still counts: it finds it here.
        d->cancelBeforeStart = !d->progress;
        progress = d->progress;
    }
    if (progress)
        progress->cancel();
}

void VQSaveManager::saveImageAtIndexes(const QList<qsizetype> &indexes)
{
    saveJobs(resolveJobs(indexes));
}

void VQSaveManager::saveJobs(const QList<Job> &jobs)
{
    auto progress = std::make_shared<VQProgress>(jobs.size());
    std::weak_ptr<VQSaveProgressDelegate> delegate = d->delegate;
    progress->setCancellationHandler([delegate] {
        VQDispatch::asyncMain([delegate] {
            if (auto observer = delegate.lock())
                observer->saveManagerDidCancel();
        });
    });
    bool cancelled = false;
    {
        std::lock_guard lock(d->mutex);
        // The batch keeps its manager alive until it has ended.
        d->keepAlive = shared_from_this();
        d->progress = progress;
        cancelled = std::exchange(d->cancelBeforeStart, false);
        d->pending = jobs.size();
        d->driverDone = false;
        d->finished = false;
    }
    if (cancelled)
        progress->cancel();

    // What an earlier batch killed in this folder left behind. Files of a batch running now
    // are younger than the age swept.
    if (const int stale = VQAtomicFile::removeStaleTemporaryFiles(d->folder))
        qInfo("VQSaveManager: removed %d unfinished file(s) an interrupted save left in %s", stale,
              qPrintable(d->folder));

    QList<Job> queued = jobs;
    QList<QString> destinations;
    const bool named = !d->names.isEmpty();
    if (named) {
        for (Job &job : queued) {
            const QString name = d->names.value(job.index);
            job.wanted = name;
            if (name.isEmpty())
                destinations << QString();
            else if (d->policy == ChooseFreeName)
                destinations << reserveDestination(name);
            else
                destinations << VQUniqueFilename::pathInFolder(d->folder, VQUniqueFilename::sanitizedFilename(name));
        }
    } else if (d->pattern) {
        // Every name is worked out before the first image is written.
        qint64 number = 1;
        for (Job &job : queued) {
            const QString name = d->pattern->renameWithCurrentPattern(displayName(job.source), number++);
            job.wanted = name;
            destinations << (job.source.isEmpty() ? QString() : reserveDestination(name));
        }
    }
    for (qsizetype i = 0; i < queued.size(); ++i)
        saveJob(queued.at(i), destinations.value(i));

    bool finishNow = false;
    {
        std::lock_guard lock(d->mutex);
        d->driverDone = true;
        finishNow = d->pending == 0 && !d->finished;
    }
    if (finishNow)
        taskEnded(VQSaveOutcome{});
}

QString VQSaveManager::reserveDestination(const QString &name)
{
    std::lock_guard lock(d->mutex);
    const QString path = VQUniqueFilename::URLWithValidFilename(
        d->folder, name, [this](const QString &candidate) { return d->reserved.contains(candidate); });
    d->reserved.insert(path);
    return path;
}

void VQSaveManager::saveJob(const Job &job, const QString &destination)
{
    VQSaveManager *self = this; // kept alive by the batch (keepAlive)
    d->pool.start([self, job, destination] {
        QElapsedTimer clock;
        clock.start();
        VQSaveOutcome outcome;
        auto progress = self->progress();
        if (progress && progress->isCancelled()) {
            outcome.index = job.index;
            outcome.status = VQSaveOutcome::Cancelled;
            outcome.reason = QStringLiteral("cancelled");
            outcome.source = job.source;
        } else {
            outcome = self->writeImage(job, destination);
        }
        outcome.milliseconds = clock.elapsed();
        self->taskEnded(outcome);
    });
}

VQSaveOutcome VQSaveManager::writeImage(const Job &job, const QString &chosenDestination)
{
    const qsizetype index = job.index;
    VQSaveOutcome outcome;
    outcome.index = index;
    const auto skip = [&outcome](VQSaveOutcome::Status status, const QString &reason) {
        outcome.status = status;
        outcome.reason = reason;
        return outcome;
    };
    outcome.source = job.source;
    if (!job.listed)
        return skip(VQSaveOutcome::Unreadable, QStringLiteral("no such image in the list"));
    if (outcome.source.isEmpty())
        return skip(VQSaveOutcome::Unreadable, QStringLiteral("the file can no longer be found"));

    const bool exactName = !chosenDestination.isEmpty() && d->policy != ChooseFreeName && d->names.contains(index);
    // A name taken meanwhile is replaced by the next free one after the name asked for,
    // never by a suffix on a suffix.
    const QString wanted = job.wanted.isEmpty() ? displayName(outcome.source) : job.wanted;
    QString destination = chosenDestination.isEmpty() ? reserveDestination(wanted) : chosenDestination;
    // A name given as final: what is there already is done, or in the way; never replaced.
    const auto taken = [&]() -> std::optional<VQSaveOutcome> {
        const QFileInfo there(destination);
        if (!there.exists() && !there.isSymLink())
            return std::nullopt;
        if (d->policy == SkipExisting && isWholeImage(destination)) {
            outcome.destination = destination;
            outcome.bytes = there.size();
            return skip(VQSaveOutcome::Skipped, QStringLiteral("exists"));
        }
        return skip(VQSaveOutcome::Exists, QStringLiteral("exists"));
    };
    if (exactName)
        if (auto done = taken())
            return *done;
    const QString name = displayName(destination);
    std::weak_ptr<VQSaveProgressDelegate> delegate = d->delegate;
    VQDispatch::asyncMain([delegate, name] {
        if (auto observer = delegate.lock())
            observer->saveManagerDidStartFile(name);
    });

    const auto source = VQImageSource::createWithURL(outcome.source);
    if (!source)
        return skip(VQSaveOutcome::Unreadable, QStringLiteral("not an image Quillon can read"));
    const QString type = source->typeIdentifier();
    if (!VQImageDestination::writableTypeIdentifiers().contains(type))
        return skip(VQSaveOutcome::UnwritableFormat, QStringLiteral("Quillon cannot write %1 files").arg(
                                                         VQImageDestination::preferredExtension(type).toUpper()));

    // The job's preset is shared by the batch's workers; each renders with its own copy.
    const VQPresetPtr preset = job.preset ? job.preset->renderingCopy() : nullptr;
    // Text tokens take this photo's values; one without a value draws as empty text.
    for (const QString &token : VQTextTokenValues::applyToPreset(
             preset.get(), VQTextTokenValues::valuesForSource(source.get(), outcome.source)))
        outcome.warnings << QStringLiteral("%1 has no value for this photo").arg(token);
    if (d->adjuster && preset)
        d->adjuster(preset.get(), VQWatermarkedImageSize(source.get(), preset.get()));
    const VQImageProperties properties = propertiesForImageSource(source.get(), preset && preset->shouldStripMetadata());
    QString error;
    QStringList metadataWarnings; // blocks the file is written without
    QByteArray data;
    if (source->frameCount() > 1) {
        // An animation keeps every frame and its timing; each frame is stamped.
        int loopCount = -1;
        QList<VQGifCodec::Frame> frames = source->createFrames(&loopCount);
        if (frames.isEmpty())
            return skip(VQSaveOutcome::RenderFailed, source->lastError());
        for (VQGifCodec::Frame &frame : frames) {
            frame.image = CGImageCreateWatermarkedImageWithPresetForPicture(source.get(), frame.image, preset.get());
            if (frame.image.isNull())
                return skip(VQSaveOutcome::RenderFailed, QStringLiteral("a frame of the animation could not be drawn"));
        }
        data = VQGifCodec::encode(frames, loopCount, &error);
    } else {
        outcome.encoding = QStringLiteral("re-encoded");
        if (VQFullSizeJpegWriter::applies(source.get(), preset.get())) {
            // Only the blocks under the marks are re-encoded; the rest of the photo stays.
            QString fallback;
            data = VQFullSizeJpegWriter::encodedData(source.get(), preset ? preset->renderingCopy().get() : nullptr,
                                                     properties, &fallback, &metadataWarnings);
            outcome.encoding = data.isEmpty() ? QStringLiteral("re-encoded: %1").arg(fallback) : QStringLiteral("coefficients");
            if (data.isEmpty())
                metadataWarnings.clear();
        }
        if (data.isEmpty()) {
            const QImage image = CGImageCreateWatermarkedImageWithPreset(source.get(), preset.get());
            if (image.isNull()) {
                const QString why = source->lastError();
                return skip(VQSaveOutcome::RenderFailed,
                            why.isEmpty() ? QStringLiteral("the image could not be decoded") : why);
            }
            data = VQImageDestination::encodedData(image, properties, type, &error, &metadataWarnings);
        }
    }
    if (data.isEmpty())
        return skip(VQSaveOutcome::WriteFailed, error.isEmpty() ? QStringLiteral("the image could not be encoded") : error);

    // Another program may take the name between choice and write: the write never replaces
    // a file, and on a collision the next free name is taken.
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        if (VQAtomicFile::write(destination, data, VQAtomicFile::NoReplace, &error)) {
            outcome.destination = destination;
            outcome.status = VQSaveOutcome::Written;
            outcome.bytes = data.size();
            outcome.warnings += metadataWarnings;
            if (!chosenDestination.isEmpty() && destination != chosenDestination)
                outcome.warnings << QStringLiteral("%1 was taken meanwhile; written as %2")
                                        .arg(displayName(chosenDestination), displayName(destination));
            return outcome;
        }
        if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink())
            break; // a real write failure, not a collision
        if (exactName)
            if (auto done = taken()) // another run wrote it meanwhile
                return *done;
        destination = reserveDestination(wanted);
    }
    return skip(VQSaveOutcome::WriteFailed, error);
}

void VQSaveManager::taskEnded(const VQSaveOutcome &outcome)
{
    std::shared_ptr<VQProgress> progress;
    bool last = false;
    {
        std::lock_guard lock(d->mutex);
        if (outcome.index >= 0) {
            d->outcomes.append(outcome);
            --d->pending;
        }
        progress = d->progress;
        last = d->driverDone && d->pending == 0 && !d->finished;
        if (last)
            d->finished = true;
    }
    if (progress && outcome.index >= 0) {
        progress->completeUnit();
        std::weak_ptr<VQSaveProgressDelegate> delegate = d->delegate;
        VQDispatch::asyncMain([delegate, outcome] {
            if (auto observer = delegate.lock())
                observer->saveManagerDidFinishImage(outcome);
        });
        const qint64 total = progress->totalUnitCount();
        const qint64 done = qint64(std::llround(progress->fractionCompleted() * double(total)));
        VQDispatch::asyncMain([delegate, done, total] {
            if (auto observer = delegate.lock())
                observer->saveManagerDidUpdateProgress(done, total);
        });
    }
    if (!last)
        return;

    if (auto presetManager = d->presetManager.lock())
        presetManager->cleanupOrphanedPresetAssets();
    CompletionHandler completion;
    std::shared_ptr<VQSaveManager> keepAlive;
    {
        std::lock_guard lock(d->mutex);
        completion = std::move(d->completion);
        d->completion = nullptr;
        keepAlive = std::move(d->keepAlive);
    }
    const QList<VQSaveOutcome> outcomes = this->outcomes();
    if (completion)
        VQDispatch::asyncMain([completion, outcomes] { completion(outcomes); });
    // The batch's own reference is dropped on a thread outside the manager's pool, whose
    // destructor waits for the pool.
    VQDispatch::asyncGlobal([keepAlive] {});
}

void VQSaveManager::waitForDone()
{
    d->pool.waitForDone();
}

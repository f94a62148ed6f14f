#include "pipeline/VQPresetManager.h"

#include "files/VQAtomicFile.h"
#include "files/VQContainer.h"
#include "runtime/VQDispatch.h"
#include "runtime/VQNotificationCenter.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "runtime/VQSerialQueue.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A list of presets as archives, one per preset, by uuid: what the merge compares.
struct Archived {
    QList<QUuid> order;
    QHash<QUuid, QByteArray> archives;
};

QByteArray archiveOf(const VQPresetPtr &preset)
{
    return VQKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
}

Archived archivedList(const QList<VQPresetPtr> &presets)
{
    Archived archived;
    for (const VQPresetPtr &preset : presets) {
        if (archived.archives.contains(preset->uuid()))
            continue;
        archived.order << preset->uuid();
        archived.archives.insert(preset->uuid(), archiveOf(preset));
    }
    return archived;
}

QByteArray archiveOfList(const QList<VQPresetPtr> &presets)
{
    QVariantList list;
    for (const VQPresetPtr &preset : presets)
        list.append(QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
    return VQKeyedArchiver::archivedDataWithRootObject(list);
}

// Every preset of a store has a uuid of its own: the merge tells presets apart by it.
// One without, or with one an earlier preset has (a preset imported twice), gets a new one.
void giveUniqueID(const VQPresetPtr &preset, const QList<VQPresetPtr> &others)
{
    bool taken = preset->uuid().isNull();
    for (const VQPresetPtr &other : others)
        if (other != preset && other->uuid() == preset->uuid())
            taken = true;
    if (taken)
        preset->setUuid(QUuid::createUuid());
}

QByteArray fingerprint(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The presets of an archive, or nothing (with error) when it is not a list of presets.
std::optional<QList<VQPresetPtr>> decodedList(const QByteArray &bytes, QString *error)
{
    QStringList notes;
    const QVariant root = VQKeyedUnarchiver::unarchivedObject(bytes, VQPresetManager::archiveClassNames(), error, &notes);
    // A preset or watermark of a class this version does not know would be read as nothing,
    // and the next save would drop it: such a file is not taken as read.
    for (const QString &note : std::as_const(notes))
        if (note.contains(QLatin1String("class"))) {
            if (error)
                *error = note;
            return std::nullopt;
        }
    if (root.typeId() != QMetaType::QVariantList) {
        if (error && error->isEmpty())
            *error = root.isValid() ? QStringLiteral("the archive holds something other than a list of presets")
                                    : QStringLiteral("the archive holds nothing");
        return std::nullopt;
    }
    QList<VQPresetPtr> presets;
    for (const QVariant &element : root.toList())
        if (auto preset = std::dynamic_pointer_cast<VQPreset>(element.value<VQCodingPtr>())) {
            giveUniqueID(preset, presets);
            presets.append(preset);
        }
    return presets;
}

// Reads the whole file; false (with error) when it exists and cannot be read.
bool readFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Three-way merge of two lists against what both started from. Answers the merged order
// and which presets take the other side's content.
struct Merged {
    QList<QUuid> order;
    QSet<QUuid> theirs;
};

Merged merge(const Archived &ours, const QHash<QUuid, QByteArray> &base, const Archived &theirs)
{
    enum Pick { Drop, Ours, Theirs };
    const auto pick = [&](const QUuid &uuid) {
        const auto o = ours.archives.constFind(uuid);
        const auto t = theirs.archives.constFind(uuid);
        const auto b = base.constFind(uuid);
        const bool hasO = o != ours.archives.constEnd(), hasT = t != theirs.archives.constEnd();
        const bool hasB = b != base.constEnd();
        if (hasO && hasT) {
            if (*o == *t)
                return Ours;
            return hasB && *o == *b ? Theirs : Ours; // both changed: this side's edit stands
        }
        if (hasO) // removed over there: it goes unless this side changed it
            return hasB && *o == *b ? Drop : Ours;
        if (hasT) // removed here: it goes unless the other side changed it
            return hasB && *t == *b ? Drop : Theirs;
        return Drop;
    };
    Merged merged;
    for (const QUuid &uuid : ours.order) {
        const Pick p = pick(uuid);
        if (p == Drop)
            continue;
        merged.order << uuid;
        if (p == Theirs)
            merged.theirs.insert(uuid);
    }
    // What only the other side holds goes after the preset it follows there.
    qsizetype at = 0;
    for (const QUuid &uuid : theirs.order) {
        const qsizetype known = merged.order.indexOf(uuid);
        if (known >= 0) {
            at = known + 1;
            continue;
        }
        if (ours.archives.contains(uuid) || pick(uuid) == Drop)
            continue;
        merged.order.insert(at++, uuid);
        merged.theirs.insert(uuid);
    }
    return merged;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// An advisory lock on the folder of presets.bin, so that two processes do not read, merge
// and write the file at the same moment. Without it (a folder that cannot be opened) the
// write goes on unlocked.
class FolderLock
{
public:
    explicit FolderLock(const QString &archivePath)
    {
        const QByteArray name = QFile::encodeName(QFileInfo(archivePath).absolutePath());
        m_fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

struct VQPresetManager::Impl {
    mutable std::mutex mutex; // guards presets
    QList<VQPresetPtr> presets;
    // Saves run one at a time, in the order they were asked for.
    VQSerialQueue writer;

    mutable std::mutex writeMutex; // guards everything down to readAt
    bool loadFailed = false;
    // presets.bin could not be read when loaded: the first save moves it aside.
    bool moveAsideOnSave = false;
    // presets.bin turned unreadable since it was read: nothing is saved over it.
    bool diskUnreadable = false;
    QString unreadableReason;
    bool lastWriteSucceeded = true;
    QString saveError;
    QString keptAside;
    // What this store last knew of the file: its fingerprint, and each preset's archive.
    // Both sides of a merge are compared with it.
    QByteArray synced;
    QHash<QUuid, QByteArray> base;

    // When this store read presets.bin. Pictures written later belong to presets this store
    // has not seen (another process's), and the sweep leaves them alone.
    QDateTime readAt;
    std::function<QStringList()> keeper; // main thread: set once, read by the sweep

    // Watching (main thread).
    std::unique_ptr<QFileSystemWatcher> watcher;
    std::unique_ptr<QTimer> settle;

    ~Impl() { writer.waitForDone(); }

    VQPresetManager::Status statusLocked(const QString &path) const
    {
        VQPresetManager::Status status;
        status.path = path;
        status.unreadable = moveAsideOnSave || diskUnreadable;
        status.notSaved = !lastWriteSucceeded;
        status.reason = status.unreadable ? unreadableReason : status.notSaved ? saveError : QString();
        return status;
    }
};

namespace {

void postStatusChanged(const VQPresetManager *store)
{
    VQNotificationCenter::defaultCenter().postNotificationOnMainQueue(QString::fromLatin1(kVQPresetStoreStatusChanged),
                                                                      std::any(store));
}

} // namespace

VQPresetManager::VQPresetManager(bool scheduleSweep) : d(std::make_shared<Impl>())
{
    QList<VQPresetPtr> presets = initializePresets();
    {
        std::lock_guard lock(d->mutex);
        d->presets = presets;
    }
    if (scheduleSweep)
        cleanupOrphanedPresetAssets();
}

VQPresetManager::~VQPresetManager()
{
    d->settle.reset();
    d->watcher.reset();
    d->writer.waitForDone();
}

QStringList VQPresetManager::archiveClassNames()
{
    QStringList names = VQWatermark::archiveClassNames();
    names << QStringLiteral("VQPreset") << QStringLiteral("NSArray") << QStringLiteral("NSMutableArray")
          << QStringLiteral("NSString") << QStringLiteral("NSNumber") << QStringLiteral("NSUUID")
          << QStringLiteral("NSColor") << QStringLiteral("NSFont") << QStringLiteral("NSData");
    return names;
}

QString VQPresetManager::presetArchivePath() const
{
    const QString folder = VQContainer::applicationFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(kVQPresetArchiveFilename);
}

bool VQPresetManager::loadFailed() const
{
    std::lock_guard lock(d->writeMutex);
    return d->loadFailed;
}

VQPresetManager::Status VQPresetManager::status() const
{
    const QString path = presetArchivePath();
    std::lock_guard lock(d->writeMutex);
    return d->statusLocked(path);
}

QString VQPresetManager::keptAsidePath() const
{
    std::lock_guard lock(d->writeMutex);
    return d->keptAside;
}

QString VQPresetManager::asidePath(const QString &archivePath, const QDate &date)
{
    const QString first = archivePath + QStringLiteral(".unreadable-") + date.toString(QStringLiteral("yyyy-MM-dd"));
    QString candidate = first;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = first + QLatin1Char('-') + QString::number(n);
    return candidate;
}

QString VQPresetManager::latestKeptAside(const QString &archivePath)
{
    if (archivePath.isEmpty())
        return QString();
    const QFileInfo archive(archivePath);
    const QFileInfoList kept = QDir(archive.absolutePath())
                                   .entryInfoList({archive.fileName() + QStringLiteral(".unreadable-*")},
                                                  QDir::Files | QDir::Hidden, QDir::Time);
    return kept.isEmpty() ? QString() : kept.first().absoluteFilePath();
}

QList<VQPresetPtr> VQPresetManager::initializePresets()
{
    const QString path = presetArchivePath();
    QList<VQPresetPtr> presets;
    d->readAt = QDateTime::currentDateTimeUtc();
    // Temporary files of saves cut short (a killed process) are swept once they are old.
    if (!path.isEmpty())
        VQAtomicFile::removeStaleTemporaryFiles(QFileInfo(path).absolutePath());
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QByteArray bytes;
        QString error;
        std::optional<QList<VQPresetPtr>> read;
        if (readFile(path, &bytes, &error))
            read = decodedList(bytes, &error);
        std::lock_guard lock(d->writeMutex);
        if (read) {
            presets = *read;
            d->synced = fingerprint(bytes);
            d->base = archivedList(presets).archives;
        } else {
            qWarning("VQPresetManager: %s could not be read as a list of presets%s%s", qPrintable(path),
                     error.isEmpty() ? "" : ": ", qPrintable(error));
            d->loadFailed = true;
            d->moveAsideOnSave = true;
            d->unreadableReason = error;
        }
        // A folder that cannot be written is told at once, before an edit is lost on it.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::access(folder.constData(), W_OK) != 0) {
            d->lastWriteSucceeded = false;
            d->saveError = QStringLiteral("cannot write in %1: %2").arg(QFileInfo(path).absolutePath(), systemError(errno));
        }
        return presets;
    }
    presets.append(VQPreset::defaultPresetTemplate());
    {
        std::lock_guard lock(d->mutex);
        d->presets = presets;
    }
    savePresets();
    return presets;
}

namespace {

// Moves an unreadable presets.bin aside under the first free dated name. Called with the
// write lock held.
bool moveUnreadableAside(const QString &path, QString *aside, QString *error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = VQPresetManager::asidePath(path, QDate::currentDate());
        int code = 0;
        if (VQAtomicFile::moveNoReplace(path, candidate, error, &code)) {
            *aside = candidate;
            qWarning("VQPresetManager: the unreadable presets file was kept as %s", qPrintable(candidate));
            return true;
        }
        if (code != EEXIST)
            break; // another process took the name: try the next one
    }
    qWarning("VQPresetManager: could not keep the unreadable presets file aside: %s", qPrintable(*error));
    return false;
}

} // namespace

void VQPresetManager::savePresets()
{
    const QString path = presetArchivePath();
    if (path.isEmpty())
        return;
    // The snapshot is taken here, on the calling thread; only the write is deferred.
    const QList<VQPresetPtr> presets = allPresets();
    {
        // An empty list says nothing worth pushing an unreadable file aside for: that waits
        // for a preset, or for the person's word (startFresh()).
        std::lock_guard lock(d->writeMutex);
        if (d->moveAsideOnSave && presets.isEmpty())
            return;
    }
    const QByteArray data = archiveOfList(presets);
    Archived ours = archivedList(presets);
    QList<QUuid> snapshotIDs;
    for (const VQPresetPtr &preset : presets)
        snapshotIDs << preset->uuid();
    QHash<QUuid, QByteArray> base;
    {
        std::lock_guard lock(d->writeMutex);
        base = d->base;
    }
    std::weak_ptr<Impl> weak = d;
    const VQPresetManager *self = this;
    d->writer.async([weak, self, path, data, snapshotIDs, ours = std::move(ours), base = std::move(base)] {
        auto impl = weak.lock();
        if (!impl)
            return;
        FolderLock folderLock(path);
        std::unique_lock lock(impl->writeMutex);
        const VQPresetManager::Status before = impl->statusLocked(path);
        const auto finish = [&] {
            const VQPresetManager::Status after = impl->statusLocked(path);
            if (after.unreadable != before.unreadable || after.notSaved != before.notSaved
                || after.reason != before.reason)
                postStatusChanged(self);
        };
        QString error;
        if (impl->moveAsideOnSave && QFileInfo::exists(path)) {
            QString aside;
            if (!moveUnreadableAside(path, &aside, &error)) {
                impl->lastWriteSucceeded = false;
                impl->saveError = error;
                finish();
                return;
            }
            impl->keptAside = aside;
            impl->synced.clear();
            impl->base.clear();
        }
        impl->moveAsideOnSave = false;

        // What another process wrote since this store last knew the file is merged in.
        QByteArray toWrite = data;
        Merged merged{ours.order, {}};
        QByteArray onDisk;
        if (QFileInfo::exists(path)) {
            if (!readFile(path, &onDisk, &error)) {
                impl->diskUnreadable = true;
                impl->unreadableReason = error;
                finish();
                return;
            }
            if (fingerprint(onDisk) != impl->synced) {
                const std::optional<QList<VQPresetPtr>> theirs = decodedList(onDisk, &error);
                if (!theirs) {
                    // Never written over: the person decides (keepUnreadableAside()).
                    qWarning("VQPresetManager: %s cannot be read now (%s); not saved over it", qPrintable(path),
                             qPrintable(error));
                    impl->diskUnreadable = true;
                    impl->unreadableReason = error;
                    finish();
                    return;
                }
                const Archived theirsArchived = archivedList(*theirs);
                merged = merge(ours, base, theirsArchived);
                if (merged.order != ours.order || !merged.theirs.isEmpty()) {
                    QHash<QUuid, VQPresetPtr> byID;
                    for (const VQPresetPtr &preset : *theirs)
                        byID.insert(preset->uuid(), preset);
                    // This side's presets, by their place in the snapshot.
                    QString oursError;
                    if (const auto decodedOurs = decodedList(data, &oursError))
                        for (qsizetype i = 0; i < decodedOurs->size() && i < snapshotIDs.size(); ++i)
                            if (!merged.theirs.contains(snapshotIDs.at(i)))
                                byID.insert(snapshotIDs.at(i), decodedOurs->at(i));
                    QList<VQPresetPtr> list;
                    for (const QUuid &uuid : std::as_const(merged.order))
                        if (const VQPresetPtr preset = byID.value(uuid))
                            list << preset;
                    toWrite = archiveOfList(list);
                }
            }
        }
        impl->diskUnreadable = false;
        if (!VQAtomicFile::write(path, toWrite, VQAtomicFile::Replace, &error)) {
            qWarning("VQPresetManager: %s", qPrintable(error));
            impl->lastWriteSucceeded = false;
            impl->saveError = error;
            finish();
            return;
        }
        impl->lastWriteSucceeded = true;
        impl->saveError.clear();
        const bool tookTheirs = merged.order != ours.order || !merged.theirs.isEmpty();
        // Until this store has taken the other side's part in, the file is not what it holds.
        impl->synced = tookTheirs ? QByteArray() : fingerprint(toWrite);
        // The file now holds this store's content for every preset this side decided.
        for (const QUuid &uuid : std::as_const(merged.order))
            if (!merged.theirs.contains(uuid))
                impl->base.insert(uuid, ours.archives.value(uuid));
        for (const QUuid &uuid : base.keys())
            if (!ours.archives.contains(uuid) && !merged.order.contains(uuid))
                impl->base.remove(uuid);
        finish();
        lock.unlock();
        // The window takes in what came from the other process.
        if (tookTheirs)
            VQDispatch::asyncMain([weak, self] {
                if (weak.lock())
                    const_cast<VQPresetManager *>(self)->reloadFromDisk();
            });
    });
}

bool VQPresetManager::waitForPendingSaves()
{
    d->writer.waitForDone();
    std::lock_guard lock(d->writeMutex);
    return d->lastWriteSucceeded;
}

bool VQPresetManager::startFresh(QString *error)
{
    d->writer.waitForDone();
    const QString path = presetArchivePath();
    {
        std::lock_guard lock(d->writeMutex);
        QString why, aside;
        if (QFileInfo::exists(path) && !moveUnreadableAside(path, &aside, &why)) {
            if (error)
                *error = why;
            return false;
        }
        d->keptAside = aside;
        d->moveAsideOnSave = false;
        d->diskUnreadable = false;
        d->loadFailed = false;
        d->unreadableReason.clear();
        d->synced.clear();
        d->base.clear();
    }
    auto &center = VQNotificationCenter::defaultCenter();
    const std::any object(static_cast<const VQPresetManager *>(this));
    center.postNotification(QString::fromLatin1(kVQPresetStoreWillReload), object);
    {
        std::lock_guard lock(d->mutex);
        d->presets = {VQPreset::defaultPresetTemplate()};
    }
    center.postNotification(QString::fromLatin1(kVQPresetStoreDidReload), object);
    savePresets();
    postStatusChanged(this);
    return true;
}

bool VQPresetManager::keepUnreadableAside(QString *error)
{
    d->writer.waitForDone();
    const QString path = presetArchivePath();
    {
        std::lock_guard lock(d->writeMutex);
        QString why, aside;
        if (QFileInfo::exists(path) && !moveUnreadableAside(path, &aside, &why)) {
            if (error)
                *error = why;
            return false;
        }
        d->keptAside = aside;
        d->moveAsideOnSave = false;
        d->diskUnreadable = false;
        d->unreadableReason.clear();
        d->synced.clear();
        d->base.clear();
    }
    savePresets();
    postStatusChanged(this);
    return true;
}

void VQPresetManager::watchForChanges()
{
    if (d->watcher)
        return;
    const QString path = presetArchivePath();
    if (path.isEmpty())
        return;
    d->watcher = std::make_unique<QFileSystemWatcher>();
    d->settle = std::make_unique<QTimer>();
    d->settle->setSingleShot(true);
    d->settle->setInterval(100);
    QFileSystemWatcher *watcher = d->watcher.get();
    // Saves replace the file (a new inode), so the folder is watched too.
    watcher->addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        watcher->addPath(path);
    const auto changed = [this, watcher, path] {
        if (QFileInfo::exists(path) && !watcher->files().contains(path))
            watcher->addPath(path);
        d->settle->start();
    };
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, changed);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, changed);
    QObject::connect(d->settle.get(), &QTimer::timeout, d->settle.get(), [this] { reloadFromDisk(); });
}

bool VQPresetManager::reloadFromDisk()
{
    const QString path = presetArchivePath();
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path)) {
        // Removed by someone: what the window holds is written again.
        if (!loadFailed())
            savePresets();
        return false;
    }
    QByteArray bytes, fileFingerprint;
    QString error;
    QList<VQPresetPtr> theirs;
    QHash<QUuid, QByteArray> base;
    {
        std::lock_guard lock(d->writeMutex);
        if (!readFile(path, &bytes, &error))
            return false; // being replaced or not readable now; the next change tells
        fileFingerprint = fingerprint(bytes);
        if (fileFingerprint == d->synced)
            return false; // this store's own save, or nothing new
        std::optional<QList<VQPresetPtr>> read = decodedList(bytes, &error);
        if (!read) {
            if (!d->loadFailed && !(d->diskUnreadable && d->unreadableReason == error)) {
                qWarning("VQPresetManager: %s cannot be read now: %s", qPrintable(path), qPrintable(error));
                d->diskUnreadable = true;
                d->unreadableReason = error;
                postStatusChanged(this);
            }
            return false;
        }
        theirs = *read;
        if (d->loadFailed) {
            // Someone mended the file the window could not read: it is read afresh.
            d->loadFailed = false;
            d->moveAsideOnSave = false;
            d->unreadableReason.clear();
            postStatusChanged(this);
        } else if (d->diskUnreadable) {
            d->diskUnreadable = false;
            d->unreadableReason.clear();
            postStatusChanged(this);
        }
        base = d->base;
    }

    auto &center = VQNotificationCenter::defaultCenter();
    const std::any object(static_cast<const VQPresetManager *>(this));
    center.postNotification(QString::fromLatin1(kVQPresetStoreWillReload), object);

    const QList<VQPresetPtr> mine = allPresets();
    const Archived ours = archivedList(mine);
    const Archived theirsArchived = archivedList(theirs);
    const Merged merged = merge(ours, base, theirsArchived);
    QHash<QUuid, VQPresetPtr> mineByID, theirsByID;
    for (const VQPresetPtr &preset : mine)
        mineByID.insert(preset->uuid(), preset);
    for (const VQPresetPtr &preset : theirs)
        theirsByID.insert(preset->uuid(), preset);
    QList<VQPresetPtr> list;
    bool changed = false;
    for (const QUuid &uuid : merged.order) {
        VQPresetPtr existing = mineByID.value(uuid);
        if (!merged.theirs.contains(uuid)) {
            list << existing;
            continue;
        }
        const VQPresetPtr incoming = theirsByID.value(uuid);
        if (!existing) {
            list << incoming;
            changed = true;
            continue;
        }
        // The objects the canvas and the lists hold stay; their content is the other side's.
        if (ours.archives.value(uuid) != theirsArchived.archives.value(uuid)) {
            existing->setName(incoming->name());
            existing->setShouldResize(incoming->shouldResize());
            existing->setResizeConstraint(incoming->resizeConstraint());
            existing->setResizeMethod(incoming->resizeMethod());
            existing->setResizeValue(incoming->resizeValue());
            existing->setShouldStripMetadata(incoming->shouldStripMetadata());
            existing->setWatermarks(incoming->watermarks());
            existing->setShouldSave(false);
            changed = true;
        }
        list << existing;
    }
    if (list != mine)
        changed = true;
    {
        std::lock_guard lock(d->mutex);
        d->presets = list;
    }
    {
        std::lock_guard lock(d->writeMutex);
        d->synced = fileFingerprint;
        d->base = theirsArchived.archives;
        d->readAt = QDateTime::currentDateTimeUtc();
    }
    center.postNotification(QString::fromLatin1(kVQPresetStoreDidReload), object);
    // What only this side holds is written back.
    bool differs = merged.order != theirsArchived.order;
    for (const QUuid &uuid : merged.order)
        if (!merged.theirs.contains(uuid) && ours.archives.value(uuid) != theirsArchived.archives.value(uuid))
            differs = true;
    if (differs)
        savePresets();
    return changed;
}

VQPresetPtr VQPresetManager::presetAtIndex(qsizetype index) const
{
    std::lock_guard lock(d->mutex);
    return index >= 0 && index < d->presets.size() ? d->presets.at(index) : nullptr;
}

VQPresetPtr VQPresetManager::presetWithID(const QUuid &uuid) const
{
    std::lock_guard lock(d->mutex);
    for (const VQPresetPtr &preset : d->presets)
        if (preset->uuid() == uuid)
            return preset;
    return nullptr;
}

VQPresetPtr VQPresetManager::presetWithName(const QString &name) const
{
    std::lock_guard lock(d->mutex);
    for (const VQPresetPtr &preset : d->presets)
        if (preset->name() == name)
            return preset;
    return nullptr;
}

qsizetype VQPresetManager::count() const
{
    std::lock_guard lock(d->mutex);
    return d->presets.size();
}

QList<VQPresetPtr> VQPresetManager::allPresets() const
{
    std::lock_guard lock(d->mutex);
    return d->presets;
}

VQPresetPtr VQPresetManager::firstPreset() const
{
    return presetAtIndex(0);
}

void VQPresetManager::insertObject(const VQPresetPtr &preset, qsizetype index)
{
    if (!preset)
        return;
    {
        std::lock_guard lock(d->mutex);
        giveUniqueID(preset, d->presets);
        d->presets.insert(std::clamp<qsizetype>(index, 0, d->presets.size()), preset);
    }
    savePresets();
}

void VQPresetManager::removeObjectFromPresetsAtIndex(qsizetype index)
{
    {
        std::lock_guard lock(d->mutex);
        if (index < 0 || index >= d->presets.size())
            return;
        d->presets.removeAt(index);
    }
    savePresets();
}

QStringList VQPresetManager::validPresetAssets() const
{
    const QString folder = VQContainer::imagesFolder();
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    for (const VQPresetPtr &preset : allPresets())
        for (const QString &id : preset->allWatermarkIDs())
            paths << folder + QLatin1Char('/') + id + QStringLiteral(".png")
                  << folder + QLatin1Char('/') + id + QStringLiteral(".svg"); // a vector logo's own
    return paths;
}

QStringList VQPresetManager::missingPresetAssets() const
{
    const QString folder = VQContainer::containerPath() + QLatin1Char('/') + QLatin1String(kVQGroupContainerSubpath)
                           + QLatin1Char('/') + QLatin1String(kVQWatermarkImagesDirectory);
    QStringList missing;
    for (const VQPresetPtr &preset : allPresets())
        for (const QString &id : preset->allWatermarkIDs()) {
            const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".png");
            if (!QFileInfo::exists(path) && !missing.contains(path))
                missing << path;
        }
    return missing;
}

QStringList VQPresetManager::expiringPresetAssets() const
{
    const QString folder = VQContainer::imagesFolder();
    QStringList paths;
    if (folder.isEmpty())
        return paths;
    // Hidden entries are skipped: pictures are written under a hidden temporary name and
    // renamed, so a picture being written is never swept.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    return paths;
}

namespace {

// The picture paths the presets.bin on disk names now, which another process may have
// written since this store read it. False when the file exists but cannot be read: then
// nothing is known to be orphaned.
bool picturesNamedOnDisk(const QString &archivePath, const QString &images, QSet<QString> *paths)
{
    if (archivePath.isEmpty() || !QFileInfo::exists(archivePath))
        return true;
    QByteArray bytes;
    QString error;
    if (!readFile(archivePath, &bytes, &error))
        return false;
    const std::optional<QList<VQPresetPtr>> presets = decodedList(bytes, &error);
    if (!presets)
        return false;
    for (const VQPresetPtr &preset : *presets)
        for (const QString &id : preset->allWatermarkIDs()) {
            paths->insert(images + QLatin1Char('/') + id + QStringLiteral(".png"));
            paths->insert(images + QLatin1Char('/') + id + QStringLiteral(".svg"));
        }
    return true;
}

} // namespace

void VQPresetManager::sweepOrphanedPresetAssets()
{
    // Pictures being written are hidden under a temporary name until whole; those a killed
    // process left behind go once they are old.
    const QString images = VQContainer::imagesFolder();
    if (!images.isEmpty())
        VQAtomicFile::removeStaleTemporaryFiles(images);
    QStringList expiring = expiringPresetAssets();
    if (expiring.isEmpty())
        return;
    for (const QString &path : validPresetAssets())
        if (QFileInfo::exists(path))
            expiring.removeAll(path);
    if (d->keeper)
        for (const QString &path : d->keeper())
            expiring.removeAll(path);
    // Another process (an import from the command line, the window beside the extension) may
    // have added presets with pictures since this store read presets.bin: what the file names
    // now is kept too, and so is every picture written after this store's reading.
    QSet<QString> named;
    if (!picturesNamedOnDisk(presetArchivePath(), images, &named)) {
        qWarning("VQPresetManager: presets.bin cannot be read now; no picture is swept");
        return;
    }
    QDateTime readAt;
    {
        std::lock_guard lock(d->writeMutex);
        readAt = d->readAt;
    }
    // A presets.bin moved aside because it could not be read may name any picture that was
    // there when it was moved: those are kept for as long as such a file is there.
    QDateTime keptAsideAt;
    const QFileInfo archive(presetArchivePath());
    const QFileInfoList aside = QDir(archive.absolutePath())
                                    .entryInfoList({archive.fileName() + QStringLiteral(".unreadable-*")},
                                                   QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : aside)
        keptAsideAt = std::max(keptAsideAt, file.metadataChangeTime().toUTC()); // the move sets it
    for (const QString &path : std::as_const(expiring)) {
        if (named.contains(path))
            continue;
        if (keptAsideAt.isValid() && QFileInfo(path).lastModified().toUTC() <= keptAsideAt)
            continue;
        const QDateTime modified = QFileInfo(path).lastModified().toUTC();
        if (modified.isValid() && readAt.isValid() && modified > readAt)
            continue;
        QFile::remove(path);
    }
}

void VQPresetManager::setAssetKeeper(std::function<QStringList()> keeper) { d->keeper = std::move(keeper); }

void VQPresetManager::cleanupOrphanedPresetAssets(int delayMs)
{
    std::weak_ptr<Impl> weak = d;
    VQPresetManager *self = this;
    VQDispatch::afterMain(delayMs, [weak, self] {
        // The store may be gone by now; its Impl going with it tells.
        if (weak.lock())
            self->sweepOrphanedPresetAssets();
    });
}

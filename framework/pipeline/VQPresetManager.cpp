#include "pipeline/VQPresetManager.h"

#include "files/VQAtomicFile.h"
#include "files/VQContainer.h"
#include "runtime/VQDispatch.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "runtime/VQSerialQueue.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mutex>

struct VQPresetManager::Impl {
    mutable std::mutex mutex; // guards presets
    QList<VQPresetPtr> presets;
    bool loadFailed = false;
    // Saves run one at a time, in the order they were asked for.
    VQSerialQueue writer;
    std::mutex writeMutex; // guards keepUnreadableAside and lastWriteSucceeded
    bool keepUnreadableAside = false;
    bool lastWriteSucceeded = true;
    // When this store read presets.bin. Pictures written later belong to presets this store
    // has not seen (another process's), and the sweep leaves them alone.
    QDateTime readAt;
    std::function<QStringList()> keeper; // main thread: set once, read by the sweep

    ~Impl() { writer.waitForDone(); }
};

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
    return d->loadFailed;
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
        QFile file(path);
        QString error;
        QVariant root;
        if (file.open(QIODevice::ReadOnly))
            root = VQKeyedUnarchiver::unarchivedObject(file.readAll(), archiveClassNames(), &error);
        else
            error = file.errorString();
        if (root.typeId() == QMetaType::QVariantList) {
            for (const QVariant &element : root.toList())
                if (auto preset = std::dynamic_pointer_cast<VQPreset>(element.value<VQCodingPtr>()))
                    presets.append(preset);
        } else {
            qWarning("VQPresetManager: %s could not be read as a list of presets%s%s", qPrintable(path),
                     error.isEmpty() ? "" : ": ", qPrintable(error));
            d->loadFailed = true;
            std::lock_guard lock(d->writeMutex);
            d->keepUnreadableAside = true;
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

void VQPresetManager::savePresets()
{
    const QString path = presetArchivePath();
    if (path.isEmpty())
        return;
    QVariantList list;
    for (const VQPresetPtr &preset : allPresets())
        list.append(QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
    // The snapshot is taken here, on the calling thread; only the write is deferred.
    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(list);
    std::weak_ptr<Impl> weak = d;
    d->writer.async([weak, path, data] {
        auto impl = weak.lock();
        if (!impl)
            return;
        std::lock_guard lock(impl->writeMutex);
        if (impl->keepUnreadableAside && QFileInfo::exists(path)) {
            const QString aside = path + QStringLiteral(".unreadable-")
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            if (QFile::rename(path, aside))
                qWarning("VQPresetManager: the unreadable presets file was kept as %s", qPrintable(aside));
            else
                qWarning("VQPresetManager: could not keep the unreadable presets file aside as %s",
                         qPrintable(aside));
        }
        impl->keepUnreadableAside = false;
        QString error;
        impl->lastWriteSucceeded = VQAtomicFile::write(path, data, VQAtomicFile::Replace, &error);
        if (!impl->lastWriteSucceeded)
            qWarning("VQPresetManager: %s", qPrintable(error));
    });
}

bool VQPresetManager::waitForPendingSaves()
{
    d->writer.waitForDone();
    std::lock_guard lock(d->writeMutex);
    return d->lastWriteSucceeded;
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
bool picturesNamedOnDisk(const QString &archivePath, const QString &images, const QStringList &classNames,
                         QSet<QString> *paths)
{
    if (archivePath.isEmpty() || !QFileInfo::exists(archivePath))
        return true;
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString error;
    const QVariant root = VQKeyedUnarchiver::unarchivedObject(file.readAll(), classNames, &error);
    if (root.typeId() != QMetaType::QVariantList)
        return false;
    for (const QVariant &element : root.toList())
        if (auto preset = std::dynamic_pointer_cast<VQPreset>(element.value<VQCodingPtr>()))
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
    if (!picturesNamedOnDisk(presetArchivePath(), images, archiveClassNames(), &named)) {
        qWarning("VQPresetManager: presets.bin cannot be read now; no picture is swept");
        return;
    }
    for (const QString &path : std::as_const(expiring)) {
        if (named.contains(path))
            continue;
        const QDateTime modified = QFileInfo(path).lastModified().toUTC();
        if (modified.isValid() && d->readAt.isValid() && modified > d->readAt)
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

/*
 * Keeps the list of pictures as shared model objects behind m_mutex. addURLs turns file URLs into
 * paths and gathers image files from each one, walking folders recursively and sniffing each
 * file's first 64 bytes. It drops unreadable files and files whose bookmark is already listed,
 * then posts kVQModelChanged once. The other methods read or remove entries under the same mutex
 * and ignore out-of-range indexes.
 */
#include "pipeline/VQModel.h"

#include "imageio/VQImageSource.h"
#include "runtime/VQNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

bool isReadableImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 bytes decide the type; the extension plays no part.
    const QString type = VQImageSource::typeIdentifierForData(file.read(64));
    return !type.isEmpty() && VQImageSource::readableTypeIdentifiers().contains(type);
}

void walk(const QString &folder, QStringList &found, int depth)
{
    // Deep enough for any real folder tree, and a stop for link loops.
    if (depth > 64)
        return;
    // Files sort by name ahead of folders, so a folder's own images come before those of its
    // subfolders.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                             QDir::Name | QDir::DirsLast);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            walk(entry.filePath(), found, depth + 1);
        else if (isReadableImage(entry.filePath()))
            found << entry.filePath();
    }
}

// Why a file whose bytes announce an image cannot be shown: its size cannot be read.
QString unreadableImageReason(const QString &path)
{
    const auto source = VQImageSource::createWithURL(path);
    if (!source || source->pixelSize().isEmpty())
        return QStringLiteral("not an image Quillon can read");
    return QString();
}

} // namespace

QStringList VQModel::imageFilesAtPath(const QString &path)
{
    QStringList found;
    const QFileInfo info(path);
    if (info.isDir())
        walk(info.absoluteFilePath(), found, 0);
    else if (info.exists() && isReadableImage(info.absoluteFilePath()))
        found << info.absoluteFilePath();
    return found;
}

int VQModel::addURL(const QString &path, const QUuid &presetID, QList<Rejection> *rejected)
{
    int added = 0;
    const QFileInfo info(path);
    const QStringList files = imageFilesAtPath(path);
    // Only a missing or unreadable single path is reported; a folder with no images adds nothing
    // and reports nothing.
    if (rejected && files.isEmpty() && !info.isDir()) {
        rejected->append({info.absoluteFilePath(), info.exists() || info.isSymLink()
                                                       ? QStringLiteral("not an image Quillon can read")
                                                       : QStringLiteral("no such file or folder")});
        return 0;
    }
    for (const QString &file : files) {
        if (rejected) {
            // The header says image; its size must be readable too, or it would show blank.
            const QString why = unreadableImageReason(file);
            if (!why.isEmpty()) {
                rejected->append({file, why});
                continue;
            }
        }
        // The entry is made before locking, while the duplicate check and the append share one
        // lock, so two concurrent adds cannot both pass the check.
        auto entry = VQModelObject::modelObjectWithURL(file);
        std::lock_guard lock(m_mutex);
        const QByteArray bookmark = entry->bookmark();
        // An empty bookmark never counts as a duplicate.
        const bool duplicate = !bookmark.isEmpty() && std::any_of(m_objects.cbegin(), m_objects.cend(), [&](const auto &o) {
            return o->bookmark() == bookmark;
        });
        if (duplicate) {
            // Duplicates found inside a folder are skipped without a report.
            if (rejected && !info.isDir())
                rejected->append({file, QStringLiteral("the same file as another in the list")});
            continue;
        }
        entry->setPresetID(presetID);
        m_objects.append(entry);
        ++added;
    }
    return added;
}

int VQModel::addURLs(const QStringList &paths, const QUuid &presetID, QList<Rejection> *rejected)
{
    int added = 0;
    for (const QString &path : paths) {
        // Accept file URLs as well as plain paths.
        const QString local = path.startsWith(QLatin1String("file:")) ? QUrl(path).toLocalFile() : path;
        added += addURL(local, presetID, rejected);
    }
    // Posted once per call, even when nothing was added.
    VQNotificationCenter::defaultCenter().postNotification(kVQModelChanged);
    return added;
}

void VQModel::removeObjectAtIndex(qsizetype index)
{
    std::lock_guard lock(m_mutex);
    if (index >= 0 && index < m_objects.size())
        m_objects.removeAt(index);
}

void VQModel::removeObjectsAtIndexes(const QList<qsizetype> &indexes)
{
    QList<qsizetype> sorted = indexes;
    // Descending order keeps the indexes still to come valid after each removal, and unique then
    // drops repeats: {1, 3, 3} removes index 3, then 1.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::lock_guard lock(m_mutex);
    for (qsizetype index : sorted)
        if (index >= 0 && index < m_objects.size())
            m_objects.removeAt(index);
}

void VQModel::removeAllObjects()
{
    std::lock_guard lock(m_mutex);
    m_objects.clear();
}

VQModelObjectPtr VQModel::objectAtIndex(qsizetype index) const
{
    std::lock_guard lock(m_mutex);
    // Out-of-range indexes answer null, which URLAtIndex turns into an empty string.
    return index >= 0 && index < m_objects.size() ? m_objects.at(index) : nullptr;
}

QString VQModel::URLAtIndex(qsizetype index) const
{
    const VQModelObjectPtr entry = objectAtIndex(index);
    return entry ? entry->url() : QString();
}

qsizetype VQModel::count() const
{
    std::lock_guard lock(m_mutex);
    return m_objects.size();
}

QList<VQModelObjectPtr> VQModel::allObjects() const
{
    std::lock_guard lock(m_mutex);
    return m_objects;
}

bool VQModel::containsBookmark(const QByteArray &bookmark) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_objects.cbegin(), m_objects.cend(), [&](const auto &o) { return o->bookmark() == bookmark; });
}

void VQModel::updateObjectsToPresetID(const QUuid &presetID)
{
    // allObjects copies the list under the lock, so setPresetID runs on each entry without holding
    // m_mutex.
    for (const VQModelObjectPtr &entry : allObjects())
        entry->setPresetID(presetID);
}

/*
 * Renders drag-out files only when first asked for. The first request for the URI list or the PNG
 * calls Impl::render(). It runs one batch save per item into a fresh private temporary folder and
 * records the written URLs and the reasons for any failures; later requests reuse those results.
 * The PNG is read back from the first written file and cached in Impl. The static helpers classify
 * drags and drops by their source, the own-drag format and the temporary root, and never ask for
 * data, so refusing an own drag cannot start a render.
 */
#include "editor/VQFileDragMimeData.h"

#include "imageio/VQImageSource.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQSaveManager.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kURIList = QStringLiteral("text/uri-list");
const QString kPNG = QStringLiteral("image/png");
const QString kFolderPrefix = QStringLiteral("drag-");
const QString kOwnDrag = QStringLiteral("application/x-vnd.talvenor.quillon-drag");

// A folder of our own, private to this user: made 0700, refused when it is a link or
// belongs to someone else.
bool ensurePrivateFolder(const QString &path)
{
    // mkdir with 0700 either succeeds or fails with EEXIST when the folder already exists; any
    // other error ends the check. The folder is then read with lstat rather than stat, so a
    // symbolic link at the path is seen as a link and fails S_ISDIR.
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // All group and other permission bits must be clear, so a folder made earlier with a wider
    // mode is refused rather than changed.
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0;
}

} // namespace

// Render state sits behind the const interface so that const accessors such as retrieveData() can
// fill it in.
struct VQFileDragMimeData::Impl {
    QList<Item> items;
    // Once set, rendering is never retried, even after a failure; urls and failures keep whatever
    // the first attempt recorded.
    bool rendered = false;
    QList<QUrl> urls;
    QStringList failures;
    QByteArray png; // the first file's picture, made when first asked for
    bool pngMade = false;

    void render();
};

void VQFileDragMimeData::Impl::render()
{
    if (rendered)
        return;
    // The flag is set before anything can fail, so an early return below still makes every later
    // call return at once.
    rendered = true;
    const QString root = temporaryRoot();
    if (!ensurePrivateFolder(root)) {
        failures << QStringLiteral("the temporary folder %1 cannot be used").arg(root);
        return;
    }
    // QTemporaryDir replaces the trailing XXXXXX with random characters, so each drag gets its own
    // drag- folder under the root, which is the prefix removeStaleTemporaryFolders() matches.
    QTemporaryDir folder(root + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        failures << QStringLiteral("no temporary folder could be made: %1").arg(folder.errorString());
        return;
    }
    // The files outlive the drag: a file manager copies them after the drop has ended.
    folder.setAutoRemove(false);
    for (const Item &item : items) {
        auto model = std::make_shared<VQModel>();
        // Each item gets its own one-image model. A result other than exactly one added image
        // fails that item alone, and the loop moves on to the next. An item without a preset
        // passes a null UUID.
        if (model->addURL(item.path, item.preset ? item.preset->uuid() : QUuid()) != 1) {
            failures << QStringLiteral("%1: not an image Quillon can read").arg(item.path);
            continue;
        }
        auto manager = VQSaveManager::saveManagerWithURL(folder.path());
        manager->setModel(model);
        manager->setPreset(item.preset);
        // Never the source's own name: a drop into the photo's folder must not invite
        // replacing the original with the stamped copy.
        const QFileInfo source(item.path);
        // Example: /p/photo.jpg becomes photo_Watermarked.jpg, and a file named README with no
        // suffix becomes README_Watermarked.
        const QString name = source.suffix().isEmpty()
            ? source.fileName() + QStringLiteral("_Watermarked")
            : source.completeBaseName() + QStringLiteral("_Watermarked.") + source.suffix();
        // Index 0 is the only image in this model, and its destination name is given under the
        // ChooseFreeName rule.
        manager->setDestinationNames({{0, name}}, VQSaveManager::ChooseFreeName);
        manager->saveImageAtIndexes({0});
        // Blocks the main thread until the workers finish, so the URL list is complete when
        // render() returns.
        manager->waitForDone();
        for (const VQSaveOutcome &outcome : manager->outcomes()) {
            if (outcome.written())
                urls << QUrl::fromLocalFile(outcome.destination);
            else
                failures << QStringLiteral("%1: %2").arg(item.path, outcome.reason);
        }
    }
}

VQFileDragMimeData::VQFileDragMimeData(const QList<Item> &items) : d(std::make_unique<Impl>())
{
    d->items = items;
}

VQFileDragMimeData::~VQFileDragMimeData() = default;

// The own-drag format is always listed, so another process can recognise the drag from formats()
// alone.
QStringList VQFileDragMimeData::formats() const { return {kURIList, kPNG, kOwnDrag}; }

bool VQFileDragMimeData::hasFormat(const QString &mimeType) const { return formats().contains(mimeType); }

// Although const, the first call may perform the whole render.
QList<QUrl> VQFileDragMimeData::renderedFileURLs() const
{
    d->render();
    return d->urls;
}

QStringList VQFileDragMimeData::failures() const { return d->failures; }

QString VQFileDragMimeData::temporaryRoot()
{
    return QDir::tempPath() + QStringLiteral("/quillon-drags-") + QString::number(::getuid());
}

void VQFileDragMimeData::removeStaleTemporaryFolders()
{
    const QString root = temporaryRoot();
    if (!ensurePrivateFolder(root))
        return;
    // A folder is stale when its last modification is more than a day old, compared in UTC.
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    // NoSymLinks keeps links out, so removeRecursively() only runs on real folders whose names
    // start with the drag- prefix.
    const QFileInfoList folders = QDir(root).entryInfoList({kFolderPrefix + QLatin1Char('*')},
                                                           QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &info : folders)
        if (info.lastModified().toUTC() < dayAgo)
            QDir(info.absoluteFilePath()).removeRecursively();
}

QString VQFileDragMimeData::ownDragFormat() { return kOwnDrag; }

bool VQFileDragMimeData::isOwnDrag(const QMimeData *data, const QObject *source)
{
    // Qt supplies a drag source only when the drag started in this process, so any non-null source
    // counts as own.
    if (source)
        return true;
    if (!data)
        return false;
    // Only formats() is consulted, never data(), so an own drag from another process is recognised
    // without making it render.
    return qobject_cast<const VQFileDragMimeData *>(data) != nullptr || data->formats().contains(kOwnDrag);
}

bool VQFileDragMimeData::acceptsDrop(const QMimeData *data, const QObject *source, Qt::DropActions actions)
{
    // Only a copy is accepted: a drag that offers only a move or a link is refused, as is one
    // without URLs.
    return data && !isOwnDrag(data, source) && (actions & Qt::CopyAction) && data->hasUrls();
}

bool VQFileDragMimeData::isOwnTemporaryFile(const QString &path)
{
    // The trailing slashes make the prefix test match whole path components, so
    // /tmp/quillon-drags-501x does not count as inside /tmp/quillon-drags-501. The root itself
    // does match.
    const QString root = QDir::cleanPath(temporaryRoot()) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath()) + QLatin1Char('/');
    if (clean.startsWith(root))
        return true;
    // A link into the folder is the same file.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(temporaryRoot()).canonicalFilePath();
    return !canonical.isEmpty() && !canonicalRoot.isEmpty()
        && (canonical + QLatin1Char('/')).startsWith(canonicalRoot + QLatin1Char('/'));
}

QList<QUrl> VQFileDragMimeData::externalFileURLs(const QMimeData *data)
{
    QList<QUrl> urls;
    // An own drag yields an empty list before urls() is ever asked for.
    if (!data || isOwnDrag(data, nullptr))
        return urls;
    // Non-local URLs are dropped, along with the copies found under the temporary root.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !isOwnTemporaryFile(url.toLocalFile()))
            urls << url;
    return urls;
}

QVariant VQFileDragMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == kOwnDrag)
        return QByteArray::number(qint64(::getpid()));
    if (mimeType == kURIList) {
        const QList<QUrl> urls = renderedFileURLs();
        // Byte and string requests get the URI list as encoded lines, each ending in CRLF; any
        // other type gets a list of QUrl values.
        if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString) {
            QByteArray list;
            for (const QUrl &url : urls)
                list += url.toEncoded() + "\r\n";
            return type.id() == QMetaType::QString ? QVariant(QString::fromUtf8(list)) : QVariant(list);
        }
        QVariantList values;
        for (const QUrl &url : urls)
            values << url;
        return values;
    }
    if (mimeType == kPNG) {
        if (!d->pngMade) {
            // The flag is set first, so a failed render or a failed encode leaves png empty for
            // good.
            d->pngMade = true;
            const QList<QUrl> urls = renderedFileURLs();
            // The first written file is read back and re-encoded as PNG. When nothing was written,
            // or the file cannot be read, png stays empty.
            const auto written = urls.isEmpty() ? nullptr : VQImageSource::createWithURL(urls.first().toLocalFile());
            const QImage picture = written ? written->createImage() : QImage();
            QBuffer buffer(&d->png);
            if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
                d->png.clear();
        }
        if (type.id() == QMetaType::QImage) {
            QImage picture;
            // A QImage request decodes the cached bytes again, so an empty cache gives a null
            // image.
            picture.loadFromData(d->png, "PNG");
            return picture;
        }
        return d->png;
    }
    return QMimeData::retrieveData(mimeType, type);
}

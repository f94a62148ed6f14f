/*
 * Serves the strip's rows from a list of paths copied out of the weakly held model at each reload.
 * Two things are cached per path: a VQImage item made on demand, and a thumbnail decoded on a
 * private pool. Asking data() for a decoration returns the cached pixmap or starts a decode, and
 * m_pending keeps any path from being queued twice. The result comes back on the datasource's
 * thread through a continuation and lands in the cache. Every row showing that path is then
 * signalled. Both caches are keyed by path and survive reloads.
 */
#include "VQImageBrowserDatasource.h"

#include "imageio/VQImageSource.h"
#include "pipeline/VQModel.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QtConcurrent>

VQImageBrowserDatasource::VQImageBrowserDatasource(QObject *parent) : QAbstractListModel(parent)
{
    // One thread fewer than the ideal count, kept between 1 and 3: 8 cores give 3, 2 give 1.
    m_pool.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 3));
}

VQImageBrowserDatasource::~VQImageBrowserDatasource()
{
    // Queued decodes are dropped and running ones awaited before the members are destroyed.
    m_pool.clear();
    m_pool.waitForDone();
}

void VQImageBrowserDatasource::setModel(const std::shared_ptr<VQModel> &model)
{
    m_model = model;
    reloadData();
}

void VQImageBrowserDatasource::reloadData()
{
    // A full reset, because the list is copied anew; a model that is gone leaves zero rows.
    beginResetModel();
    const auto model = m_model.lock();
    m_paths.clear();
    if (model)
        for (qsizetype i = 0, n = model->count(); i < n; ++i)
            m_paths << model->URLAtIndex(i);
    m_count = int(m_paths.size());
    endResetModel();
}

// A flat list: only the invalid root has children.
int VQImageBrowserDatasource::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }

Qt::ItemFlags VQImageBrowserDatasource::flags(const QModelIndex &index) const
{
    // The invalid index stands for the area outside any cell, where files may be dropped.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QVariant VQImageBrowserDatasource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const QString &path = m_paths.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(path).fileName();
    case Qt::ToolTipRole:
        return path;
    case Qt::SizeHintRole:
        // Every cell has the thumbnail's room, decoded yet or not.
        return QSize(kThumbnailSize + 16, kThumbnailSize + 24);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignTop);
    case PathRole:
        return path;
    case Qt::DecorationRole: {
        // Asking for the decoration is what starts decoding, so rows the view paints are decoded
        // first; until then the cell has no icon.
        const QPixmap pixmap = thumbnailForPath(path);
        return pixmap.isNull() ? QVariant() : QVariant(pixmap);
    }
    default:
        return {};
    }
}

std::shared_ptr<VQImage> VQImageBrowserDatasource::itemAtIndex(int index)
{
    const auto model = m_model.lock();
    if (!model || index < 0 || index >= model->count())
        return nullptr;
    return objectForKey(model->URLAtIndex(index));
}

std::shared_ptr<VQImage> VQImageBrowserDatasource::objectForKey(const QString &key)
{
    // Failures are not cached, so a key whose item cannot be made is tried again on every call.
    if (!m_items.contains(key) && !cacheObjectForKey(key))
        return nullptr;
    return m_items.value(key);
}

bool VQImageBrowserDatasource::cacheObjectForKey(const QString &key)
{
    auto image = VQImage::imageWithURL(key);
    if (!image)
        return false;
    m_items.insert(key, image);
    return true;
}

void VQImageBrowserDatasource::removeObjectForKey(const QString &key)
{
    m_items.remove(key);
    m_thumbnails.remove(key);
}

void VQImageBrowserDatasource::flushCache()
{
    // Queued, so the clearing happens on a later turn of the event loop. m_pending is kept, so
    // decodes still running afterwards deliver into the emptied cache.
    QMetaObject::invokeMethod(this, [this] {
        m_items.clear();
        m_thumbnails.clear();
    }, Qt::QueuedConnection);
}

QPixmap VQImageBrowserDatasource::thumbnailForPath(const QString &path) const
{
    const auto found = m_thumbnails.constFind(path);
    if (found != m_thumbnails.constEnd())
        return *found;
    requestThumbnail(path);
    return {};
}

void VQImageBrowserDatasource::requestThumbnail(const QString &path) const
{
    // Empty paths and paths already in flight are skipped; a path stays in m_pending from request
    // until delivery.
    if (path.isEmpty() || m_pending.contains(path))
        return;
    m_pending.insert(path);
    // Decoded at the screen's pixel ratio so the cell stays sharp: at ratio 2 the longer side is
    // 96 × 2 = 192 pixels.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int pixels = int(kThumbnailSize * ratio);
    auto *self = const_cast<VQImageBrowserDatasource *>(this);
    // The const_cast lets data(), a const call, start work whose continuation writes the caches.
    // With self as context, the continuation runs on self's thread and is dropped if self is
    // destroyed first.
    QtConcurrent::run(&m_pool, [path, pixels, ratio] {
        QImage image;
        if (auto source = VQImageSource::createWithURL(path))
            image = source->createThumbnail(pixels);
        image.setDevicePixelRatio(ratio);
        return image;
    }).then(self, [self, path](const QImage &image) { self->deliverThumbnail(path, image); });
}

void VQImageBrowserDatasource::deliverThumbnail(const QString &path, const QImage &image)
{
    // A null image is stored as a null pixmap. The path is then found in the cache and is never
    // requested again.
    m_pending.remove(path);
    // A file that cannot be decoded keeps an empty cell rather than asking again and again.
    m_thumbnails.insert(path, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // One path may appear in several rows, so each matching row is signalled.
    for (int row = 0; row < m_count; ++row) {
        if (m_paths.at(row) == path) {
            const QModelIndex at = index(row);
            emit dataChanged(at, at, {Qt::DecorationRole});
        }
    }
    emit thumbnailReady(path);
}

void VQImageBrowserDatasource::waitForThumbnails()
{
    // Waiting for the pool alone is not enough: the queued continuations deliver only when events
    // are processed.
    m_pool.waitForDone();
    QCoreApplication::processEvents();
}

#pragma once

// The thumbnail strip's data: one row per image of the image list, with its file name and
// a thumbnail. Thumbnails are decoded in the background at cell size, a few at a time,
// only when the strip asks for a row (so visible rows come first), and kept per file.
// One VQImage item per file is cached as well, under the file's path; the main controller
// drops entries of images it removes.
//
// The rows are a snapshot of the files taken at reloadData(): the list may grow on another thread,
// and the strip shows the new images once it is told to reload (on the main thread).
//
// Threads: main thread only, except the decoding, which runs on a pool of its own and
// hands its result back to the main thread.

#include "pipeline/VQImage.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

#include <memory>

class VQModel;

class VQImageBrowserDatasource : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kThumbnailSize = 96; // longer side, device-independent pixels
    enum Roles { PathRole = Qt::UserRole + 1 };

    explicit VQImageBrowserDatasource(QObject *parent = nullptr);
    ~VQImageBrowserDatasource() override;

    void setModel(const std::shared_ptr<VQModel> &model);
    std::shared_ptr<VQModel> model() const { return m_model.lock(); }

    // Re-reads the image list's count.
    void reloadData();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // The item for a row, made and cached on first use; null when it cannot be made.
    std::shared_ptr<VQImage> itemAtIndex(int index);
    std::shared_ptr<VQImage> objectForKey(const QString &key);
    bool cacheObjectForKey(const QString &key);
    void removeObjectForKey(const QString &key);
    void flushCache();
    bool hasCachedObject(const QString &key) const { return m_items.contains(key); }

    // The thumbnail for a file if it is decoded, else a null pixmap (and a request).
    QPixmap thumbnailForPath(const QString &path) const;
    // Blocks until no decode is running (tests).
    void waitForThumbnails();

signals:
    void thumbnailReady(const QString &path);

private:
    void requestThumbnail(const QString &path) const;
    void deliverThumbnail(const QString &path, const QImage &image);

    std::weak_ptr<VQModel> m_model;
    int m_count = 0;
    QStringList m_paths; // the list's files at the last reload
    QHash<QString, std::shared_ptr<VQImage>> m_items;
    mutable QHash<QString, QPixmap> m_thumbnails;
    mutable QSet<QString> m_pending;
    mutable QThreadPool m_pool;
};

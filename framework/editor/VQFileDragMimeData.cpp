#include "VQFileDragMimeData.h"

#include <QDir>

struct VQFileDragMimeData::Impl {
    QList<Item> items;
};

VQFileDragMimeData::VQFileDragMimeData(const QList<Item> &items) : d(std::make_unique<Impl>()) { d->items = items; }
VQFileDragMimeData::~VQFileDragMimeData() = default;
QStringList VQFileDragMimeData::formats() const { return {QStringLiteral("text/uri-list")}; }
bool VQFileDragMimeData::hasFormat(const QString &mimeType) const { return formats().contains(mimeType); }
QList<QUrl> VQFileDragMimeData::renderedFileURLs() const { return {}; }
QStringList VQFileDragMimeData::failures() const { return {}; }
QString VQFileDragMimeData::temporaryRoot() { return QDir::tempPath(); }
void VQFileDragMimeData::removeStaleTemporaryFolders() {}
QVariant VQFileDragMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    return QMimeData::retrieveData(mimeType, type);
}

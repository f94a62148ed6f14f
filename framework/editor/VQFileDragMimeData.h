#pragma once

// What a drag out of the canvas or the thumbnail strip carries: the finished files,
// rendered only when a drop target first asks for them. Each item (a source file and the
// preset to stamp it with) is written by a batch save into a private temporary folder,
// under the source's own name, in its format and with the metadata rules of a batch. The
// files are offered as "text/uri-list", and the first one's picture as "image/png".
//
// Temporary folders live under temporaryRoot(); folders older than a day are removed by
// removeStaleTemporaryFolders() (called at start-up).
//
// Threads: main thread only (the toolkit asks for the data there); the render itself
// runs on the save manager's workers while the main thread waits for it.

#include "base/VQExport.h"
#include "model/VQPreset.h"

#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>

class QUILLCORE_EXPORT VQFileDragMimeData : public QMimeData
{
    Q_OBJECT

public:
    struct Item {
        QString path;
        VQPresetPtr preset;
    };

    explicit VQFileDragMimeData(const QList<Item> &items);
    ~VQFileDragMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    // Writes the files now if they are not written yet; the URLs of those written.
    QList<QUrl> renderedFileURLs() const;
    // Why items were not written (empty when all were).
    QStringList failures() const;

    static QString temporaryRoot();
    static void removeStaleTemporaryFolders();

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

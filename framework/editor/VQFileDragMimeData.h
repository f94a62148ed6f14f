#pragma once

// What a drag out of the canvas or the thumbnail strip carries: the finished files,
// rendered only when a drop target first asks for them. Each item (a source file and the
// preset to stamp it with) is written by a batch save into a private temporary folder,
// as NAME_Watermarked.EXT (never the source's own name, so that a drop into the source's
// folder cannot replace the original), in its format and with the metadata rules of a batch. The
// files are offered as "text/uri-list", and the first one's picture as "image/png".
//
// Temporary folders live under temporaryRoot(); folders older than a day are removed by
// removeStaleTemporaryFolders() (called at start-up).
//
// The application's drop targets take files from other programs only. A drag this
// application made (from this window, or from another of its processes) is refused without
// asking for its data, which would render it: isOwnDrag() says so from the drag's source
// and formats alone. Files found under temporaryRoot() are copies this application wrote
// and are left out of a drop too (externalFileURLs()).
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

    // The format every drag of this application carries, whatever process reads it.
    static QString ownDragFormat();
    // Whether a drag comes from this application: it has a source in this process, or it
    // is one of ours, or it carries ownDragFormat(). Never asks for the data.
    static bool isOwnDrag(const QMimeData *data, const QObject *source);
    // Whether a drop target takes this drag: files from another program, copied.
    static bool acceptsDrop(const QMimeData *data, const QObject *source, Qt::DropActions actions);
    // The local files of a drop, less the copies this application wrote itself.
    static QList<QUrl> externalFileURLs(const QMimeData *data);
    static bool isOwnTemporaryFile(const QString &path);

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/*
 * Brings image files into the shared model by three routes: the open dialogs, drops on a watched
 * content widget, and paths handed in directly. addImages passes the paths to a pool thread, where
 * the model reads them and collects rejections, then posts the outcome to the application object
 * so the signals are emitted on the main thread: filesLeftOut only when something was rejected,
 * then imagesAdded. Drops arrive through eventFilter on the widget given to watchDrops, which
 * accepts file drags as copies unless a sheet covers that widget, and turns accepted drops into
 * urlsDropped. unwatchDrops must run before that widget is destroyed.
 */
#include "VQImageImporter.h"

#include "VQDesktop.h"
#include "VQSheet.h"
#include "editor/VQFileDragMimeData.h"
#include "imageio/VQImageSource.h"
#include "pipeline/VQModel.h"

#include <QApplication>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QThreadPool>
#include <QWidget>

VQImageImporter::VQImageImporter(std::shared_ptr<VQModel> model, QObject *parent)
    : QObject(parent)
    , m_model(std::move(model))
{
}

void VQImageImporter::addImages(const QStringList &paths, const QUuid &presetID)
{
    // The lambda holds its own copy of the shared model pointer, so the model stays alive on the
    // pool thread even if the importer is deleted while it works.
    auto model = m_model;
    // A guarded pointer lets the posted reply tell whether the importer was destroyed during the
    // add; if it was, the reply emits nothing.
    QPointer<VQImageImporter> self(this);
    QThreadPool::globalInstance()->start([model, paths, presetID, self] {
        QList<VQModel::Rejection> rejected;
        model->addURLs(paths, presetID, &rejected);
        // Posted to the application object with a queued call, so both signals are emitted on the
        // main thread rather than on the pool thread.
        QMetaObject::invokeMethod(qApp, [self, rejected] {
            if (!self)
                return;
            if (!rejected.isEmpty())
                emit self->filesLeftOut(rejected);
            // Emitted after filesLeftOut and always, even when every file was rejected and nothing
            // was added.
            emit self->imagesAdded();
        }, Qt::QueuedConnection);
    });
}

QStringList VQImageImporter::localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    // Addresses that are not local files, such as web links, are dropped silently, so the result
    // can be empty.
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

QStringList VQImageImporter::openNameFilters()
{
    // Only types that the image reader reports as readable are offered; an identifier missing from
    // this table adds no pattern, because value() returns an empty list for it.
    static const QHash<QString, QStringList> patterns = {
        {QStringLiteral("public.jpeg"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe")}},
        {QStringLiteral("public.png"), {QStringLiteral("*.png")}},
        {QStringLiteral("public.tiff"), {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
        {QStringLiteral("org.webmproject.webp"), {QStringLiteral("*.webp")}},
        {QStringLiteral("com.compuserve.gif"), {QStringLiteral("*.gif")}},
        {QStringLiteral("com.microsoft.bmp"), {QStringLiteral("*.bmp")}},
        {QStringLiteral("public.svg-image"), {QStringLiteral("*.svg")}},
        {QStringLiteral("public.heic"), {QStringLiteral("*.heic")}},
        {QStringLiteral("public.heif"), {QStringLiteral("*.heif"), QStringLiteral("*.hif")}},
        {QStringLiteral("public.avif"), {QStringLiteral("*.avif")}},
    };
    QStringList all;
    for (const QString &type : VQImageSource::readableTypeIdentifiers())
        all << patterns.value(type);
    // Each pattern gains its upper-case form; for example "*.jpg" becomes "*.jpg *.JPG".
    for (QString &pattern : all) {
        // Upper-case names from cameras count too.
        pattern += QLatin1Char(' ') + pattern.toUpper();
    }
    // Two filters in this order: the joined image patterns, then all files. With only PNG
    // readable, the first is "Images (*.png *.PNG)".
    return {tr("Images (%1)").arg(all.join(QLatin1Char(' '))), tr("All Files (*)")};
}

QStringList VQImageImporter::chooseFiles(QWidget *parent)
{
    return VQDesktop::current().chooseFiles(parent, tr("Open Images"), openNameFilters());
}

QString VQImageImporter::chooseFolder(QWidget *parent)
{
    return VQDesktop::current().chooseFolder(parent, tr("Open a Folder of Images"), QString());
}

void VQImageImporter::watchDrops(QWidget *contentView)
{
    // Drops must be enabled on the widget itself, or drag events never reach the filter.
    contentView->setAcceptDrops(true);
    contentView->installEventFilter(this);
    m_contentView = contentView;
}

void VQImageImporter::unwatchDrops()
{
    // The guarded pointer reads null once the widget is gone, so only a live widget is unhooked.
    if (m_contentView)
        m_contentView->removeEventFilter(this);
    m_contentView = nullptr;
}

bool VQImageImporter::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as a plain widget: the window may be in its destructor already.
    if (m_contentView && watched == m_contentView) {
        // Enter and move are handled alike: a drag is taken as a copy only when acceptsDrop passes
        // and no sheet covers the widget. Otherwise the event goes on to the default handling.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (VQFileDragMimeData::acceptsDrop(drag->mimeData(), drag->source(), drag->possibleActions())
                && !VQSheet::sheetOver(m_contentView)) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (VQFileDragMimeData::acceptsDrop(drop->mimeData(), drop->source(), drop->possibleActions())
                && !VQSheet::sheetOver(m_contentView)) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                const QList<QUrl> urls = VQFileDragMimeData::externalFileURLs(drop->mimeData());
                if (!urls.isEmpty())
                    emit urlsDropped(urls);
                // Consumed even when no local file address remained, so the widget does not handle
                // the drop a second time.
                return true;
            }
            // Refused here; the widgets below must not take it either.
            drop->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

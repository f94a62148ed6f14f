/*
 * Backs the title bar's Share button. The constructor builds the menu once and wires its four
 * entries to private handlers. share renders the editor's photo with its preset, writes it into a
 * fresh temporary folder and pops the menu up; the handlers then work on m_sharedImage and
 * m_sharedFile from that press. Save As only picks a folder and leaves the saving to whoever
 * listens to saveAsRequested. The static feedback helpers build a mailto URL whose subject carries
 * a UTC stamp, and show the address in a message box when nothing opens that URL.
 */
#include "VQShareController.h"

#include "VQDesktop.h"
#include "VQUserDefaults.h"
#include "editor/VQEditorView.h"
#include "editor/VQFileDragMimeData.h"
#include "pipeline/VQSaveManager.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolButton>

VQShareController::VQShareController(VQEditorView *editorView, QToolButton *shareButton, QWidget *window,
                                     QObject *parent)
    : QObject(parent)
    , m_editorView(editorView)
    , m_shareButton(shareButton)
    , m_window(window)
{
    // Parented to the button, so the menu is deleted along with the button.
    m_menu = new QMenu(m_shareButton);
    m_menu->setObjectName(QStringLiteral("shareMenu"));
    connect(m_menu->addAction(tr("Copy Image")), &QAction::triggered, this, &VQShareController::copySharedImage);
    connect(m_menu->addAction(tr("Send by E-mail\u2026")), &QAction::triggered, this, &VQShareController::emailSharedImage);
    connect(m_menu->addAction(tr("Open With Default Application")), &QAction::triggered, this,
            &VQShareController::openSharedImage);
    connect(m_menu->addAction(tr("Save As\u2026")), &QAction::triggered, this, &VQShareController::saveSharedImageAs);
}

void VQShareController::share()
{
    // Without an image or a preset nothing is rendered and the menu does not open.
    if (!m_editorView->hasImage() || !m_editorView->preset())
        return;
    const auto source = m_editorView->source();
    m_sharedImage = VQSaveManager::watermarkCGImageSource(source.get(), m_editorView->preset()->renderingCopy().get());
    // Cleared before the write, so a failed write never leaves the path of an earlier press
    // behind.
    m_sharedFile.clear();
    // A null render returns before the menu opens. By then the earlier picture has already been
    // replaced and the file cleared.
    if (m_sharedImage.isNull())
        return;
    // The rendered picture as a file, for the clipboard, mail and other applications.
    const QString root = VQFileDragMimeData::temporaryRoot();
    QDir().mkpath(root);
    QTemporaryDir folder(root + QStringLiteral("/share-XXXXXX"));
    // Auto-removal is off, so the folder and its file outlive this QTemporaryDir and stay
    // available to the clipboard, mail and other applications.
    folder.setAutoRemove(false);
    if (folder.isValid()) {
        const QFileInfo original(m_editorView->sourcePath());
        QString suffix = original.suffix().toLower();
        // The source's suffix is kept only when QImageWriter can write it. For example,
        // "photo.JPG" gives "jpg" if that format is supported, and "png" otherwise; an empty base
        // name becomes "image".
        if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
            suffix = QStringLiteral("png");
        const QString name = (original.completeBaseName().isEmpty() ? QStringLiteral("image") : original.completeBaseName())
            + QLatin1Char('.') + suffix;
        const QString path = QDir(folder.path()).filePath(name);
        QImageWriter writer(path);
        // A failed write leaves m_sharedFile empty while the menu still opens: Copy then passes
        // the picture with an empty path, and Open does nothing.
        if (writer.write(m_sharedImage))
            m_sharedFile = path;
        else
            qWarning() << "Share: could not write" << path << writer.errorString();
    }
    // The menu opens at the button's bottom-left corner, just below it.
    m_menu->popup(m_shareButton->mapToGlobal(QPoint(0, m_shareButton->height())));
}

void VQShareController::copySharedImage() { VQDesktop::current().copyImage(m_sharedImage, m_sharedFile); }

void VQShareController::emailSharedImage()
{
    const QString subject = QFileInfo(m_editorView->sourcePath()).fileName();
    VQDesktop::current().composeEmail(subject, m_sharedFile);
}

void VQShareController::openSharedImage()
{
    if (!m_sharedFile.isEmpty())
        VQDesktop::current().openUrl(QUrl::fromLocalFile(m_sharedFile));
}

void VQShareController::saveSharedImageAs()
{
    // Saved as a batch of one: the source's format and metadata rules, nothing overwritten.
    const QString folder = VQDesktop::current().chooseFolder(m_window, tr("Save the Image Into"),
                                                             VQUserDefaults::value(QString::fromLatin1(kVQLastSaveFolderKey)).toString());
    if (!folder.isEmpty())
        emit saveAsRequested(folder);
}

QString VQShareController::supportAddress() { return QStringLiteral("support@talvenor.com"); }

QString VQShareController::feedbackSubject(const QDateTime &date)
{
    // The date is converted to UTC and followed by a fixed "+0000", so the stamp is the same
    // whatever time zone the caller's date is in.
    return tr("Quillon 2 Feedback") + QLatin1Char(' ')
        + date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QUrl VQShareController::feedbackURL(const QDateTime &date)
{
    // The subject is percent-encoded, so its spaces and colons survive inside the mailto query.
    return QUrl(QStringLiteral("mailto:%1?subject=%2")
                    .arg(supportAddress(), QString::fromLatin1(QUrl::toPercentEncoding(feedbackSubject(date)))));
}

void VQShareController::sendFeedback(QWidget *parent)
{
    // When no handler opens the mailto URL, the address is shown instead, so the person can still
    // write.
    if (!VQDesktop::current().openUrl(feedbackURL(QDateTime::currentDateTimeUtc())))
        QMessageBox::information(parent, tr("Send Feedback"),
                                 tr("Please write to %1.").arg(supportAddress()));
}

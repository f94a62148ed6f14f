#include "VQDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {
VQDesktop *g_current = nullptr;
}

VQDesktop::~VQDesktop() = default;

VQDesktop &VQDesktop::current()
{
    static VQDesktop system;
    return g_current ? *g_current : system;
}

void VQDesktop::setCurrent(VQDesktop *desktop) { g_current = desktop; }

QStringList VQDesktop::chooseFiles(QWidget *parent, const QString &title, const QStringList &nameFilters)
{
    return QFileDialog::getOpenFileNames(parent, title, QString(), nameFilters.join(QStringLiteral(";;")));
}

QString VQDesktop::chooseFolder(QWidget *parent, const QString &title, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

bool VQDesktop::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool VQDesktop::composeEmail(const QString &subject, const QString &attachmentPath)
{
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!xdgEmail.isEmpty() && !attachmentPath.isEmpty()) {
        if (QProcess::startDetached(xdgEmail, {QStringLiteral("--subject"), subject, QStringLiteral("--attach"), attachmentPath}))
            return true;
    }
    QUrl mail(QStringLiteral("mailto:"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    mail.setQuery(query);
    return openUrl(mail);
}

void VQDesktop::copyImage(const QImage &image, const QString &filePath)
{
    auto *data = new QMimeData;
    data->setImageData(image);
    if (!filePath.isEmpty()) {
        const QUrl file = QUrl::fromLocalFile(filePath);
        data->setUrls({file});
        // What file managers paste as a copied file.
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + file.toEncoded());
    }
    QApplication::clipboard()->setMimeData(data);
}

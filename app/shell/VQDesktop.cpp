#include "VQDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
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
    // The filters are joined with ";;" into the single filter string the file dialog takes. The
    // empty directory leaves the dialog at its default.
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
    // xdg-email is tried only when a file is to be attached and the tool is on the path. If it is
    // absent or fails to start, the mailto: fallback carries the subject only, not the attachment.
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
    // Made with new and not deleted here, because the clipboard takes ownership of the mime data
    // it is given.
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

void VQDesktop::showInFolder(const QStringList &filePaths)
{
    if (filePaths.isEmpty())
        return;
    // The fallback folder is that of the first file alone.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(filePaths.first()).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openUrl(folder);
        return;
    }
    QStringList uris;
    for (const QString &path : filePaths)
        uris << QUrl::fromLocalFile(path).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes the file URIs and a startup id, left empty here.
    call << uris << QString();
    // No file manager answers: the folder is opened instead.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), qApp);
    // The call times out after 5000 ms. Any error, a timeout included, opens the folder instead.
    // The watcher is parented to the application and deletes itself. The lambda captures this, so
    // the desktop object must outlive the pending call.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [this, watcher, folder] {
        watcher->deleteLater();
        if (watcher->isError())
            openUrl(folder);
    });
}

void VQDesktop::notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // Notify's arguments in order: application name, replaces-id 0 (a new notification), icon
    // name, summary, body, no actions, no hints, and expiry -1 (the server's default).
    call << QStringLiteral("Quillon") << uint(0) << QStringLiteral("com.talvenor.Quillon") << summary << body
         << QStringList() << QVariantMap() << int(-1);
    // The reply is not awaited; without a notification service the call simply goes nowhere.
    bus.asyncCall(call);
}

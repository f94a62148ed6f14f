/*
 * Sets the application's identity and settings defaults, then uses the session bus to decide
 * whether this process is the running instance. claimInstance() registers one object that carries
 * both the scripting interface and org.freedesktop.Application, then tries to take the bus name;
 * when that fails, it forwards the files to the holder with Open or Activate. The bus requests are
 * wired to the main controller, which exists only after launch(), so each handler checks for it
 * first. start() chains parsing, claiming and launching, and the destructor gives back the name
 * and the object only when this process took them.
 */
#include "VQAppDelegate.h"

#include "VQActivationToken.h"
#include "VQApplicationService.h"
#include "editor/VQFileDragMimeData.h"
#include "VQEditingController.h"
#include "VQMainController.h"
#include "VQScriptingService.h"
#include "controls/VQStyleKit.h"
#include "VQUserDefaults.h"
#include "VQWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

VQAppDelegate::VQAppDelegate(QObject *parent) : QObject(parent)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Talvenor"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kVQBusService));
    VQUserDefaults::registerDefaultsFromResource();
    // The settings are written just before the event loop ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { VQUserDefaults::synchronize(); });
}

VQAppDelegate::~VQAppDelegate()
{
    if (m_ownsService) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(kVQBusPath));
        bus.unregisterService(QString::fromLatin1(kVQBusService));
    }
}

QStringList VQAppDelegate::pathsFromArguments(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        // Empty arguments and anything beginning with '-' are taken as options, not files.
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument);
        if (url.isLocalFile())
            paths << QDir::cleanPath(url.toLocalFile());
        else
            paths << QFileInfo(argument).absoluteFilePath();
    }
    return paths;
}

bool VQAppDelegate::sendOpenToRunningInstance(const QStringList &paths)
{
    QStringList uris;
    // The paths travel as fully encoded file: URIs.
    for (const QString &path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusInterface application(QString::fromLatin1(kVQBusService), QString::fromLatin1(kVQBusPath),
                               QStringLiteral("org.freedesktop.Application"), QDBusConnection::sessionBus());
    // An invalid interface means that nothing answers at that name, so no files were handed over.
    if (!application.isValid())
        return false;
    const QVariantMap platformData = VQActivationToken::platformData();
    // With no files the holder is only asked to raise its window; the files count as taken only
    // when a normal reply comes back, not an error.
    const QDBusMessage reply = uris.isEmpty() ? application.call(QStringLiteral("Activate"), platformData)
                                              : application.call(QStringLiteral("Open"), uris, platformData);
    return reply.type() == QDBusMessage::ReplyMessage;
}

VQAppDelegate::Instance VQAppDelegate::claimInstance(const QStringList &paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Instance::NoBus;

    // One object at kVQBusPath carries both interfaces: the scripting commands as its own
    // slots, org.freedesktop.Application as an adaptor.
    m_busObject = new VQScriptingService(this);
    // The adaptor is a child of m_busObject, so deleting that object below also removes the
    // adaptor and its connections.
    auto *service = new VQApplicationService(m_busObject, bus);
    connect(service->requests(), &VQApplicationRequests::openRequested, this, [this](const QStringList &files) {
        // m_controller is null until launch(), so a request that arrives before then is dropped.
        if (m_controller)
            m_controller->openFiles(files);
    });
    connect(service->requests(), &VQApplicationRequests::activateRequested, this, [this] {
        if (!m_controller)
            return;
        VQWindow *window = m_controller->window();
        window->show();
        window->raise();
        window->activateWindow();
    });
    connect(service->requests(), &VQApplicationRequests::actionRequested, this, [this](const QString &name, const QVariantList &) {
        if (!m_controller)
            return;
        // These names are the ones in the service's actionNames(); the service answers any other
        // name with an error before this signal is emitted.
        if (name == QLatin1String("open"))
            m_controller->openButtonPressed();
        else if (name == QLatin1String("open-folder"))
            m_controller->openFolderPressed();
        else if (name == QLatin1String("save"))
            m_controller->saveButtonPressed();
        else if (name == QLatin1String("quit"))
            m_controller->window()->close();
    });
    // When the object cannot be registered, the name is not tried: this process either forwards
    // its files or runs alone as NoBus.
    if (!bus.registerObject(QString::fromLatin1(kVQBusPath), m_busObject, VQScriptingService::exportOptions())) {
        delete m_busObject;
        m_busObject = nullptr;
        return sendOpenToRunningInstance(paths) ? Instance::HandedOver : Instance::NoBus;
    }
    // Whoever holds the name first is the window; the others hand their files over.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(kVQBusService),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsService = true;
        return Instance::Primary;
    }
    // On losing the name, the object is unregistered so that this process leaves nothing on the
    // bus.
    bus.unregisterObject(QString::fromLatin1(kVQBusPath));
    delete m_busObject;
    m_busObject = nullptr;
    if (sendOpenToRunningInstance(paths))
        return Instance::HandedOver;
    // A holder that does not take the files leaves this process to open its own window, so the
    // files are not lost.
    qWarning() << "Quillon: another instance holds" << kVQBusService << "but did not answer; opening a window here.";
    return Instance::NoBus;
}

void VQAppDelegate::launch(const QStringList &paths, bool scheduleSweep)
{
    // The style and icon are applied before any window exists, so the first window shows with
    // them.
    VQStyleKit::applyToApplication();
    QApplication::setWindowIcon(VQStyleKit::applicationIcon());
    VQFileDragMimeData::removeStaleTemporaryFolders();
    QApplication::setQuitOnLastWindowClosed(true);

    m_controller = std::make_unique<VQMainController>(scheduleSweep);
    new VQEditingController(m_controller.get()); // the sidebar and the undo history, owned by the controller
    VQWindow *window = m_controller->window();
    // Together with quit-on-last-window-closed, closing this window ends the event loop.
    window->setAttribute(Qt::WA_QuitOnClose);
    window->show();
    // The files are opened only after the window is shown.
    m_controller->openFiles(paths);
}

bool VQAppDelegate::start(const QStringList &arguments)
{
    const QStringList paths = pathsFromArguments(arguments);
    // Only HandedOver ends the process; both Primary and NoBus go on to launch a window.
    if (claimInstance(paths) == Instance::HandedOver)
        return false;
    launch(paths);
    return true;
}

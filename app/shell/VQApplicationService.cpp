/*
 * Turns calls on org.freedesktop.Application into signals on a separate requests object, so the
 * bus sees only the three methods. Open and Activate first adopt any activation token in the
 * platform data, so the window may take the focus, and then emit. Open passes on the files before
 * it asks for the window to be raised.
 */
#include "VQApplicationService.h"

#include "VQActivationToken.h"

#include <QDBusConnection>
#include <QUrl>

// Only the connection's name is kept; a connection is rebuilt from that name to send the error
// reply.
VQApplicationService::VQApplicationService(QObject *parent, const QDBusConnection &connection)
    : QDBusAbstractAdaptor(parent), m_requests(new VQApplicationRequests(this)), m_connectionName(connection.name())
{
}

QStringList VQApplicationService::localPaths(const QStringList &uris)
{
    QStringList paths;
    for (const QString &uri : uris) {
        // A string starting with '/' is taken as a path as it is; any other string must be a local
        // file: URI, so a relative path or an http URL is dropped.
        if (uri.startsWith(QLatin1Char('/'))) {
            paths << uri;
            continue;
        }
        const QUrl url(uri);
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

QStringList VQApplicationService::actionNames()
{
    return {QStringLiteral("open"), QStringLiteral("open-folder"), QStringLiteral("save"), QStringLiteral("quit")};
}

void VQApplicationService::Activate(const QVariantMap &platform_data)
{
    VQActivationToken::adopt(platform_data);
    emit m_requests->activateRequested();
}

void VQApplicationService::Open(const QStringList &uris, const QVariantMap &platform_data)
{
    VQActivationToken::adopt(platform_data);
    emit m_requests->openRequested(localPaths(uris));
    emit m_requests->activateRequested();
}

void VQApplicationService::ActivateAction(const QString &action_name, const QVariantList &parameter, const QVariantMap &,
                                          const QDBusMessage &message)
{
    if (!actionNames().contains(action_name)) {
        // Marking the reply as delayed stops the automatic empty reply, so the caller receives
        // only the InvalidArgs error sent here, which lists the valid names.
        message.setDelayedReply(true);
        QDBusConnection(m_connectionName)
            .send(message.createErrorReply(QDBusError::InvalidArgs,
                                           QStringLiteral("No action \"%1\"; the actions are %2.")
                                               .arg(action_name, actionNames().join(QLatin1String(", ")))));
        return;
    }
    emit m_requests->actionRequested(action_name, parameter);
}

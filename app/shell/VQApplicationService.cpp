#include "VQApplicationService.h"

#include "VQActivationToken.h"

#include <QUrl>

VQApplicationService::VQApplicationService(QObject *parent) : QDBusAbstractAdaptor(parent) {}

QStringList VQApplicationService::localPaths(const QStringList &uris)
{
    QStringList paths;
    for (const QString &uri : uris) {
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

void VQApplicationService::Activate(const QVariantMap &platform_data)
{
    VQActivationToken::adopt(platform_data);
    emit activateRequested();
}

void VQApplicationService::Open(const QStringList &uris, const QVariantMap &platform_data)
{
    VQActivationToken::adopt(platform_data);
    emit openRequested(localPaths(uris));
    emit activateRequested();
}

void VQApplicationService::ActivateAction(const QString &action_name, const QVariantList &parameter, const QVariantMap &)
{
    emit actionRequested(action_name, parameter);
}

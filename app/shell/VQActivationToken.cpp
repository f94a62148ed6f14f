#include "VQActivationToken.h"

#include <QGuiApplication>

namespace {
const QString kActivationToken = QStringLiteral("activation-token");
const QString kStartupId = QStringLiteral("desktop-startup-id");
}

QVariantMap VQActivationToken::platformData()
{
    QVariantMap data;
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(kActivationToken, token);
    const QString startup = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!startup.isEmpty())
        data.insert(kStartupId, startup);
    return data;
}

bool VQActivationToken::adopt(const QVariantMap &platformData)
{
    // The toolkit's Wayland platform reads the token from the environment at the next
    // activation request and then clears it. On X11 the window manager lets an application
    // that has the focus hand it on; the startup id only ends the launch feedback.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    const QString token = platformData.value(kActivationToken).toString();
    if (token.isEmpty())
        return false;
    qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    return true;
}

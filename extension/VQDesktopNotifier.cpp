#include "VQDesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

constexpr int kReplyTimeoutMs = 3000;

} // namespace

QString VQDesktopNotifier::sentence(const QString &message)
{
    QString text = message.trimmed();
    if (text.isEmpty())
        return text;
    text[0] = text.at(0).toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString VQDesktopNotifier::bodyText(const QString &message)
{
    // Servers may read the body as simple markup: the three characters that would start
    // markup are escaped, and quotes are left as they are (not every server knows &quot;).
    QString text = sentence(message);
    text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

bool VQDesktopNotifier::notify(const QString &message)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    call << QStringLiteral("quillon-ext") << uint(0) << QStringLiteral("com.talvenor.Quillon")
         << QStringLiteral("Watermark with Quillon") << bodyText(message) << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("com.talvenor.Quillon")}} << int(-1);
    return bus.call(call, QDBus::Block, kReplyTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

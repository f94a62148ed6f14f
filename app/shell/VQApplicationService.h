#pragma once

// The running application on the session bus: the standard org.freedesktop.Application
// interface at /com/talvenor/Quillon, through which the desktop (and a second `quillon
// PHOTO...`) hands files to the open window.
//
//   Open(as uris, a{sv} platform_data)   adds the files (file: URIs or paths)
//   Activate(a{sv} platform_data)        raises the window
//   ActivateAction(s name, av parameter, a{sv} platform_data)
//                                        "open", "open-folder", "save", "quit"; any other
//                                        name is the error org.freedesktop.DBus.Error.InvalidArgs
//
// The interface has no signals: what is asked comes out of requests() inside the application.
//
// Threads: main thread (the bus delivers calls there).

#include "VQApplicationRequests.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class VQApplicationService : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // Serves calls for parent, the object registered on the connection.
    VQApplicationService(QObject *parent, const QDBusConnection &connection);

    // Files given as URIs or paths, as local paths (others are dropped).
    static QStringList localPaths(const QStringList &uris);
    // The action names ActivateAction takes.
    static QStringList actionNames();

    VQApplicationRequests *requests() const { return m_requests; }

public Q_SLOTS:
    void Activate(const QVariantMap &platform_data);
    void Open(const QStringList &uris, const QVariantMap &platform_data);
    void ActivateAction(const QString &action_name, const QVariantList &parameter, const QVariantMap &platform_data,
                        const QDBusMessage &message);

private:
    VQApplicationRequests *m_requests;
    QString m_connectionName;
};

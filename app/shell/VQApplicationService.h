#pragma once

// The running application on the session bus: the standard org.freedesktop.Application
// interface at /com/talvenor/Quillon, through which the desktop (and a second `quillon
// PHOTO...`) hands files to the open window.
//
//   Open(as uris, a{sv} platform_data)   adds the files (file: URIs or paths)
//   Activate(a{sv} platform_data)        raises the window
//   ActivateAction(s name, av parameter, a{sv} platform_data)
//                                        "open", "open-folder", "save", "quit"
//
// Threads: main thread (the bus delivers calls there).

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class VQApplicationService : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit VQApplicationService(QObject *parent);

    // Files given as URIs or paths, as local paths (others are dropped).
    static QStringList localPaths(const QStringList &uris);

signals:
    void openRequested(const QStringList &paths);
    void activateRequested();
    void actionRequested(const QString &name, const QVariantList &parameter);

public slots:
    void Activate(const QVariantMap &platform_data);
    void Open(const QStringList &uris, const QVariantMap &platform_data);
    void ActivateAction(const QString &action_name, const QVariantList &parameter, const QVariantMap &platform_data);
};

#pragma once

// What the desktop asks of the running application through org.freedesktop.Application
// (VQApplicationService), as signals inside the application. They live on an object of
// their own so that they never appear on the bus.
//
// Threads: main thread.

#include <QObject>
#include <QStringList>
#include <QVariantList>

class VQApplicationRequests : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void openRequested(const QStringList &paths);
    void activateRequested();
    void actionRequested(const QString &name, const QVariantList &parameter);
};

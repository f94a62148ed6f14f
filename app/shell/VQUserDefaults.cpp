/*
 * Keeps registered defaults in a process-wide map and answers each read from the persistent
 * settings store, falling back to that map for a key never written. Registering again overwrites
 * an earlier default of the same key, and a missing resource registers nothing. Writes and sync go
 * to the one store object.
 */
#include "VQUserDefaults.h"

#include <QFile>

#include <memory>

namespace {
QVariantMap &registered()
{
    // A function-local static is built on first use, so registering works whenever it is first
    // called.
    static QVariantMap map;
    return map;
}
}

void VQUserDefaults::registerDefaultsFromResource(const QString &resource)
{
    if (!QFile::exists(resource))
        return;
    QSettings file(resource, QSettings::IniFormat);
    QVariantMap defaults;
    for (const QString &key : file.allKeys())
        defaults.insert(key, file.value(key));
    registerDefaults(defaults);
}

void VQUserDefaults::registerDefaults(const QVariantMap &defaults)
{
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        registered().insert(it.key(), it.value());
}

QSettings &VQUserDefaults::settings()
{
    // Created on the first call and kept for the process, so every read, write and sync goes
    // through one object.
    static std::unique_ptr<QSettings> store;
    if (!store)
        store = std::make_unique<QSettings>(QStringLiteral("Talvenor"), QStringLiteral("Quillon"));
    return *store;
}

QVariant VQUserDefaults::value(const QString &key)
{
    // The registered default is only the fallback: any value stored under the key wins.
    return settings().value(key, registered().value(key));
}

void VQUserDefaults::setValue(const QString &key, const QVariant &value) { settings().setValue(key, value); }

void VQUserDefaults::synchronize() { settings().sync(); }

#pragma once

// The application's settings (organisation Talvenor, application Quillon), with the
// defaults registered at start-up from the bundled resource "Quillon-Defaults". A key that
// was never written answers its registered default.
//
// Threads: main thread only.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

inline constexpr char kVQLastUsedPresetKey[] = "lastUsedPreset";
inline constexpr char kVQLastSaveFolderKey[] = "lastSaveFolder";

class VQUserDefaults
{
public:
    // Reads the resource (":/Quillon-Defaults", an INI file) and registers its keys.
    static void registerDefaultsFromResource(const QString &resource = QStringLiteral(":/Quillon-Defaults"));
    static void registerDefaults(const QVariantMap &defaults);

    static QVariant value(const QString &key);
    static void setValue(const QString &key, const QVariant &value);
    static void synchronize();

    // The settings store itself.
    static QSettings &settings();
};

#pragma once

// `quillon presets`: lists the stored presets, or exports and imports one as JSON.

#include <QCoreApplication>
#include <QStringList>

class VQPresetsCommand
{
    Q_DECLARE_TR_FUNCTIONS(VQPresetsCommand)

public:
    static int run(const QStringList &arguments);
    static QString usage();
};

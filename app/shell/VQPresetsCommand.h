#pragma once

// `quillon presets`: lists the stored presets, or exports and imports one as JSON.

#include <QStringList>

class VQPresetsCommand
{
public:
    static int run(const QStringList &arguments);
    static QString usage();
};

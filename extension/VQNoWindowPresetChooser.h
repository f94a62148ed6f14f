#pragma once

// The chooser without a window: the preselected preset, at once. Used by --no-window.

#include "VQPresetChooser.h"

class VQNoWindowPresetChooser : public VQPresetChooser
{
public:
    std::optional<qsizetype> choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets,
                                          qsizetype preselected, const QStringList &warnings,
                                          const Deliver &deliver) override;
};

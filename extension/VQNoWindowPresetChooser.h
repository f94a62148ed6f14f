#pragma once

// The chooser without a window: the preselected preset, at once. Used by --no-window, and
// for now also in place of the window.

#include "VQPresetChooser.h"

class VQNoWindowPresetChooser : public VQPresetChooser
{
public:
    std::optional<qsizetype> choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets,
                                          qsizetype preselected) override;
};

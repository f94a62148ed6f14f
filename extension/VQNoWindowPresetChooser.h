#pragma once

// The chooser without a window: the preselected preset, answered before choosePreset returns.
// Used by --no-window.

#include "VQPresetChooser.h"

class VQNoWindowPresetChooser : public VQPresetChooser
{
public:
    void choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets,
                      qsizetype preselected, const QStringList &warnings, const Deliver &deliver,
                      const Finish &finish) override;
};

#pragma once

// Where the person picks the preset for the image: the seam between quillon-ext's logic and
// its window. The window (the image in the editor view, the preset pop-up, Cancel and
// "Watermark") is one implementation; VQNoWindowPresetChooser, for --no-window and scripts,
// is the other.
//
// Threads: main thread.

#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"

#include <QList>

#include <memory>
#include <optional>

class VQPresetChooser
{
public:
    virtual ~VQPresetChooser();

    // Shows the image with the preset at preselected (presets is never empty) and answers
    // the index of the preset chosen, or nothing when the person cancels (Cancel, Escape,
    // or closing the window).
    virtual std::optional<qsizetype> choosePreset(const std::shared_ptr<VQImageSource> &source,
                                                  const QList<VQPresetPtr> &presets, qsizetype preselected) = 0;
};

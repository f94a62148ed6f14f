#pragma once

// Where the person picks the preset for the image: the seam between quillon-ext's logic and
// its window. The window (the image in the editor view, the preset pop-up, Cancel and
// "Watermark") is one implementation; VQNoWindowPresetChooser, for --no-window and scripts,
// is the other.
//
// The presets handed over are copies that live as long as the run: whatever the person
// changes on them (moving or deleting a watermark on the canvas) reaches the image written,
// never the store or its picture files.
//
// Threads: main thread.

#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class VQPresetChooser
{
public:
    // Renders and writes the image with the preset at an index of the list; answers an
    // error message, empty when the image was written.
    using Deliver = std::function<QString(qsizetype index)>;
    // The answer: the index delivered, or nothing when the person cancelled (Cancel, Escape,
    // or closing the window) or the delivery failed (its error was then shown to the person).
    using Finish = std::function<void(std::optional<qsizetype> delivered)>;

    virtual ~VQPresetChooser();

    // Shows the image with the preset at preselected (presets is never empty) and the
    // warnings (sentences about the choice that the person should see), calls deliver with
    // the preset chosen when the person confirms, and finish once with the answer. A chooser
    // with a window returns at once and answers later from the event loop; one without may
    // answer before it returns.
    virtual void choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets,
                              qsizetype preselected, const QStringList &warnings, const Deliver &deliver,
                              const Finish &finish) = 0;

    // Whether errors and warnings reach the person through this chooser's own window.
    virtual bool showsMessages() const { return false; }
};

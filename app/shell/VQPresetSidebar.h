#pragma once

// What the main controller needs of the preset sidebar. The sidebar itself (preset list,
// watermark list, settings views) lives with the editing code, which implements this and
// hands it to VQMainController::setSidebar(); until then the controller works without one
// (the current preset is the one the canvas shows, else the last used, else the first).
//
// Threads: main thread only.

#include "model/VQPreset.h"

#include <memory>

class QWidget;
class VQModel;
class VQPresetManager;
class VQMainController;

class VQPresetSidebar
{
public:
    virtual ~VQPresetSidebar() = default;

    // The sidebar's widget; the controller puts it into the window's sidebar place.
    virtual QWidget *contentView() = 0;
    // The list and the store; the sidebar then reloads its preset list and picks the
    // current preset ("lastUsedPreset", else the first).
    virtual void setModel(const std::shared_ptr<VQModel> &model) = 0;
    virtual void setPresetManager(const std::shared_ptr<VQPresetManager> &presetManager) = 0;
    // The controller to tell when resize settings change (presetResizeSettingsDidChange()).
    virtual void setDelegate(VQMainController *controller) = 0;

    virtual VQPresetPtr currentPreset() const = 0;
    // Reloads the watermark list of the current preset.
    virtual void reloadWatermarks() = 0;
    // Shows the resize controls of the current preset (and tells the delegate).
    virtual void configureResizeControls() = 0;
    // Opens the settings of a watermark at its row of the list.
    virtual void showConfigurationForWatermark(const VQWatermarkPtr &watermark, int row) = 0;
};

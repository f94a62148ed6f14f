#pragma once

// The settings of a strikethrough: line colour, thickness, line dash (a field and a stepper that follow each other) and opacity.
//
// Threads: main thread only.

#include "VQWatermarkSettingsView.h"

#include <memory>

class VQLineDashControls;

namespace Ui {
class VQStrikethroughWatermarkSettingsView;
}

class VQStrikethroughWatermarkSettingsView : public VQWatermarkSettingsView
{
    Q_OBJECT

public:
    explicit VQStrikethroughWatermarkSettingsView(QWidget *parent = nullptr);
    ~VQStrikethroughWatermarkSettingsView() override;

protected:
    void loadWatermark() override;

private:
    std::unique_ptr<Ui::VQStrikethroughWatermarkSettingsView> m_ui;
    VQLineDashControls *m_dash = nullptr;
};

#pragma once

// The settings of a square or circle: outline and fill colours, thickness, line dash (a field and a stepper that follow each other), shadow and opacity.
//
// Threads: main thread only.

#include "VQWatermarkSettingsView.h"

#include <memory>

class VQLineDashControls;

namespace Ui {
class VQShapeWatermarkSettingsView;
}

class VQShapeWatermarkSettingsView : public VQWatermarkSettingsView
{
    Q_OBJECT

public:
    explicit VQShapeWatermarkSettingsView(QWidget *parent = nullptr);
    ~VQShapeWatermarkSettingsView() override;

protected:
    void loadWatermark() override;

private:
    std::unique_ptr<Ui::VQShapeWatermarkSettingsView> m_ui;
    VQLineDashControls *m_dash = nullptr;
};

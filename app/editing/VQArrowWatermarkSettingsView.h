#pragma once

// The settings of an arrow: colour, thickness, shadow and opacity.
//
// Threads: main thread only.

#include "VQWatermarkSettingsView.h"

#include <memory>

namespace Ui {
class VQArrowWatermarkSettingsView;
}

class VQArrowWatermarkSettingsView : public VQWatermarkSettingsView
{
    Q_OBJECT

public:
    explicit VQArrowWatermarkSettingsView(QWidget *parent = nullptr);
    ~VQArrowWatermarkSettingsView() override;

protected:
    void loadWatermark() override;

private:
    std::unique_ptr<Ui::VQArrowWatermarkSettingsView> m_ui;
};

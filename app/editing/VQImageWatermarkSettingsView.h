#pragma once

// The settings of an image watermark: its picture (dropped, chosen or cleared in the image
// well; an SVG is kept as vectors), rotation, shadow and opacity, and repeating across the
// photo.
//
// Threads: main thread only.

#include "VQWatermarkSettingsView.h"

#include <memory>

namespace Ui {
class VQImageWatermarkSettingsView;
}

class VQImageWatermarkSettingsView : public VQWatermarkSettingsView
{
    Q_OBJECT

public:
    explicit VQImageWatermarkSettingsView(QWidget *parent = nullptr);
    ~VQImageWatermarkSettingsView() override;

protected:
    void loadWatermark() override;

private:
    std::unique_ptr<Ui::VQImageWatermarkSettingsView> m_ui;
};

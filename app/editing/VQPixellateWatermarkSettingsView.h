#pragma once

// The settings of a pixellation: its intensity (the block size).
//
// Threads: main thread only.

#include "VQWatermarkSettingsView.h"

#include <memory>

namespace Ui {
class VQPixellateWatermarkSettingsView;
}

class VQPixellateWatermarkSettingsView : public VQWatermarkSettingsView
{
    Q_OBJECT

public:
    explicit VQPixellateWatermarkSettingsView(QWidget *parent = nullptr);
    ~VQPixellateWatermarkSettingsView() override;

protected:
    void loadWatermark() override;

private:
    std::unique_ptr<Ui::VQPixellateWatermarkSettingsView> m_ui;
};

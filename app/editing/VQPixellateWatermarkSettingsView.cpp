/*
 * Shows and edits a pixellation's intensity through one slider in the shared watermark settings
 * frame. Each slider move updates the loaded watermark only when it is a pixellation, and
 * loadWatermark sets the slider from it.
 */
#include "VQPixellateWatermarkSettingsView.h"

#include "model/VQPixellateWatermark.h"
#include "ui_VQPixellateWatermarkSettingsView.h"

VQPixellateWatermarkSettingsView::VQPixellateWatermarkSettingsView(QWidget *parent)
    : VQWatermarkSettingsView(parent), m_ui(std::make_unique<Ui::VQPixellateWatermarkSettingsView>())
{
    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    setBody(body);
    // The watermark is cast on each move, so other kinds of watermark are left untouched.
    connectSlider(m_ui->intensitySlider, 1.0, [this](double v) {
        if (auto pixellate = std::dynamic_pointer_cast<VQPixellateWatermark>(watermark()))
            pixellate->setIntensity(v);
    });
}

VQPixellateWatermarkSettingsView::~VQPixellateWatermarkSettingsView() = default;

void VQPixellateWatermarkSettingsView::loadWatermark()
{
    if (auto pixellate = std::dynamic_pointer_cast<VQPixellateWatermark>(watermark()))
        loadSlider(m_ui->intensitySlider, pixellate->intensity(), 1.0);
}

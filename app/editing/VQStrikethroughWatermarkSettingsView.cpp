/*
 * Edits a strikethrough watermark's stroke thickness and line dash in the body of the shared
 * watermark settings view; each handler recasts the current watermark on use and does nothing when
 * it is not a strikethrough, and loadWatermark copies the model's values back into the controls.
 */
#include "VQStrikethroughWatermarkSettingsView.h"

#include "VQLineDashControls.h"
#include "model/VQStrikethroughWatermark.h"
#include "ui_VQStrikethroughWatermarkSettingsView.h"

VQStrikethroughWatermarkSettingsView::VQStrikethroughWatermarkSettingsView(QWidget *parent)
    : VQWatermarkSettingsView(parent), m_ui(std::make_unique<Ui::VQStrikethroughWatermarkSettingsView>())
{
    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    setBody(body);
    const auto strike = [this] { return std::dynamic_pointer_cast<VQStrikethroughWatermark>(watermark()); };
    connectSlider(m_ui->strokeThicknessSlider, 1.0, [strike](double v) {
        if (auto s = strike())
            s->setStrokeThickness(v);
    });
    m_dash = new VQLineDashControls(m_ui->lineDashTextfield, m_ui->lineDashStepper, this);
    // A dash edit is one undoable step, with changed() run inside it before editEnded.
    connect(m_dash, &VQLineDashControls::valueEdited, this, [this, strike](double value) {
        if (auto s = strike()) {
            emit editBegan();
            s->setLineDash(value);
            changed();
            emit editEnded();
        }
    });
}

VQStrikethroughWatermarkSettingsView::~VQStrikethroughWatermarkSettingsView() = default;

void VQStrikethroughWatermarkSettingsView::loadWatermark()
{
    auto strike = std::dynamic_pointer_cast<VQStrikethroughWatermark>(watermark());
    // Any other kind of watermark leaves the controls as they are.
    if (!strike)
        return;
    loadSlider(m_ui->strokeThicknessSlider, strike->strokeThickness(), 1.0);
    m_dash->setValue(strike->lineDash());
}

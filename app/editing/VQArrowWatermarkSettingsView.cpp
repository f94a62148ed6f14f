/*
 * Shows and edits an arrow watermark's stroke thickness and stroke colour inside the shared
 * watermark settings frame. The constructor builds the designed body and ties each control to the
 * watermark the frame currently holds. Every edit looks that watermark up again, so the controls
 * change whichever watermark is loaded at the time. loadWatermark copies the watermark's values
 * back into the controls.
 */
#include "VQArrowWatermarkSettingsView.h"

#include "model/VQArrowWatermark.h"
#include "controls/VQColorWell.h"
#include "ui_VQArrowWatermarkSettingsView.h"

VQArrowWatermarkSettingsView::VQArrowWatermarkSettingsView(QWidget *parent)
    : VQWatermarkSettingsView(parent), m_ui(std::make_unique<Ui::VQArrowWatermarkSettingsView>())
{
    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    setBody(body);
    // The cast runs on every call, so when no watermark or a watermark of another kind is loaded,
    // the edits below do nothing.
    const auto arrow = [this] { return std::dynamic_pointer_cast<VQArrowWatermark>(watermark()); };
    // The factor here is the same one loadWatermark passes to loadSlider for this slider.
    connectSlider(m_ui->strokeThicknessSlider, 1.0, [arrow](double v) {
        if (auto a = arrow())
            a->setStrokeThickness(v);
    });
    // A colour pick is wrapped in editBegan/editEnded so it forms one step, with changed() between
    // the two.
    connect(m_ui->strokeColorWell, &VQColorWell::colorChanged, this, [this, arrow](const QColor &color) {
        if (auto a = arrow()) {
            emit editBegan();
            a->setStrokeColor(color);
            changed();
            emit editEnded();
        }
    });
}

VQArrowWatermarkSettingsView::~VQArrowWatermarkSettingsView() = default;

void VQArrowWatermarkSettingsView::loadWatermark()
{
    auto arrow = std::dynamic_pointer_cast<VQArrowWatermark>(watermark());
    if (!arrow)
        return;
    loadSlider(m_ui->strokeThicknessSlider, arrow->strokeThickness(), 1.0);
    // Should setColor emit colorChanged, the blocker keeps loading from running the edit slot
    // above and recording a step.
    const QSignalBlocker blocker(m_ui->strokeColorWell);
    m_ui->strokeColorWell->setColor(arrow->strokeColor());
}

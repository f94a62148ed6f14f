/*
 * Edits a shape watermark's stroke thickness, line dash and stroke and fill colours inside the
 * body of the shared watermark settings view. Each handler recasts the base view's current
 * watermark, so it acts on whichever is loaded and does nothing when that is not a shape; dash and
 * colour edits are each one undoable step with changed() inside it, and loadWatermark copies the
 * model's values back into the controls.
 */
#include "VQShapeWatermarkSettingsView.h"

#include "controls/VQColorWell.h"
#include "VQLineDashControls.h"
#include "model/VQShapeWatermark.h"
#include "ui_VQShapeWatermarkSettingsView.h"

VQShapeWatermarkSettingsView::VQShapeWatermarkSettingsView(QWidget *parent)
    : VQWatermarkSettingsView(parent), m_ui(std::make_unique<Ui::VQShapeWatermarkSettingsView>())
{
    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    setBody(body);
    // Cast on each call, not once, because the loaded watermark changes after construction.
    const auto shape = [this] { return std::dynamic_pointer_cast<VQShapeWatermark>(watermark()); };
    connectSlider(m_ui->strokeThicknessSlider, 1.0, [shape](double v) {
        if (auto s = shape())
            s->setStrokeThickness(v);
    });
    m_dash = new VQLineDashControls(m_ui->lineDashTextfield, m_ui->lineDashStepper, this);
    connect(m_dash, &VQLineDashControls::valueEdited, this, [this, shape](double value) {
        if (auto s = shape()) {
            emit editBegan();
            s->setLineDash(value);
            changed();
            emit editEnded();
        }
    });
    connect(m_ui->strokeColorWell, &VQColorWell::colorChanged, this, [this, shape](const QColor &color) {
        if (auto s = shape()) {
            emit editBegan();
            s->setStrokeColor(color);
            changed();
            emit editEnded();
        }
    });
    connect(m_ui->fillColorWell, &VQColorWell::colorChanged, this, [this, shape](const QColor &color) {
        if (auto s = shape()) {
            emit editBegan();
            s->setFillColor(color);
            changed();
            emit editEnded();
        }
    });
}

VQShapeWatermarkSettingsView::~VQShapeWatermarkSettingsView() = default;

void VQShapeWatermarkSettingsView::loadWatermark()
{
    auto shape = std::dynamic_pointer_cast<VQShapeWatermark>(watermark());
    if (!shape)
        return;
    loadSlider(m_ui->strokeThicknessSlider, shape->strokeThickness(), 1.0);
    m_dash->setValue(shape->lineDash());
    // Blocked so setting the wells emits no colorChanged, which would record an edit during a
    // load.
    const QSignalBlocker stroke(m_ui->strokeColorWell), fill(m_ui->fillColorWell);
    m_ui->strokeColorWell->setColor(shape->strokeColor());
    m_ui->fillColorWell->setColor(shape->fillColor());
}

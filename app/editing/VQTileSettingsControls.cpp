/*
 * Keeps a "repeat" check box and its angle and spacing sliders in step with the tiling of one
 * watermark. setWatermark loads the controls with their signals blocked. Each user edit rebuilds a
 * VQWatermarkTiling from all three controls and applies it only if it differs from what the
 * watermark already has. Spacing is a fraction, shown on its slider multiplied by 100.
 */
#include "VQTileSettingsControls.h"

#include "model/VQWatermarkTiling.h"
#include "ui_VQTileSettingsControls.h"

#include <QCheckBox>
#include <QSlider>

#include <cmath>

VQTileSettingsControls::VQTileSettingsControls(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQTileSettingsControls>())
{
    m_ui->setupUi(this);
    // A toggle is an edit of its own, after which the sliders' enabled state is refreshed.
    connect(m_ui->repeatCheckBox, &QCheckBox::toggled, this, [this] {
        write(true);
        showState();
    });
    for (QSlider *slider : {m_ui->angleSlider, m_ui->spacingSlider}) {
        connect(slider, &QSlider::sliderPressed, this, &VQTileSettingsControls::editBegan);
        connect(slider, &QSlider::sliderReleased, this, &VQTileSettingsControls::editEnded);
        // During a drag the press and release signals bracket the edit; a key or click step, which
        // happens with the slider not held down, wraps itself.
        connect(slider, &QSlider::valueChanged, this, [this, slider] { write(!slider->isSliderDown()); });
    }
    showState();
}

VQTileSettingsControls::~VQTileSettingsControls() = default;

void VQTileSettingsControls::setWatermark(const VQWatermarkPtr &watermark)
{
    m_watermark = watermark;
    const VQWatermarkTiling tiling = VQWatermarkTiling::of(watermark.get());
    const QSignalBlocker a(m_ui->repeatCheckBox), b(m_ui->angleSlider), c(m_ui->spacingSlider);
    m_ui->repeatCheckBox->setChecked(tiling.isEnabled());
    m_ui->angleSlider->setValue(int(std::lround(tiling.angle())));
    // For example, a spacing of 0.25 puts the slider at 25.
    m_ui->spacingSlider->setValue(int(std::lround(tiling.spacing() * 100)));
    // The whole widget is disabled for watermark kinds that cannot tile.
    setEnabled(VQWatermarkTiling::canTile(watermark.get()));
    showState();
}

void VQTileSettingsControls::write(bool alone)
{
    if (!m_watermark)
        return;
    VQWatermarkTiling tiling;
    tiling.setEnabled(m_ui->repeatCheckBox->isChecked());
    tiling.setAngle(m_ui->angleSlider->value());
    tiling.setSpacing(m_ui->spacingSlider->value() / 100.0);
    // An unchanged tiling emits nothing, so releasing a slider at its starting value records no
    // edit.
    if (tiling == VQWatermarkTiling::of(m_watermark.get()))
        return;
    if (alone)
        emit editBegan();
    VQWatermarkTiling::apply(m_watermark.get(), tiling);
    emit edited();
    if (alone)
        emit editEnded();
}

void VQTileSettingsControls::showState()
{
    const bool on = m_ui->repeatCheckBox->isChecked();
    for (QWidget *widget : {static_cast<QWidget *>(m_ui->angleLabel), static_cast<QWidget *>(m_ui->angleSlider),
                            static_cast<QWidget *>(m_ui->spacingLabel), static_cast<QWidget *>(m_ui->spacingSlider)})
        widget->setEnabled(on);
}

/*
 * Shows and edits an image watermark's picture and tiling inside the shared watermark settings
 * frame. The image well reports either a raster picture or an SVG's data, and each report becomes
 * one bracketed edit of the loaded watermark. The tile controls bracket their own edits, which
 * this view passes on. loadWatermark fills the well and the tile controls from the watermark.
 */
#include "VQImageWatermarkSettingsView.h"

#include "model/VQImageWatermark.h"
#include "VQImageWell.h"
#include "VQTileSettingsControls.h"
#include "ui_VQImageWatermarkSettingsView.h"

VQImageWatermarkSettingsView::VQImageWatermarkSettingsView(QWidget *parent)
    : VQWatermarkSettingsView(parent), m_ui(std::make_unique<Ui::VQImageWatermarkSettingsView>())
{
    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    setBody(body);
    // The well sends a null picture only when it is cleared, so a null picture removes the image
    // rather than setting an empty one.
    connect(m_ui->imageWell, &VQImageWell::imageChanged, this, [this](const QImage &picture) {
        auto image = std::dynamic_pointer_cast<VQImageWatermark>(watermark());
        if (!image)
            return;
        emit editBegan();
        if (picture.isNull())
            image->removeImage();
        else
            image->setImage(picture);
        changed();
        emit editEnded();
    });
    // For an SVG the well has already shown a rasterised preview without emitting imageChanged, so
    // only the vector data arrives here.
    connect(m_ui->imageWell, &VQImageWell::vectorPictureChosen, this, [this](const QByteArray &svg) {
        auto image = std::dynamic_pointer_cast<VQImageWatermark>(watermark());
        if (!image)
            return;
        emit editBegan();
        image->setVectorPicture(svg);
        changed();
        emit editEnded();
    });
    // The tile controls' begin and end are forwarded unchanged, so their edits become steps of the
    // same history. Their edited signal only triggers changed().
    connect(m_ui->tileControls, &VQTileSettingsControls::editBegan, this, &VQImageWatermarkSettingsView::editBegan);
    connect(m_ui->tileControls, &VQTileSettingsControls::editEnded, this, &VQImageWatermarkSettingsView::editEnded);
    connect(m_ui->tileControls, &VQTileSettingsControls::edited, this, [this] { changed(); });
}

VQImageWatermarkSettingsView::~VQImageWatermarkSettingsView() = default;

void VQImageWatermarkSettingsView::loadWatermark()
{
    // setImage on the well does not report, so loading the view records no edit.
    if (auto image = std::dynamic_pointer_cast<VQImageWatermark>(watermark()))
        m_ui->imageWell->setImage(image->image());
    // The tile controls are handed the watermark even when it is not an image watermark.
    m_ui->tileControls->setWatermark(watermark());
}

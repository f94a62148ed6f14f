#pragma once

// "Repeat across photo" and its angle and spacing, for the kinds that tile (text and image).
// Edits go straight into the watermark; a slider drag is one edit (editBegan/editEnded
// around it), a toggle or a key step one edit of its own. The angle and spacing are enabled
// only while repeating is on.
//
// Threads: main thread only.

#include "model/VQWatermark.h"

#include <QWidget>

#include <memory>

namespace Ui {
class VQTileSettingsControls;
}

class VQTileSettingsControls : public QWidget
{
    Q_OBJECT

public:
    explicit VQTileSettingsControls(QWidget *parent = nullptr);
    ~VQTileSettingsControls() override;

    // Loads the controls from a watermark (off for kinds that do not tile).
    void setWatermark(const VQWatermarkPtr &watermark);

signals:
    void editBegan();
    void editEnded();
    // The watermark changed.
    void edited();

private:
    void write(bool alone);
    void showState();

    std::unique_ptr<Ui::VQTileSettingsControls> m_ui;
    VQWatermarkPtr m_watermark;
};

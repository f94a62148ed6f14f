#pragma once

// quillon-ext's window: the image on the editor canvas with the chosen preset, a pop-up of
// every stored preset (presets that share a name are told apart by a number), Cancel and the
// default "Watermark" button. Escape or closing the window cancels.
//
// It is the whole program's window, shown once the image has arrived (standard input is
// read to its end first, so a slow pipe shows no half image), and its answer ends the run.
//
// Threads: main thread only.

#include "VQPresetChooser.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class VQEditorView;

class VQExtensionWindow : public QDialog, public VQPresetChooser
{
    Q_OBJECT

public:
    explicit VQExtensionWindow(QWidget *parent = nullptr);
    ~VQExtensionWindow() override;

    std::optional<qsizetype> choosePreset(const std::shared_ptr<VQImageSource> &source,
                                          const QList<VQPresetPtr> &presets, qsizetype preselected) override;

    // The pop-up's titles for a list of presets: the names, numbered where they repeat.
    static QStringList presetTitles(const QList<VQPresetPtr> &presets);

    QComboBox *presetPopUp() const { return m_popUp; }
    QPushButton *watermarkButton() const { return m_watermark; }
    QPushButton *cancelButton() const { return m_cancel; }
    VQEditorView *editorView() const { return m_canvas; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPreset(int index);

    VQEditorView *m_canvas;
    QComboBox *m_popUp;
    QPushButton *m_cancel;
    QPushButton *m_watermark;
    QList<VQPresetPtr> m_presets;
    std::shared_ptr<VQImageSource> m_source;
};

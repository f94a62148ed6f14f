#pragma once

// quillon-ext's window: the image on the editor canvas with the chosen preset, a pop-up of
// every stored preset (presets that share a name are told apart by a number), Cancel and the
// default "Watermark" button. Escape or closing the window cancels. A line above the buttons
// says when the preset asked for was not found or the preset shown draws nothing; when the
// image cannot be written, a message over the window says why and closing it ends the run.
//
// The canvas edits the copies it is given (a watermark can be moved or deleted there), and
// the image is written with the preset as the canvas shows it.
//
// It is the whole program's window, shown once the image has arrived (standard input is
// read to its end first, so a slow pipe shows no half image), and its answer ends the run.
//
// Threads: main thread only.

#include "VQPresetChooser.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class VQEditorView;

class VQExtensionWindow : public QDialog, public VQPresetChooser
{
    Q_OBJECT

public:
    explicit VQExtensionWindow(QWidget *parent = nullptr);
    ~VQExtensionWindow() override;

    std::optional<qsizetype> choosePreset(const std::shared_ptr<VQImageSource> &source,
                                          const QList<VQPresetPtr> &presets, qsizetype preselected,
                                          const QStringList &warnings, const Deliver &deliver) override;
    bool showsMessages() const override { return true; }

    // The pop-up's titles for a list of presets: the names, numbered where they repeat.
    static QStringList presetTitles(const QList<VQPresetPtr> &presets);

    QComboBox *presetPopUp() const { return m_popUp; }
    QPushButton *watermarkButton() const { return m_watermark; }
    QPushButton *cancelButton() const { return m_cancel; }
    VQEditorView *editorView() const { return m_canvas; }
    QLabel *notice() const { return m_notice; }
    // The message shown when the image could not be written (null before).
    QMessageBox *errorBox() const { return m_errorBox; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPreset(int index);
    void watermarkPressed();

    VQEditorView *m_canvas;
    QComboBox *m_popUp;
    QPushButton *m_cancel;
    QPushButton *m_watermark;
    QLabel *m_notice;
    QPointer<QMessageBox> m_errorBox;
    QStringList m_warnings; // about the preselected preset
    int m_preselected = 0;
    Deliver m_deliver;
    bool m_delivered = false;
    QList<VQPresetPtr> m_presets;
    std::shared_ptr<VQImageSource> m_source;
};

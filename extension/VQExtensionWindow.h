#pragma once

// quillon-ext's window: the image on the editor canvas with the chosen preset, a pop-up of
// every stored preset (presets that share a name are told apart by a number), Cancel and the
// default "Watermark" button. Return presses Watermark wherever the focus is (Cancel is no
// default button, Space presses it); Escape or closing the window cancels. A line above the buttons
// says when the preset asked for was not found or the preset shown draws nothing; when the
// image cannot be written, a message over the window says why and closing it ends the run.
//
// The canvas edits the copies it is given (a watermark can be moved or deleted there), and
// the image is written with the preset as the canvas shows it.
//
// It is the whole program's window, shown once the image has arrived (standard input is
// read to its end first, so a slow pipe shows no half image). It opens without a loop of its
// own: the person's answer arrives through finished() on the program's event loop, and ends
// the run. The layout and captions are in VQExtensionWindow.ui.
//
// Threads: main thread only.

#include "VQPresetChooser.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class VQEditorView;

namespace Ui {
class VQExtensionWindow;
}

class VQExtensionWindow : public QDialog, public VQPresetChooser
{
    Q_OBJECT

public:
    explicit VQExtensionWindow(QWidget *parent = nullptr);
    ~VQExtensionWindow() override;

    void choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets,
                      qsizetype preselected, const QStringList &warnings, const Deliver &deliver,
                      const Finish &finish) override;
    bool showsMessages() const override { return true; }

    // The pop-up's titles for a list of presets: the names, numbered where they repeat.
    static QStringList presetTitles(const QList<VQPresetPtr> &presets);

    QComboBox *presetPopUp() const;
    QPushButton *watermarkButton() const;
    QPushButton *cancelButton() const;
    VQEditorView *editorView() const;
    QLabel *notice() const;
    // The message shown when the image could not be written (null before).
    QMessageBox *errorBox() const { return m_errorBox; }

private:
    void showPreset(int index);
    void watermarkPressed();
    // The window closed (Watermark, Cancel, Escape, the close button, or the message about a
    // failed write read): hands the answer on, once.
    void answer(int result);

    std::unique_ptr<Ui::VQExtensionWindow> m_ui;
    QPointer<QMessageBox> m_errorBox;
    QStringList m_warnings; // about the preselected preset
    int m_preselected = 0;
    Deliver m_deliver;
    Finish m_finish;
    bool m_delivered = false;
    QList<VQPresetPtr> m_presets;
    std::shared_ptr<VQImageSource> m_source;
};

#pragma once

// The save sheet: the destination folder (with "Choose…", which opens a folder dialog and
// remembers the folder for next time), the file-name accessory under it, and Cancel/Save.
// Save is offered only with a folder that exists and a pattern that names something.
//
// Threads: main thread only.

#include <QWidget>

class QLabel;
class QPushButton;
class VQSaveAccessory;

class VQSavePanel : public QWidget
{
    Q_OBJECT

public:
    explicit VQSavePanel(VQSaveAccessory *accessory, QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    VQSaveAccessory *accessory() const { return m_accessory; }

    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

    // Opens the folder dialog (through the desktop).
    void chooseFolder();

signals:
    void accepted(const QString &folder);
    void rejected();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateSaveButton();

    VQSaveAccessory *m_accessory = nullptr;
    QString m_folder;
    QLabel *m_folderLabel = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

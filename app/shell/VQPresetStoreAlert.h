#pragma once

// The sheet that says the preset store cannot be read: which file, why in plain words
// (the system's reason under "Technical details"), and what each choice does. Keep Working
// moves the file aside under a dated name and goes on; Quit leaves everything as it is.
// Nothing is deleted either way.
//
// Threads: main thread only.

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace Ui {
class VQPresetStoreAlert;
}

class VQPresetStoreAlert : public QWidget
{
    Q_OBJECT

public:
    enum class Kind {
        UnreadableAtStart, // the window opened without presets
        UnreadableNow,     // another program wrote the file the window holds presets of
    };

    VQPresetStoreAlert(Kind kind, const QString &path, const QString &reason, QWidget *parent = nullptr);
    ~VQPresetStoreAlert() override;

    Kind kind() const { return m_kind; }
    // As wide as its minimum, as high as its wrapped text needs there.
    QSize sizeHint() const override;
    // Moving the file aside failed: says so and why; the sheet stays.
    void showFailure(const QString &error);

    // The plain words for a technical reason the store gives.
    static QString explanation(const QString &reason);

    QLabel *titleLabel() const;
    QLabel *messageLabel() const;
    QLabel *nextLabel() const;
    QLabel *errorLabel() const;
    QToolButton *detailsButton() const;
    QPlainTextEdit *detailsText() const;
    QPushButton *keepWorkingButton() const;
    QPushButton *quitButton() const;

signals:
    void keepWorkingChosen();
    void quitChosen();

protected:
    // Return and Enter press the button with focus, else Keep Working; Escape does not
    // dismiss: one of the two choices is needed.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::VQPresetStoreAlert> m_ui;
    Kind m_kind;
};

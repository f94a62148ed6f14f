#pragma once

// One of the window's own close, minimise and maximise buttons: a 24-pixel target holding
// a small round plate with the desktop's symbol (a cross, a bar, a square, or two squares
// while the window is maximised). The plate lightens while highlighted; the window
// highlights all of them together when the pointer is over any of them. It takes focus
// from the keyboard (Tab) and shows a ring while it has it; Space presses it.
//
// Threads: main thread only.

#include <QAbstractButton>

class VQWindowButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { Close, Miniaturize, Zoom };

    explicit VQWindowButton(Kind kind, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The maximise button shows "restore" (and is named so) while the window is maximised.
    void setMaximised(bool maximised);

    // The size of the target, in pixels.
    static constexpr int kTargetSize = 24;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateName();

    Kind m_kind;
    bool m_highlighted = false;
    bool m_maximised = false;
};

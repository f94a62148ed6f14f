#pragma once

// One of the window's own close, minimise and zoom buttons: a small round button that
// shows its symbol only while highlighted. The window highlights all three together when
// the pointer is over any of them.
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    bool m_highlighted = false;
};

#pragma once

// A message over the top of a part of the window (the canvas): a title, a list of lines
// under it and a Close button. It takes no input from the rest of the window and never
// blocks it; it stays until closed or replaced. Lines beyond kMaxShownLines are counted
// ("and 12 more"); every line is in the tooltip and can be selected and copied.
//
// Coordinates: widget pixels of the host; the bar keeps the host's width less a margin.
// Threads: main thread only.

#include <QFrame>
#include <QStringList>

#include <memory>

class QLabel;
class QToolButton;

namespace Ui {
class VQNoticeBar;
}

class VQNoticeBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kMaxShownLines = 8;

    explicit VQNoticeBar(QWidget *host);
    ~VQNoticeBar() override;

    // Shows the message, in place of the one shown.
    void showNotice(const QString &title, const QStringList &lines);
    // Closes it; nothing when it is not shown.
    void dismiss();

    QString title() const { return m_title; }
    QStringList lines() const { return m_lines; }
    QLabel *titleLabel() const;
    QLabel *listLabel() const;
    QToolButton *closeButton() const;

signals:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place();

    std::unique_ptr<Ui::VQNoticeBar> m_ui; // the form: VQNoticeBar.ui
    QString m_title;
    QStringList m_lines;
};

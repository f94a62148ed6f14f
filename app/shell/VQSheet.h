#pragma once

// A sheet: a panel that slides down from under the title bar inside the main window and
// keeps the rest of the window from input until it ends. The panel's top edge sits
// kSheetOffset pixels below the top of the window's content, centred across its width.
// Presses on the title-bar band fall through, so the window can still be moved.
//
// The keyboard stays in the panel: Tab and Shift+Tab cycle through its controls and never
// reach the window behind (nor the dimmed backdrop). Return and Enter press the panel's
// default button; Escape presses its escape button (setEscapeButton), when they are enabled.
//
// The sheet owns the panel and deletes itself (and the panel) after end().
//
// Coordinates: widget pixels of the host (the window's content view).
// Threads: main thread only.

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QPropertyAnimation;
class QPushButton;

class VQSheet : public QWidget
{
    Q_OBJECT

public:
    // Every sheet on the main window opens this much lower than the top of the content.
    static constexpr int kSheetOffset = 43;

    // Shows the panel as a sheet over host (animated unless animations are off).
    static VQSheet *beginSheet(QWidget *panel, QWidget *host);
    // The sheet currently shown over host, if any.
    static VQSheet *sheetOver(QWidget *host);
    // Makes button the panel's default one (Return presses it), drawn in the highlight
    // colour so that it shows.
    static void makeDefaultButton(QPushButton *button);
    // Slides are off in tests and when the environment asks (QUILLON_NO_ANIMATIONS).
    static void setAnimationsEnabled(bool enabled);

    QWidget *panel() const { return m_panel; }
    // The button Escape presses (Cancel, Close).
    void setEscapeButton(QAbstractButton *button);
    // Hides the sheet; ended() follows, then the sheet is deleted.
    void end();
    bool isEnding() const { return m_ending; }

signals:
    void ended();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    VQSheet(QWidget *panel, QWidget *host);
    void place();

    QWidget *m_clip = nullptr; // the area below the title bar; the panel slides inside it
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_previousFocus;
    QPointer<QAbstractButton> m_escapeButton;
    bool m_ending = false;
};

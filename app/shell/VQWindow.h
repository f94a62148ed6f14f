#pragma once

// The main window: frameless, resizable and translucent, with a dark body whose corners
// are rounded by 5 pixels. It always has this form, whatever flags a caller passes.
//
// The window draws its own close, minimise and maximise buttons where the desktop puts
// them (VQWindowButtonLayout: by default on the right, minimise, maximise, close), centred
// in the title bar's height, each a 24-pixel target; all of them light up together while
// the pointer is over any of them. Dragging the title bar (the move area) or the window's
// bare edge moves the window once the pointer has travelled the drag distance, and a
// double-click there does what the desktop's setting says; presses on the content (the
// canvas, the strip) do neither. A press within a few pixels of an edge resizes it. Both
// go through the window system (so snapping and Wayland work). Text fields inside show the
// kit's selection colours.
//
// Coordinates: widget pixels, origin at the top left.
// Threads: main thread only.

#include "VQWindowButtonLayout.h"

#include <QList>
#include <QMargins>
#include <QWidget>

class VQWindowButton;

class VQWindow : public QWidget
{
    Q_OBJECT

public:
    explicit VQWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // The content fills the window; the window decorates it and places the buttons over it.
    void setContentView(QWidget *view);
    // The part of the content that moves the window when dragged (the title bar).
    void setMoveArea(QWidget *area) { m_moveArea = area; }
    // Whether a press at a point (widget coordinates) may move or zoom the window.
    bool movesWindowAt(const QPoint &point) const;
    QWidget *contentView() const { return m_contentView; }

    VQWindowButton *closeButton() const { return m_close; }
    VQWindowButton *miniaturizeButton() const { return m_miniaturize; }
    VQWindowButton *zoomButton() const { return m_zoom; }
    // In the order minimise, close, zoom.
    QList<VQWindowButton *> windowButtons() const;

    // Where the buttons go (the desktop's layout unless set); the buttons move at once.
    void setButtonLayout(const VQWindowButtonLayout &layout);
    const VQWindowButtonLayout &buttonLayout() const { return m_buttonLayout; }
    // The room the buttons take at the left and right ends of the title bar, for its own
    // contents to keep clear of.
    QMargins buttonMargins() const;

    // Width of the band along each edge that resizes the window.
    static constexpr int kResizeMargin = 5;
    // Which edges a point (widget coordinates) is near; none in the middle.
    Qt::Edges edgesAt(const QPoint &point) const;

signals:
    void resized();
    void buttonMarginsChanged();
    void devicePixelRatioChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutButtons();
    void setButtonsHighlighted(bool highlighted);
    void toggleZoom();
    // Lights the buttons if the pointer is over one of them now (after a maximise or a
    // restore moves them away from under it, no leave event comes).
    void refreshButtonHighlight();
    VQWindowButton *button(VQWindowButtonLayout::Button which) const;

    QWidget *m_contentView = nullptr;
    QWidget *m_moveArea = nullptr;
    bool m_movePending = false; // pressed on the move area; moving once the drag distance is passed
    QPointF m_pressGlobal;
    VQWindowButton *m_close = nullptr;
    VQWindowButton *m_miniaturize = nullptr;
    VQWindowButton *m_zoom = nullptr;
    VQWindowButtonLayout m_buttonLayout = VQWindowButtonLayout::desktop();
};

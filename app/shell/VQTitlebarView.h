#pragma once

// The strip at the top of the main window: the title-bar gradient, light at the top, with
// a light line along its top edge and a dark line along its bottom edge. It holds the
// window's menu button and the toolbar buttons; a press on its empty area moves the window
// (the press falls through to the window).
//
// Threads: main thread only.

#include <QWidget>

class VQTitlebarView : public QWidget
{
    Q_OBJECT

public:
    explicit VQTitlebarView(QWidget *parent = nullptr);

    // Its height: the distance from the top of the window to where sheets begin.
    static constexpr int kHeight = 43;

protected:
    void paintEvent(QPaintEvent *event) override;
};

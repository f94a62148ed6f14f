#pragma once

// Where the desktop puts a window's close, minimise and maximise buttons, and what a double
// click on a title bar does, so that the frameless window follows the same conventions as
// every other window on the desktop.
//
// Read from, in order: QUILLON_BUTTON_LAYOUT (the GNOME form, for trying layouts out);
// on KDE Plasma the decoration's ButtonsOnLeft/ButtonsOnRight and the double-click command
// in kwinrc; on GNOME and the desktops sharing its settings, the window-manager preferences'
// button-layout and action-double-click-titlebar; elsewhere minimise, maximise and close on
// the right, and a double click maximising.
//
// Threads: main thread only (reading the desktop's settings may run a short-lived process).

#include <QList>
#include <QString>

#include <algorithm>

class VQWindowButtonLayout
{
public:
    enum class Button { Minimise, Maximise, Close };
    enum class DoubleClick { ToggleMaximise, Minimise, Nothing };

    // Buttons from the window's left edge inwards, and from the inside to the right edge.
    QList<Button> left;
    QList<Button> right{Button::Minimise, Button::Maximise, Button::Close};
    DoubleClick doubleClick = DoubleClick::ToggleMaximise;

    // The layout of the running desktop (read once, then remembered).
    static const VQWindowButtonLayout &desktop();
    // Reads it afresh from the environment and the desktop's settings.
    static VQWindowButtonLayout read();

    // "appmenu:minimize,maximize,close" (the GNOME form; a missing colon means all on the
    // left). Unknown names are skipped; a button named twice counts once. Answers the
    // default layout for an empty or unparsable value.
    static VQWindowButtonLayout fromGnome(const QString &value);
    // kwinrc's letters: I minimise, A maximise, X close (others are skipped).
    static VQWindowButtonLayout fromKWin(const QString &onLeft, const QString &onRight);
    // "toggle-maximize", "minimize", "none", …; anything else we cannot do maximises.
    static DoubleClick gnomeDoubleClick(const QString &value);
    // kwinrc's TitlebarDoubleClickCommand: "Maximize", "Minimize", "Nothing", ….
    static DoubleClick kwinDoubleClick(const QString &value);

    // Element by element: Qt's own list comparison hands an empty list's null data to
    // memcmp, which the undefined-behaviour checks refuse.
    bool operator==(const VQWindowButtonLayout &other) const
    {
        return std::equal(left.cbegin(), left.cend(), other.left.cbegin(), other.left.cend())
            && std::equal(right.cbegin(), right.cend(), other.right.cbegin(), other.right.cend())
            && doubleClick == other.doubleClick;
    }
};

#pragma once

// The window's menu. The window has no menu bar, so the menu hangs off the title bar's ☰
// button, and every command in it also has its shortcut on the window: open files or a
// folder, save, remove images, help, feedback, about, quit. Each entry runs the
// controller's command of the same name.
//
// Threads: main thread only.

#include <QObject>

class QMenu;
class QToolButton;
class VQMainController;
class VQWindow;

class VQMainMenu : public QObject
{
    Q_OBJECT

public:
    VQMainMenu(VQMainController *controller, VQWindow *window, QToolButton *button);

    QMenu *menu() const { return m_menu; }

private:
    QMenu *m_menu = nullptr;
};

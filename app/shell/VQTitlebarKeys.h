#pragma once

// The title bar from the keyboard: Tab reaches its buttons, and keys work from anywhere in
// the window: F10 and the Menu key open the ☰ menu with its first usable entry active, Ctrl+I
// shows the file information, Ctrl+Shift+E the share menu. Each button's tooltip names its
// key in the desktop's form.
//
// Threads: main thread only.

#include <QCoreApplication>
#include <QKeySequence>

class QMenu;
class QToolButton;
class QWidget;

class VQTitlebarKeys
{
    Q_DECLARE_TR_FUNCTIONS(VQTitlebarKeys)

public:
    static QKeySequence fileInformationKey() { return QKeySequence(Qt::CTRL | Qt::Key_I); }
    static QKeySequence shareKey() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E); }

    // Adds the keys to the window and the focus and tooltips to the buttons.
    static void install(QWidget *window, QToolButton *menuButton, QMenu *menu, QToolButton *openButton,
                        QToolButton *saveButton, QToolButton *shareButton, QToolButton *fileInfoButton);

    // "Save (Ctrl+S)", in the person's language and the desktop's key names.
    static QString toolTip(const QString &caption, const QKeySequence &key);
};

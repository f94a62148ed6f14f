#pragma once

// The main window's widgets in their places: the title bar with the menu button and the
// toolbar buttons, the canvas over the strip on the left and the sidebar's place on the
// right. Built once; the caller owns the window, which owns everything else.
//
// Threads: main thread only.

#include <QCoreApplication>

class QToolButton;
class QWidget;
class VQEditorView;
class VQImageBrowserView;
class VQTitlebarView;
class VQWindow;

class VQMainWindowLayout
{
    Q_DECLARE_TR_FUNCTIONS(VQMainWindowLayout)

public:
    // A new window with every part built and laid out.
    static VQMainWindowLayout build();

    VQWindow *window = nullptr;
    QWidget *contentView = nullptr; // the window's content, which takes dropped files
    VQTitlebarView *titlebar = nullptr;
    VQEditorView *editorView = nullptr;
    VQImageBrowserView *imageBrowser = nullptr;
    QWidget *sidebarContainer = nullptr;
    QToolButton *menuButton = nullptr;
    QToolButton *openButton = nullptr;
    QToolButton *saveButton = nullptr;
    QToolButton *shareButton = nullptr;
    QToolButton *fileInfoButton = nullptr;
};

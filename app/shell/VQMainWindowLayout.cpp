/*
 * Builds the main window and every widget in it in one pass, and returns raw pointers to them. The
 * window owns all of them through Qt parenting. The content column stacks the title bar over a
 * horizontal splitter. The title bar holds the menu button, a stretch, then Open, Save, Share and
 * Info. The splitter holds the canvas over the strip on the left and an empty sidebar place on the
 * right. Widgets get object names so they can be looked up by name.
 */
#include "VQMainWindowLayout.h"

#include "VQImageBrowserView.h"
#include "VQTitlebarView.h"
#include "VQToolbarButton.h"
#include "VQWindow.h"
#include "controls/VQStyleKit.h"
#include "editor/VQEditorView.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names the button so it can be found by object name; the parent is the title bar, which owns it.
QToolButton *toolbarButton(QWidget *parent, const QIcon &icon, const QString &text, const QString &name)
{
    auto *button = new VQToolbarButton(icon, text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

VQMainWindowLayout VQMainWindowLayout::build()
{
    VQMainWindowLayout parts;
    auto *window = new VQWindow;
    parts.window = window;
    window->setObjectName(QStringLiteral("mainWindow"));
    window->setWindowTitle(QStringLiteral("Quillon"));
    window->setWindowIcon(VQStyleKit::applicationIcon());
    // Opening size 1180 by 780; the window cannot be shrunk below 720 by 480.
    window->resize(1180, 780);
    window->setMinimumSize(720, 480);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("contentView"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // No margins or spacing, so the title bar and the splitter meet edge to edge and fill the
    // window.
    contentLayout->setSpacing(0);

    // Title bar: the window's buttons sit over its ends, where the desktop puts them (placed
    // by the window); the bar's own buttons keep clear of them.
    auto *titlebar = new VQTitlebarView(content);
    parts.titlebar = titlebar;
    auto *bar = new QHBoxLayout(titlebar);
    // Horizontal padding is the room the window reserves for its own buttons plus 10 px. For
    // example, a left margin of 70 and a right margin of 0 give contents margins of 80, 4, 10, 4.
    const auto keepClearOfWindowButtons = [window, bar] {
        const QMargins room = window->buttonMargins();
        bar->setContentsMargins(room.left() + 10, 4, room.right() + 10, 4);
    };
    // Runs once now, because the signal only reports later changes. Using the title bar as the
    // connection's context drops the connection when the title bar is destroyed.
    keepClearOfWindowButtons();
    QObject::connect(window, &VQWindow::buttonMarginsChanged, titlebar, keepClearOfWindowButtons);
    bar->setSpacing(6);
    auto *menuButton = new QToolButton(titlebar);
    parts.menuButton = menuButton;
    menuButton->setObjectName(QStringLiteral("menuButton"));
    menuButton->setAutoRaise(true);
    menuButton->setFocusPolicy(Qt::NoFocus);
    menuButton->setToolTip(tr("Menu"));
    menuButton->setText(QStringLiteral("\u2630"));
    menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // InstantPopup opens the button's menu on press; the menu itself is attached later by whoever
    // sets it on the button.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    parts.openButton = toolbarButton(titlebar, VQStyleKit::imageOfOpenButton(), tr("Open"),
                                     QStringLiteral("openToolbarButton"));
    parts.saveButton = toolbarButton(titlebar, VQStyleKit::imageOfSaveButton(), tr("Save"),
                                     QStringLiteral("saveToolbarButton"));
    parts.shareButton = toolbarButton(titlebar, VQStyleKit::imageOfShareButton(), tr("Share"),
                                      QStringLiteral("shareToolbarButton"));
    // The file-information glyph is a light template of its own: no plate under it.
    auto *fileInfoButton = new QToolButton(titlebar);
    parts.fileInfoButton = fileInfoButton;
    fileInfoButton->setObjectName(QStringLiteral("fileInfoButton"));
    fileInfoButton->setAutoRaise(true);
    fileInfoButton->setFocusPolicy(Qt::NoFocus);
    fileInfoButton->setIcon(VQStyleKit::imageOfFileinfoTemplateButton());
    fileInfoButton->setIconSize(QSize(22, 22));
    fileInfoButton->setText(tr("Info"));
    fileInfoButton->setToolTip(tr("File Information"));
    // Without an icon the button falls back to showing its "Info" text, so it never shows as an
    // empty button.
    fileInfoButton->setToolButtonStyle(fileInfoButton->icon().isNull() ? Qt::ToolButtonTextOnly
                                                                       : Qt::ToolButtonIconOnly);
    bar->addWidget(menuButton);
    // The stretch pushes the four buttons after it to the far end of the bar, leaving the menu
    // button alone at the start.
    bar->addStretch(1);
    bar->addWidget(parts.openButton);
    bar->addWidget(parts.saveButton);
    bar->addWidget(parts.shareButton);
    bar->addWidget(fileInfoButton);
    contentLayout->addWidget(titlebar);

    // Canvas over strip on the left, the sidebar's place on the right.
    auto *splitter = new QSplitter(Qt::Horizontal, content);
    splitter->setObjectName(QStringLiteral("splitView"));
    // Neither side can be dragged shut; the sidebar place cannot go narrower than its 300 px
    // minimum.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    auto *column = new QWidget(splitter);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    parts.editorView = new VQEditorView(column);
    parts.editorView->setObjectName(QStringLiteral("editorView"));
    parts.editorView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    parts.imageBrowser = new VQImageBrowserView(column);
    // Stretch 1 gives the canvas all the height the strip does not take.
    columnLayout->addWidget(parts.editorView, 1);
    columnLayout->addWidget(parts.imageBrowser);
    auto *sidebarContainer = new QWidget(splitter);
    parts.sidebarContainer = sidebarContainer;
    sidebarContainer->setObjectName(QStringLiteral("sidebarContainer"));
    sidebarContainer->setMinimumWidth(300);
    // Filling with the palette's Window colour paints the sidebar place in the preset background
    // even where no sidebar widget covers it.
    sidebarContainer->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebarContainer->palette();
    sidebarPalette.setColor(QPalette::Window, VQStyleKit::presetVCBackgroundColor());
    sidebarContainer->setPalette(sidebarPalette);
    auto *sidebarLayout = new QVBoxLayout(sidebarContainer);
    // Left empty here; the layout has no margins so a widget added later fills the place.
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(column);
    splitter->addWidget(sidebarContainer);
    // When the window is resized, the extra width goes to the left column and the sidebar place
    // keeps its width.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The canvas takes all the room the sidebar leaves.
    splitter->setSizes({100000, sidebarContainer->minimumWidth()});
    contentLayout->addWidget(splitter, 1);
    window->setContentView(content);
    window->setMoveArea(titlebar);
    parts.contentView = content;
    // The window opens with the keys on the picture, not on the first title-bar button.
    parts.editorView->setFocus();
    return parts;
}

/*
 * Builds the menu that pops up from the title-bar button and ties each entry to a controller
 * command. Each entry is a QAction whose shortcut is scoped to the window. Each action is also
 * added to the window, so its shortcut works while the menu is closed. The menu is a child of the
 * button, and this object is a child of the controller.
 */
#include "VQMainMenu.h"

#include "VQMainController.h"
#include "VQWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

VQMainMenu::VQMainMenu(VQMainController *controller, VQWindow *window, QToolButton *button)
    : QObject(controller)
{
    m_menu = new QMenu(button);
    // The returned action goes unused by the callers; the lambda holds controller, window and this
    // only for the constructor's run.
    auto add = [controller, window, this](const QString &text, const QKeySequence &key, auto slot) {
        QAction *action = m_menu->addAction(text);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, controller, slot);
        window->addAction(action);
        return action;
    };
    add(tr("Open Files\u2026"), QKeySequence::Open, &VQMainController::openButtonPressed);
    add(tr("Open Folder\u2026"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &VQMainController::openFolderPressed);
    add(tr("Save\u2026"), QKeySequence::Save, &VQMainController::saveButtonPressed);
    m_menu->addSeparator();
    // An empty QKeySequence leaves the entry without a shortcut, though it is still added to the
    // window.
    add(tr("Remove Selected Images"), QKeySequence(), &VQMainController::removeSelectedImages);
    add(tr("Remove All Images"), QKeySequence(), &VQMainController::removeAllImages);
    m_menu->addSeparator();
    add(tr("Quillon Help"), QKeySequence(Qt::Key_F1), &VQMainController::showHelp);
    add(tr("Send Feedback"), QKeySequence(), &VQMainController::sendFeedback);
    add(tr("About Quillon"), QKeySequence(), &VQMainController::showAbout);
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(tr("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    // Quit closes the window directly rather than going through a controller command.
    connect(quit, &QAction::triggered, window, &QWidget::close);
    window->addAction(quit);
    button->setMenu(m_menu);
}

#include "VQTitlebarKeys.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

QString VQTitlebarKeys::toolTip(const QString &caption, const QKeySequence &key)
{
    if (key.isEmpty())
        return caption;
    return tr("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText));
}

void VQTitlebarKeys::install(QWidget *window, QToolButton *menuButton, QMenu *menu, QToolButton *openButton,
                             QToolButton *saveButton, QToolButton *shareButton, QToolButton *fileInfoButton)
{
    const auto addKeys = [window](const QList<QKeySequence> &keys, auto handler) {
        auto *action = new QAction(window);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, window, handler);
        window->addAction(action);
    };

    // The menu opens under its button, ready for the arrow keys.
    addKeys({QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_Menu)}, [menuButton, menu] {
        if (menu->isVisible() || !menuButton->isEnabled())
            return;
        menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
        for (QAction *action : menu->actions()) {
            if (action->isEnabled() && !action->isSeparator() && action->isVisible()) {
                menu->setActiveAction(action);
                break;
            }
        }
    });
    // The buttons do what a click does, and nothing while they are disabled.
    addKeys({fileInformationKey()}, [fileInfoButton] { fileInfoButton->click(); });
    addKeys({shareKey()}, [shareButton] { shareButton->click(); });

    // Named for screen readers by what they do, before the tooltips gain their keys.
    menuButton->setAccessibleName(menuButton->toolTip());
    fileInfoButton->setAccessibleName(fileInfoButton->toolTip());
    for (QToolButton *button : {openButton, saveButton, shareButton})
        button->setAccessibleName(button->text());

    menuButton->setToolTip(toolTip(menuButton->toolTip(), QKeySequence(Qt::Key_F10)));
    openButton->setToolTip(toolTip(openButton->text(), QKeySequence(QKeySequence::Open)));
    saveButton->setToolTip(toolTip(saveButton->text(), QKeySequence(QKeySequence::Save)));
    shareButton->setToolTip(toolTip(shareButton->text(), shareKey()));
    fileInfoButton->setToolTip(toolTip(fileInfoButton->toolTip(), fileInformationKey()));
    for (QToolButton *button : {menuButton, openButton, saveButton, shareButton, fileInfoButton}) {
        // Tab reaches them; a click leaves the focus where it was (on the canvas, say).
        button->setFocusPolicy(Qt::TabFocus);
    }
}

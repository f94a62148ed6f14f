#include "VQEditingController.h"

#include "controls/VQEditingNotifications.h"
#include "editor/VQEditorView.h"
#include "VQMainController.h"
#include "runtime/VQNotificationCenter.h"
#include "pipeline/VQPresetManager.h"
#include "VQPresetListModel.h"
#include "VQPresetViewController.h"
#include "VQUndoHistory.h"
#include "VQWatermarkTableViewController.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>

VQEditingController::VQEditingController(VQMainController *controller)
    : QObject(controller), m_controller(controller), m_sidebar(new VQPresetViewController(this)),
      m_history(new VQUndoHistory(controller->presetManager(), this))
{
    controller->setSidebar(m_sidebar);

    // Every action of a person is one step: the canvas's gestures, the sidebar's and the
    // list's edits act on the current preset; the preset list's on the whole store.
    m_history->setCurrentPresetProvider([sidebar = m_sidebar] { return sidebar->currentPreset(); });
    VQEditorView *canvas = controller->editorView();
    m_history->setGeometryProvider([canvas = QPointer<VQEditorView>(canvas)](const VQPresetPtr &preset) {
        // The placements the canvas derives for the photo shown are part of what is recorded.
        if (canvas && canvas->hasImage() && preset == canvas->preset())
            preset->setWatermarkBounds(canvas->scaledImageFrame());
    });
    connect(canvas, &VQEditorView::presetChangeBegan, m_history, &VQUndoHistory::beginStep);
    connect(canvas, &VQEditorView::presetChangeEnded, m_history, &VQUndoHistory::endStep);
    connect(m_sidebar, &VQPresetViewController::editBegan, m_history, &VQUndoHistory::beginStep);
    connect(m_sidebar, &VQPresetViewController::editEnded, m_history, &VQUndoHistory::endStep);
    connect(m_sidebar, &VQPresetViewController::storeEditBegan, m_history, &VQUndoHistory::beginStoreStep);
    connect(m_sidebar, &VQPresetViewController::storeEditEnded, m_history, &VQUndoHistory::endStep);
    connect(m_sidebar->presetListModel(), &VQPresetListModel::editBegan, m_history, &VQUndoHistory::beginStoreStep);
    connect(m_sidebar->presetListModel(), &VQPresetListModel::editEnded, m_history, &VQUndoHistory::endStep);

    connect(m_history, &VQUndoHistory::presetShouldBecomeCurrent, this, &VQEditingController::makeCurrent);
    connect(m_history, &VQUndoHistory::presetsRestored, this, [this] { presetsRestored(); });

    // The store took in what another program changed (or started afresh): the change is no
    // step of the history (steps hold only what the person's own actions changed, per
    // preset), and the sidebar and canvas show the list as it is now.
    const auto fromThisStore = [controller](const VQNotification &note) {
        const auto *sender = std::any_cast<const VQPresetManager *>(&note.object);
        return sender && *sender == controller->presetManager().get();
    };
    VQNotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(kVQPresetStoreDidReload), [this, fromThisStore](const VQNotification &note) {
            if (fromThisStore(note))
                presetsRestored(false);
        });

    // Undo and Redo head the window's menu, named after the step they take back or again.
    QUndoStack *stack = m_history->undoStack();
    m_undo = new QAction(tr("Undo"), this);
    m_redo = new QAction(tr("Redo"), this);
    m_undo->setShortcuts(QKeySequence::Undo);
    // The platform's redo keys, and Ctrl+Shift+Z where the platform has other ones; each
    // key once, or none of them would fire.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence shiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    if (!redoKeys.contains(shiftZ))
        redoKeys.prepend(shiftZ);
    m_redo->setShortcuts(redoKeys);
    connect(m_undo, &QAction::triggered, m_history, &VQUndoHistory::undo);
    connect(m_redo, &QAction::triggered, m_history, &VQUndoHistory::redo);
    const auto update = [this, stack] {
        m_undo->setEnabled(stack->canUndo());
        m_redo->setEnabled(stack->canRedo());
        m_undo->setText(stack->canUndo() ? tr("Undo %1").arg(stack->undoText()) : tr("Undo"));
        m_redo->setText(stack->canRedo() ? tr("Redo %1").arg(stack->redoText()) : tr("Redo"));
    };
    connect(stack, &QUndoStack::indexChanged, this, update);
    connect(stack, &QUndoStack::canUndoChanged, this, update);
    connect(stack, &QUndoStack::canRedoChanged, this, update);
    update();
    for (QAction *action : {m_undo, m_redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        controller->window()->addAction(action);
    }
    // Typing in a field of the window is a step of the window's history: the fields leave
    // Ctrl+Z and the redo keys to it rather than undoing only themselves.
    qApp->installEventFilter(this);
    if (QMenu *menu = controller->menuButton() ? controller->menuButton()->menu() : nullptr) {
        QAction *first = menu->actions().value(0);
        menu->insertAction(first, m_undo);
        menu->insertAction(first, m_redo);
        menu->insertSeparator(first);
    }
}

VQEditingController::~VQEditingController() = default;

bool VQEditingController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field || field->window() != m_controller->window())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)
        || key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z)) {
        event->ignore(); // the window's shortcut takes the key
        return true;
    }
    return false;
}

void VQEditingController::makeCurrent(const QUuid &uuid)
{
    const VQPresetPtr current = m_sidebar->currentPreset();
    if (current && current->uuid() == uuid)
        return;
    VQPresetListModel *list = m_sidebar->presetListModel();
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->presetAt(row)->uuid() == uuid) {
            m_sidebar->selectPresetAtIndex(row);
            VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQPresetSelected),
                                                                  std::any(list->presetAt(row)));
            return;
        }
}

void VQEditingController::presetsRestored(bool save)
{
    // The list of presets may have changed under the sidebar: show it afresh, keeping the
    // current preset where it still exists.
    const VQPresetPtr current = m_sidebar->currentPreset();
    VQPresetListModel *list = m_sidebar->presetListModel();
    list->reload();
    int row = current ? list->rowOfPreset(current) : -1;
    if (row < 0) {
        row = 0;
        if (const VQPresetPtr first = list->presetAt(0))
            VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQPresetSelected),
                                                                  std::any(first));
    }
    m_sidebar->selectPresetAtIndex(row);
    m_sidebar->tableViewController()->reload();
    m_sidebar->configureResizeControls();
    if (save)
        m_controller->presetChanged();
    else
        m_controller->editorView()->update();
}

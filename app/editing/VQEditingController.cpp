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
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>

VQEditingController::VQEditingController(VQMainController *controller)
    : QObject(controller), m_controller(controller), m_sidebar(new VQPresetViewController(this)),
      m_history(new VQUndoHistory(controller->presetManager(), this))
{
    controller->setSidebar(m_sidebar);

    // Gestures become single steps.
    VQEditorView *canvas = controller->editorView();
    connect(canvas, &VQEditorView::presetChangeBegan, m_history, &VQUndoHistory::beginGesture);
    connect(canvas, &VQEditorView::presetChangeEnded, m_history, &VQUndoHistory::endGesture);
    connect(m_sidebar, &VQPresetViewController::editBegan, m_history, &VQUndoHistory::beginGesture);
    connect(m_sidebar, &VQPresetViewController::editEnded, m_history, &VQUndoHistory::endGesture);
    connect(m_sidebar->presetListModel(), &VQPresetListModel::presetRenamed, m_history, &VQUndoHistory::settle);
    // Edits outside gestures (typing, colours) settle into a step once they pause.
    for (const char *name : {kVQWatermarkConfigurationChanged, kVQPresetChanged, kVQPresetShouldSave})
        VQNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name),
                                                          [this](const VQNotification &) { m_history->noteChange(); });

    connect(m_history, &VQUndoHistory::presetShouldBecomeCurrent, this, &VQEditingController::makeCurrent);
    connect(m_history, &VQUndoHistory::presetsRestored, this, [this] { presetsRestored(); });

    // The store took in what another program changed (or started afresh): the window's own
    // pending edits become a step first, the change itself is no step of the history, and
    // the sidebar and canvas show the list as it is now.
    const auto fromThisStore = [controller](const VQNotification &note) {
        const auto *sender = std::any_cast<const VQPresetManager *>(&note.object);
        return sender && *sender == controller->presetManager().get();
    };
    VQNotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(kVQPresetStoreWillReload), [this, fromThisStore](const VQNotification &note) {
            if (fromThisStore(note))
                m_history->settle();
        });
    VQNotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(kVQPresetStoreDidReload), [this, fromThisStore](const VQNotification &note) {
            if (!fromThisStore(note))
                return;
            m_history->rebase();
            presetsRestored(false);
        });

    // Undo and Redo head the window's menu.
    QUndoStack *stack = m_history->undoStack();
    m_undo = stack->createUndoAction(this, tr("Undo"));
    m_redo = stack->createRedoAction(this, tr("Redo"));
    m_undo->setShortcut(QKeySequence::Undo);
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
    for (QAction *action : {m_undo, m_redo}) {
        action->setShortcutContext(Qt::WindowShortcut);
        controller->window()->addAction(action);
    }
    if (QMenu *menu = controller->menuButton() ? controller->menuButton()->menu() : nullptr) {
        QAction *first = menu->actions().value(0);
        menu->insertAction(first, m_undo);
        menu->insertAction(first, m_redo);
        menu->insertSeparator(first);
    }
}

VQEditingController::~VQEditingController() = default;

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

/*
 * Owns the model, the preset manager, the strip's data source and the importer, and builds and
 * wires the main window lazily on the first window() call; most entry points call window() first
 * so the widgets exist. Images come in through the importer, and when an add finishes the strip is
 * reloaded and follows the canvas. Removing, saving and sharing act on model rows. The canvas
 * shows row m_currentImageIndex; showShownImageInStrip keeps the strip's selection in step with
 * it, while m_followingCanvas stops that selection change from coming back as a user choice.
 * Notification handlers are moved onto the main thread, and a filter on the window holds back
 * closing while a save runs.
 */
#include "VQMainController.h"

#include "editor/VQEditorView.h"
#include "VQFileInfoViewController.h"
#include "pipeline/VQFilenamePattern.h"
#include "VQImageBrowserDatasource.h"
#include "VQImageBrowserView.h"
#include "VQImageImporter.h"
#include "VQMainMenu.h"
#include "VQMainWindowLayout.h"
#include "VQTitlebarKeys.h"
#include "VQNoticeBar.h"
#include "pipeline/VQModel.h"
#include "runtime/VQNotificationCenter.h"
#include "pipeline/VQPresetManager.h"
#include "VQPresetSidebar.h"
#include "VQPresetStoreMonitor.h"
#include "VQSaveAccessory.h"
#include "pipeline/VQSaveManager.h"
#include "VQSavePanel.h"
#include "VQSaveProgressController.h"
#include "VQShareController.h"
#include "VQSheet.h"
#include "VQTitlebarView.h"
#include "VQUserDefaults.h"
#include "VQWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs f on the main thread: now when called there, else queued on the receiver.
template <typename F>
void onMainThread(QObject *receiver, F f)
{
    // Runs f at once on the receiver's own thread. From any other thread f is queued and runs
    // later, so the caller cannot rely on it having run when this returns.
    if (QThread::currentThread() == receiver->thread())
        f();
    else
        QMetaObject::invokeMethod(receiver, std::move(f), Qt::QueuedConnection);
}


} // namespace

// The model is shared with the importer and the data source. The window is not built here but on
// the first window() call.
VQMainController::VQMainController(bool scheduleSweep, QObject *parent)
    : QObject(parent),
      m_model(std::make_shared<VQModel>()),
      m_presetManager(std::make_shared<VQPresetManager>(scheduleSweep)),
      m_datasource(new VQImageBrowserDatasource(this)),
      m_importer(new VQImageImporter(m_model, this))
{
    m_datasource->setModel(m_model);
}

VQMainController::~VQMainController()
{
    // Observers are removed first, so no notification handler runs against a controller that is
    // being destroyed.
    VQNotificationCenter::defaultCenter().removeObserver(this);
    // The window's content must not reach the importer while the window is half destroyed.
    m_importer->unwatchDrops();
    if (m_window)
        m_window->removeEventFilter(this);
    // Deleted in this order: the file-info view before the window it was created for.
    delete m_fileInfo;
    delete m_window;
}

VQWindow *VQMainController::window()
{
    // Built and wired only once, on the first call; later calls just return the window.
    if (!m_window) {
        buildWindow();
        wire();
    }
    return m_window;
}

void VQMainController::buildWindow()
{
    // The widget pointers are copied out of the layout result, which is not kept.
    const VQMainWindowLayout layout = VQMainWindowLayout::build();
    m_window = layout.window;
    m_titlebar = layout.titlebar;
    m_editorView = layout.editorView;
    m_imageBrowser = layout.imageBrowser;
    m_sidebarContainer = layout.sidebarContainer;
    m_menuButton = layout.menuButton;
    m_openButton = layout.openButton;
    m_saveButton = layout.saveButton;
    m_shareButton = layout.shareButton;
    m_fileInfoButton = layout.fileInfoButton;
    // Files dropped anywhere else on the window are taken too.
    m_importer->watchDrops(layout.contentView);
    m_menu = new VQMainMenu(this, m_window, m_menuButton);
    m_share = new VQShareController(m_editorView, m_shareButton, m_window, this);
    m_fileInfo = new VQFileInfoViewController(m_window);
    VQTitlebarKeys::install(m_window, m_menuButton, m_menu->menu(), m_openButton, m_saveButton, m_shareButton,
                            m_fileInfoButton);
    // Lets eventFilter see the window's close events.
    m_window->installEventFilter(this);
    m_notice = new VQNoticeBar(m_editorView);
    m_notice->setObjectName(QStringLiteral("noticeBar"));
    // Dismissing the notice forgets the listed files, so the next rejection starts a fresh list.
    connect(m_notice, &VQNoticeBar::dismissed, this, [this] { m_leftOut.clear(); });
}
void VQMainController::wire()
{
    // The share button acts on press, not on release.
    connect(m_shareButton, &QAbstractButton::pressed, this, &VQMainController::shareButtonPressed);
    connect(m_openButton, &QAbstractButton::clicked, this, &VQMainController::openButtonPressed);
    connect(m_saveButton, &QAbstractButton::clicked, this, &VQMainController::saveButtonPressed);
    connect(m_fileInfoButton, &QAbstractButton::clicked, this, &VQMainController::fileinfoButtonPressed);

    // Each finished add reloads the strip, selects and scrolls to the shown image, and tells
    // listeners.
    connect(m_importer, &VQImageImporter::imagesAdded, this, [this] {
        m_datasource->reloadData();
        showShownImageInStrip();
        emit imagesChanged();
    });
    connect(m_importer, &VQImageImporter::urlsDropped, this, &VQMainController::addImageURLs);
    connect(m_importer, &VQImageImporter::filesLeftOut, this, &VQMainController::showFilesLeftOut);
    connect(m_share, &VQShareController::saveAsRequested, this, &VQMainController::saveShownImageTo);

    m_imageBrowser->setDatasource(m_datasource);
    connect(m_imageBrowser, &VQImageBrowserView::selectionDidChange, this, &VQMainController::imageBrowserSelectionDidChange);
    connect(m_imageBrowser, &VQImageBrowserView::imagesDropped, this, &VQMainController::addImageURLs);
    // The rows carried by the signal are not used; the strip's current selection is removed
    // instead.
    connect(m_imageBrowser, &VQImageBrowserView::removeImagesRequested, this, [this](const QList<int> &) { removeSelectedImages(); });
    connect(m_imageBrowser, &VQImageBrowserView::cellRightClicked, this, [this](int, const QPoint &at) {
        // The menu deletes itself when closed, and its action removes the whole selection,
        // whichever row was clicked.
        auto *menu = new QMenu(tr("Remove"), m_window);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu->addAction(tr("Remove")), &QAction::triggered, this, &VQMainController::removeSelectedImages);
        menu->popup(at);
    });
    connect(m_imageBrowser, &VQImageBrowserView::backgroundRightClicked, this, [this](const QPoint &at) {
        // An empty batch gets no "Remove All" menu.
        if (m_model->count() == 0)
            return;
        auto *menu = new QMenu(tr("Remove All"), m_window);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu->addAction(tr("Remove All")), &QAction::triggered, this, &VQMainController::removeAllImages);
        menu->popup(at);
    });

    connect(m_editorView, &VQEditorView::imagesDropped, this, &VQMainController::addImageURLs);
    connect(m_editorView, &VQEditorView::presetShouldReloadWatermarks, this, [this] {
        if (m_sidebar)
            m_sidebar->reloadWatermarks();
    });
    connect(m_editorView, &VQEditorView::watermarkClicked, this, [this](const VQWatermarkPtr &watermark, int index) {
        if (m_sidebar)
            m_sidebar->showConfigurationForWatermark(watermark, index);
    });

    connect(m_window, &VQWindow::resized, m_editorView, &VQEditorView::windowDidResize);
    connect(m_window, &VQWindow::devicePixelRatioChanged, this, [this] {
        if (m_sidebar && m_sidebar->contentView())
            m_sidebar->contentView()->update();
        m_editorView->update();
    });

    // The six notifications; each handler runs on the main thread.
    auto &center = VQNotificationCenter::defaultCenter();
    // A notification can arrive on any thread; onMainThread runs the handler directly on the main
    // thread and queues it from anywhere else.
    center.addObserver(this, QString::fromLatin1(kVQModelChanged), [this](const VQNotification &) {
        onMainThread(this, [this] { modelChanged(); });
    });
    // Both watermark notifications share one handler, which only repaints the canvas.
    for (const char *name : {kVQWatermarkSelectionChanged, kVQWatermarkConfigurationChanged})
        center.addObserver(this, QString::fromLatin1(name), [this](const VQNotification &) {
            onMainThread(this, [this] { watermarkChanged(); });
        });
    center.addObserver(this, QString::fromLatin1(kVQPresetChanged), [this](const VQNotification &) {
        onMainThread(this, [this] { presetChanged(); });
    });
    center.addObserver(this, QString::fromLatin1(kVQPresetShouldSave), [this](const VQNotification &) {
        onMainThread(this, [this] { presetShouldSave(); });
    });
    center.addObserver(this, QString::fromLatin1(kVQPresetSelected), [this](const VQNotification &note) {
        // The payload must hold a non-null preset; any other payload is ignored.
        const VQPresetPtr *preset = std::any_cast<VQPresetPtr>(&note.object);
        if (!preset || !*preset)
            return;
        // The preset is copied into the lambda, so it stays alive until the queued call runs.
        onMainThread(this, [this, chosen = *preset] { userSelectedPreset(chosen); });
    });

    // There is no image yet, so the file-info button starts disabled.
    setFileInfoEnabled(false);

    // What is wrong with the store shows in the window; changes other programs make to it
    // are taken in as they happen.
    m_storeMonitor = new VQPresetStoreMonitor(m_presetManager, m_window->contentView(),
                                              qobject_cast<QBoxLayout *>(m_editorView->parentWidget()->layout()), this);
    connect(m_storeMonitor, &VQPresetStoreMonitor::quitRequested, m_window, &QWidget::close);
    // The store is first checked on the next pass of the event loop, after the wiring has
    // finished.
    QTimer::singleShot(0, m_storeMonitor, &VQPresetStoreMonitor::check);
    m_presetManager->watchForChanges();
}


void VQMainController::setSidebar(VQPresetSidebar *sidebar)
{
    // Builds the window first, so the sidebar container exists for the sidebar's view.
    window();
    m_sidebar = sidebar;
    // A null sidebar is stored as null; the other handlers check m_sidebar before they use it.
    if (!sidebar)
        return;
    if (QWidget *view = sidebar->contentView())
        m_sidebarContainer->layout()->addWidget(view);
    sidebar->setModel(m_model);
    sidebar->setPresetManager(m_presetManager);
    sidebar->setDelegate(this);
}

VQPresetPtr VQMainController::currentPreset() const
{
    // Choices in order: the sidebar's preset, the canvas's preset, the preset stored as last used,
    // then the first preset. addImages handles a null result.
    if (m_sidebar)
        if (VQPresetPtr preset = m_sidebar->currentPreset())
            return preset;
    if (m_editorView && m_editorView->preset())
        return m_editorView->preset();
    const QString lastUsed = VQUserDefaults::value(QString::fromLatin1(kVQLastUsedPresetKey)).toString();
    if (!lastUsed.isEmpty())
        if (VQPresetPtr preset = m_presetManager->presetWithName(lastUsed))
            return preset;
    return m_presetManager->presetAtIndex(0);
}

// Adding images --------------------------------------------------------------------------

void VQMainController::addImages(const QStringList &paths)
{
    // An empty list reads nothing, so a cancelled dialog does nothing.
    if (paths.isEmpty())
        return;
    window();
    const VQPresetPtr preset = currentPreset();
    // With no preset, the images are added under a null UUID.
    m_importer->addImages(paths, preset ? preset->uuid() : QUuid());
}
void VQMainController::addImageURLs(const QList<QUrl> &urls)
{
    // Only local files pass; web addresses in a drop are left out.
    addImages(VQImageImporter::localPaths(urls));
}
void VQMainController::openFiles(const QStringList &paths) { addImages(paths); }

QStringList VQMainController::openNameFilters() { return VQImageImporter::openNameFilters(); }

void VQMainController::openButtonPressed()
{
    // No dialog opens while a sheet covers the content.
    if (VQSheet::sheetOver(m_window ? m_window->contentView() : nullptr))
        return;
    addImages(m_importer->chooseFiles(window()));
}

void VQMainController::openFolderPressed()
{
    if (VQSheet::sheetOver(m_window ? m_window->contentView() : nullptr))
        return;
    const QString folder = m_importer->chooseFolder(window());
    // An empty result means the dialog was cancelled.
    if (!folder.isEmpty())
        addImages({folder});
}

// Showing ----------------------------------------------------------------------------------

void VQMainController::showFilesLeftOut(const QList<VQModel::Rejection> &rejected)
{
    // Files left out by adds that follow each other add to the message while it is up.
    for (const VQModel::Rejection &file : rejected) {
        // Lines are compared by their full text, so a file rejected again for the same reason is
        // listed once. With 3 distinct lines the notice reads "3 files could not be added".
        const QString line = tr("%1: %2").arg(QDir::toNativeSeparators(file.path), file.reason);
        if (!m_leftOut.contains(line))
            m_leftOut << line;
    }
    if (m_leftOut.isEmpty())
        return;
    const qsizetype count = m_leftOut.size();
    m_notice->showNotice(count == 1 ? tr("1 file could not be added") : tr("%1 files could not be added").arg(count),
                         m_leftOut);
}

void VQMainController::setFileInfoEnabled(bool enabled)
{
    // Disabling also hides the file-info panel if it exists.
    m_fileInfoButton->setEnabled(enabled);
    if (!enabled && m_fileInfo)
        m_fileInfo->hide();
}

void VQMainController::setEditorViewImageToImageAtIndex(qsizetype index)
{
    // An out-of-range index is ignored and leaves m_currentImageIndex unchanged.
    if (index < 0 || index >= m_model->count())
        return;
    m_currentImageIndex = index;
    const auto object = m_model->objectAtIndex(index);
    // The preset is found from the image's own preset ID, and the canvas and the strip both get
    // it, even when it is null.
    const VQPresetPtr preset = object ? m_presetManager->presetWithID(object->presetID()) : nullptr;
    m_editorView->setPreset(preset);
    m_imageBrowser->setPreset(preset);
    // The canvas gets a new source only when the data source has an item for the row and that item
    // yields an image source.
    if (const auto item = m_datasource->itemAtIndex(int(index)))
        if (const auto source = item->copyCGImageSource())
            m_editorView->setSource(source, item->url());
    m_editorView->update();
    showShownImageInStrip();
}

void VQMainController::showShownImageInStrip()
{
    // The strip follows the canvas: the shown image is selected (a selection that holds it
    // already stays as it is) and scrolled into view.
    const int row = int(m_currentImageIndex);
    // Does nothing when the strip has no model or the shown row is outside it, for example after
    // the batch was emptied.
    if (!m_imageBrowser->model() || row < 0 || row >= m_imageBrowser->model()->rowCount())
        return;
    if (!m_imageBrowser->selectionIndexes().contains(row)) {
        // m_followingCanvas is true only inside this block and is restored when the block ends, so
        // imageBrowserSelectionDidChange ignores the selection change made here.
        const QScopedValueRollback<bool> quiet(m_followingCanvas, true);
        m_imageBrowser->setSelectionIndexes({row}, false);
    }
    m_imageBrowser->scrollTo(m_imageBrowser->model()->index(row, 0));
}

void VQMainController::modelChanged()
{
    const qsizetype count = m_model->count();
    if (count == 0)
        return;
    // On the first image the canvas gets the first preset if it has none, file info is enabled,
    // and row 0 is shown. Otherwise the last row, the newest, is shown; with 5 images that is row
    // 4.
    if (!m_editorView->hasImage()) {
        if (!m_editorView->preset())
            m_editorView->setPreset(m_presetManager->presetAtIndex(0));
        setFileInfoEnabled(true);
        setEditorViewImageToImageAtIndex(0);
    } else {
        setEditorViewImageToImageAtIndex(count - 1);
    }
}

void VQMainController::imageBrowserSelectionDidChange()
{
    // Selection changes caused by following the canvas are not treated as user choices.
    if (m_followingCanvas)
        return;
    const QList<int> rows = m_imageBrowser->selectionIndexes();
    // The lowest selected row is shown when several are selected.
    if (!rows.isEmpty())
        setEditorViewImageToImageAtIndex(rows.first());
    // When the batch is empty, the canvas drops its image and file info is disabled.
    if (m_model->count() == 0 && m_editorView->hasImage()) {
        m_editorView->setSource(nullptr);
        m_editorView->update();
        setFileInfoEnabled(false);
    }
}

// Removing ---------------------------------------------------------------------------------

void VQMainController::removeSelectedImages() { removeImagesAtIndexes(m_imageBrowser->selectionIndexes()); }

void VQMainController::removeAllImages()
{
    QList<int> rows;
    for (qsizetype i = 0, n = m_model->count(); i < n; ++i)
        rows << int(i);
    removeImagesAtIndexes(rows);
}

void VQMainController::removeImagesAtIndexes(QList<int> rows)
{
    // The batch behind a sheet stays as it is until the sheet has ended.
    if (m_window && VQSheet::sheetOver(m_window->contentView()))
        return;
    // Sorted in descending order, then duplicates removed, so each removal leaves the rows still
    // to remove in place. Example: {1, 3, 3} becomes {3, 1}; row 3 goes first, and row 1 still
    // names the same image.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    // Checked before removing, against the rows as they were.
    const bool removedShown = rows.contains(int(m_currentImageIndex));
    qsizetype removedBefore = 0;
    for (int row : rows) {
        // Out-of-range rows are skipped. removedBefore counts removed rows above the shown one: if
        // row 4 is shown and rows 1 and 2 are removed, it becomes row 2.
        if (row < 0 || row >= m_model->count())
            continue;
        if (row < m_currentImageIndex)
            ++removedBefore;
        // The data source entry is dropped by the row's path, which is read from the model, so
        // this must come before the model row is removed.
        m_datasource->removeObjectForKey(m_model->URLAtIndex(row));
        m_model->removeObjectAtIndex(row);
    }
    m_datasource->reloadData();
    emit imagesChanged();
    if (removedShown) {
        // Deferred to the next event loop pass. Row 0 is then selected and handled as a selection
        // change, which shows it, or clears the canvas if the batch is now empty.
        QTimer::singleShot(0, this, [this] {
            m_currentImageIndex = 0;
            m_imageBrowser->setSelectionIndexes({0}, false);
            imageBrowserSelectionDidChange();
        });
    } else {
        // The canvas keeps its image; the index follows it to its new place.
        m_currentImageIndex -= removedBefore;
    }
}

// Saving -----------------------------------------------------------------------------------

void VQMainController::saveButtonPressed()
{
    window();
    QWidget *host = m_window->contentView();
    // No save on an empty batch or while a sheet is up.
    if (m_model->count() == 0 || VQSheet::sheetOver(host))
        return;
    auto *accessory = new VQSaveAccessory;
    // The accessory shows its example name using the first image's file name.
    accessory->setExampleFileName(QFileInfo(m_model->URLAtIndex(0)).fileName());
    auto *panel = new VQSavePanel(accessory);
    VQSheet *sheet = VQSheet::beginSheet(panel, host);
    sheet->setEscapeButton(panel->cancelButton());
    // Cancelling only ends the sheet.
    connect(panel, &VQSavePanel::rejected, sheet, &VQSheet::end);
    connect(panel, &VQSavePanel::accepted, this, [this, sheet, accessory](const QString &folder) {
        // The pattern outlives the accessory, which goes with its sheet.
        auto pattern = std::make_shared<VQFilenamePattern>(*accessory->pattern());
        sheet->end();
        QList<qsizetype> indexes;
        // Every row is saved, in model order.
        for (qsizetype i = 0, n = m_model->count(); i < n; ++i)
            indexes << i;
        auto manager = VQSaveManager::saveManagerWithURL(folder);
        manager->setModel(m_model);
        manager->setPresetManager(m_presetManager);
        manager->setFilenamePattern(pattern);
        beginSave(manager, indexes);
    });
}

void VQMainController::saveTo(const QString &folder, const QList<qsizetype> &indexes)
{
    // Unlike the save panel path, this sets no filename pattern on the manager.
    auto manager = VQSaveManager::saveManagerWithURL(folder);
    manager->setModel(m_model);
    manager->setPresetManager(m_presetManager);
    beginSave(manager, indexes);
}

void VQMainController::beginSave(const std::shared_ptr<VQSaveManager> &manager, const QList<qsizetype> &indexes)
{
    // The progress sheet gets the source paths of the rows being saved, in the same order as the
    // indexes.
    m_saveProgress = VQSaveProgressController::beginSheet(manager, indexes, m_window->contentView(), {}, sourcePaths(indexes));
    // Queued, so the window closes only after the progress controller has finished handling its
    // own signal.
    connect(m_saveProgress, &VQSaveProgressController::quitRequested, m_window, &QWidget::close, Qt::QueuedConnection);
}

VQSaveProgressController *VQMainController::saveProgress() const { return m_saveProgress.data(); }

bool VQMainController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window quits; while a batch is being saved the sheet asks first.
    // The type first: while the window is destroyed its events reach here, and the window is
    // then no longer a VQWindow to compare with.
    if (event->type() == QEvent::Close && watched == m_window && m_saveProgress && m_saveProgress->isSaving()) {
        // The close is refused, the window is brought to the front, and the progress sheet asks
        // whether to quit; its quitRequested then closes the window through the queued connection.
        event->ignore();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        m_saveProgress->askToQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QStringList VQMainController::sourcePaths(const QList<qsizetype> &indexes) const
{
    QStringList paths;
    for (qsizetype index : indexes)
        paths << m_model->URLAtIndex(index);
    return paths;
}

// Sharing ----------------------------------------------------------------------------------

void VQMainController::shareButtonPressed() { m_share->share(); }

// These return null or empty values until the share controller exists, that is, until the window
// is built.
QMenu *VQMainController::shareMenu() const { return m_share ? m_share->menu() : nullptr; }
QString VQMainController::sharedFilePath() const { return m_share ? m_share->sharedFilePath() : QString(); }
QImage VQMainController::sharedImage() const { return m_share ? m_share->sharedImage() : QImage(); }

void VQMainController::saveShownImageTo(const QString &folder)
{
    // Guards against an emptied batch: in an empty model, index 0 fails this check.
    if (m_currentImageIndex >= m_model->count())
        return;
    // The chosen folder is remembered before the single shown image is saved there.
    VQUserDefaults::setValue(QString::fromLatin1(kVQLastSaveFolderKey), folder);
    saveTo(folder, {m_currentImageIndex});
}

// File information ---------------------------------------------------------------------------

void VQMainController::fileinfoButtonPressed()
{
    // Works as a toggle: a visible panel is hidden, and a hidden one is shown only when the canvas
    // has an image.
    if (m_fileInfo->isVisible()) {
        m_fileInfo->hide();
        return;
    }
    if (!m_editorView->hasImage())
        return;
    // The panel is filled with the shown row's path and the canvas's current source.
    m_fileInfo->setFilePath(m_model->URLAtIndex(m_currentImageIndex));
    m_fileInfo->setFileInfoForSource(m_editorView->source().get());
    m_fileInfo->showBelow(m_fileInfoButton);
}

// Presets ----------------------------------------------------------------------------------

void VQMainController::userSelectedPreset(const VQPresetPtr &preset)
{
    if (!preset)
        return;
    if (m_sidebar)
        m_sidebar->configureResizeControls();
    // Runs on the next event loop pass. The previous preset stops editing its watermark, every
    // model image moves to the new preset, the canvas and the strip take it, the current row is
    // shown again, and the preset's name is stored as last used.
    QTimer::singleShot(0, this, [this, preset] {
        if (const VQPresetPtr previous = m_editorView->preset())
            previous->enableEditingForWatermark(nullptr);
        m_model->updateObjectsToPresetID(preset->uuid());
        m_editorView->setPreset(preset);
        m_imageBrowser->setPreset(preset);
        m_editorView->update();
        presetResizeSettingsDidChange();
        VQUserDefaults::setValue(QString::fromLatin1(kVQLastUsedPresetKey), preset->name());
    });
}

void VQMainController::presetResizeSettingsDidChange()
{
    // Shows the current row again on the next event loop pass, so the canvas and the strip take
    // the preset's current settings.
    QTimer::singleShot(0, this, [this] { setEditorViewImageToImageAtIndex(m_currentImageIndex); });
}

void VQMainController::presetChanged()
{
    m_editorView->update();
    // Every preset change is saved at once, after the repaint.
    m_presetManager->savePresets();
}

void VQMainController::presetShouldSave() { m_presetManager->savePresets(); }

void VQMainController::watermarkChanged() { m_editorView->update(); }

// Feedback and help ------------------------------------------------------------------------

QString VQMainController::supportAddress() { return VQShareController::supportAddress(); }
QString VQMainController::feedbackSubject(const QDateTime &date) { return VQShareController::feedbackSubject(date); }
QUrl VQMainController::feedbackURL(const QDateTime &date) { return VQShareController::feedbackURL(date); }

void VQMainController::sendFeedback() { VQShareController::sendFeedback(m_window); }

void VQMainController::showAbout()
{
    QMessageBox::about(m_window, tr("About Quillon"),
                       tr("<b>Quillon</b> %1<br>Watermarks for batches of photographs.<br>\u00A9 Talvenor")
                           .arg(QApplication::applicationVersion()));
}

void VQMainController::showHelp()
{
    QMessageBox::information(
        m_window, tr("Quillon Help"),
        tr("Open photos with Open (Ctrl+O), Open Folder (Ctrl+Shift+O) or by dropping them on the window.\n"
           "Place watermarks on the picture; the preset applies to every photo.\n"
           "Save (Ctrl+S) writes every photo, watermarked, into a folder; drag a thumbnail or the picture "
           "to a folder to save just those.\n\nThe command line: man quillon."));
}

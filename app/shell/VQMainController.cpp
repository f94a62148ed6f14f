#include "VQMainController.h"

#include "VQDesktop.h"
#include "editor/VQEditorView.h"
#include "editor/VQFileDragMimeData.h"
#include "VQFileInfoViewController.h"
#include "pipeline/VQFilenamePattern.h"
#include "VQImageBrowserDatasource.h"
#include "VQImageBrowserView.h"
#include "imageio/VQImageSource.h"
#include "pipeline/VQModel.h"
#include "runtime/VQNotificationCenter.h"
#include "pipeline/VQPresetManager.h"
#include "VQPresetSidebar.h"
#include "VQSaveAccessory.h"
#include "pipeline/VQSaveManager.h"
#include "VQSavePanel.h"
#include "VQSaveProgressController.h"
#include "VQSheet.h"
#include "controls/VQStyleKit.h"
#include "VQTitlebarView.h"
#include "VQToolbarButton.h"
#include "VQUserDefaults.h"
#include "VQWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs f on the main thread: now when called there, else queued on the receiver.
template <typename F>
void onMainThread(QObject *receiver, F f)
{
    if (QThread::currentThread() == receiver->thread())
        f();
    else
        QMetaObject::invokeMethod(receiver, std::move(f), Qt::QueuedConnection);
}

QToolButton *toolbarButton(QWidget *parent, const QIcon &icon, const QString &text, const QString &name)
{
    auto *button = new VQToolbarButton(icon, text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

VQMainController::VQMainController(bool scheduleSweep, QObject *parent)
    : QObject(parent),
      m_model(std::make_shared<VQModel>()),
      m_presetManager(std::make_shared<VQPresetManager>(scheduleSweep)),
      m_datasource(new VQImageBrowserDatasource(this))
{
    m_datasource->setModel(m_model);
}

VQMainController::~VQMainController()
{
    VQNotificationCenter::defaultCenter().removeObserver(this);
    // The window's content must not reach the filter while the window is half destroyed.
    if (m_contentView)
        m_contentView->removeEventFilter(this);
    delete m_fileInfo;
    delete m_window;
}

VQWindow *VQMainController::window()
{
    if (!m_window) {
        buildWindow();
        wire();
    }
    return m_window;
}

void VQMainController::buildWindow()
{
    m_window = new VQWindow;
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Quillon"));
    m_window->setWindowIcon(VQStyleKit::applicationIcon());
    m_window->resize(1180, 780);
    m_window->setMinimumSize(720, 480);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("contentView"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    // Title bar: the window's buttons sit over its left end (placed by the window).
    m_titlebar = new VQTitlebarView(content);
    auto *bar = new QHBoxLayout(m_titlebar);
    bar->setContentsMargins(80, 4, 10, 4);
    bar->setSpacing(6);
    m_menuButton = new QToolButton(m_titlebar);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_menuButton->setToolTip(tr("Menu"));
    m_menuButton->setText(QStringLiteral("\u2630"));
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_openButton = toolbarButton(m_titlebar, VQStyleKit::imageOfOpenButton(), tr("Open"), QStringLiteral("openToolbarButton"));
    m_saveButton = toolbarButton(m_titlebar, VQStyleKit::imageOfSaveButton(), tr("Save"), QStringLiteral("saveToolbarButton"));
    m_shareButton = toolbarButton(m_titlebar, VQStyleKit::imageOfShareButton(), tr("Share"), QStringLiteral("shareToolbarButton"));
    // The file-information glyph is a light template of its own: no plate under it.
    m_fileInfoButton = new QToolButton(m_titlebar);
    m_fileInfoButton->setObjectName(QStringLiteral("fileInfoButton"));
    m_fileInfoButton->setAutoRaise(true);
    m_fileInfoButton->setFocusPolicy(Qt::NoFocus);
    m_fileInfoButton->setIcon(VQStyleKit::imageOfFileinfoTemplateButton());
    m_fileInfoButton->setIconSize(QSize(22, 22));
    m_fileInfoButton->setText(tr("Info"));
    m_fileInfoButton->setToolTip(tr("File Information"));
    m_fileInfoButton->setToolButtonStyle(m_fileInfoButton->icon().isNull() ? Qt::ToolButtonTextOnly
                                                                           : Qt::ToolButtonIconOnly);
    bar->addWidget(m_menuButton);
    bar->addStretch(1);
    bar->addWidget(m_openButton);
    bar->addWidget(m_saveButton);
    bar->addWidget(m_shareButton);
    bar->addWidget(m_fileInfoButton);
    contentLayout->addWidget(m_titlebar);

    // Canvas over strip on the left, the sidebar's place on the right.
    auto *splitter = new QSplitter(Qt::Horizontal, content);
    splitter->setObjectName(QStringLiteral("splitView"));
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    auto *column = new QWidget(splitter);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_editorView = new VQEditorView(column);
    m_editorView->setObjectName(QStringLiteral("editorView"));
    m_editorView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_imageBrowser = new VQImageBrowserView(column);
    columnLayout->addWidget(m_editorView, 1);
    columnLayout->addWidget(m_imageBrowser);
    m_sidebarContainer = new QWidget(splitter);
    m_sidebarContainer->setObjectName(QStringLiteral("sidebarContainer"));
    m_sidebarContainer->setMinimumWidth(300);
    m_sidebarContainer->setAutoFillBackground(true);
    QPalette sidebarPalette = m_sidebarContainer->palette();
    sidebarPalette.setColor(QPalette::Window, VQStyleKit::presetVCBackgroundColor());
    m_sidebarContainer->setPalette(sidebarPalette);
    auto *sidebarLayout = new QVBoxLayout(m_sidebarContainer);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    splitter->addWidget(column);
    splitter->addWidget(m_sidebarContainer);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The canvas takes all the room the sidebar leaves.
    splitter->setSizes({100000, m_sidebarContainer->minimumWidth()});
    contentLayout->addWidget(splitter, 1);
    m_window->setContentView(content);
    // Files dropped anywhere else on the window are taken too.
    content->setAcceptDrops(true);
    content->installEventFilter(this);
    m_contentView = content;

    // The window's menu: no menu bar, so it hangs off the title bar's button, and every
    // command has its shortcut on the window.
    auto *menu = new QMenu(m_menuButton);
    auto add = [this, menu](const QString &text, const QKeySequence &key, auto slot) {
        QAction *action = menu->addAction(text);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        m_window->addAction(action);
        return action;
    };
    add(tr("Open Files\u2026"), QKeySequence::Open, &VQMainController::openButtonPressed);
    add(tr("Open Folder\u2026"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &VQMainController::openFolderPressed);
    add(tr("Save\u2026"), QKeySequence::Save, &VQMainController::saveButtonPressed);
    menu->addSeparator();
    add(tr("Remove Selected Images"), QKeySequence(), &VQMainController::removeSelectedImages);
    add(tr("Remove All Images"), QKeySequence(), &VQMainController::removeAllImages);
    menu->addSeparator();
    add(tr("Quillon Help"), QKeySequence(Qt::Key_F1), &VQMainController::showHelp);
    add(tr("Send Feedback"), QKeySequence(), &VQMainController::sendFeedback);
    add(tr("About Quillon"), QKeySequence(), &VQMainController::showAbout);
    menu->addSeparator();
    QAction *quit = menu->addAction(tr("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, m_window, &QWidget::close);
    m_window->addAction(quit);
    m_menuButton->setMenu(menu);

    m_shareMenu = new QMenu(m_shareButton);
    m_shareMenu->setObjectName(QStringLiteral("shareMenu"));
    connect(m_shareMenu->addAction(tr("Copy Image")), &QAction::triggered, this, &VQMainController::copySharedImage);
    connect(m_shareMenu->addAction(tr("Send by E-mail\u2026")), &QAction::triggered, this, &VQMainController::emailSharedImage);
    connect(m_shareMenu->addAction(tr("Open With Default Application")), &QAction::triggered, this,
            &VQMainController::openSharedImage);
    connect(m_shareMenu->addAction(tr("Save As\u2026")), &QAction::triggered, this, &VQMainController::saveSharedImageAs);

    m_fileInfo = new VQFileInfoViewController(m_window);
}

void VQMainController::wire()
{
    // The share button acts on press, not on release.
    connect(m_shareButton, &QAbstractButton::pressed, this, &VQMainController::shareButtonPressed);
    connect(m_openButton, &QAbstractButton::clicked, this, &VQMainController::openButtonPressed);
    connect(m_saveButton, &QAbstractButton::clicked, this, &VQMainController::saveButtonPressed);
    connect(m_fileInfoButton, &QAbstractButton::clicked, this, &VQMainController::fileinfoButtonPressed);

    m_imageBrowser->setDatasource(m_datasource);
    connect(m_imageBrowser, &VQImageBrowserView::selectionDidChange, this, &VQMainController::imageBrowserSelectionDidChange);
    connect(m_imageBrowser, &VQImageBrowserView::imagesDropped, this, &VQMainController::addImageURLs);
    connect(m_imageBrowser, &VQImageBrowserView::removeImagesRequested, this, [this](const QList<int> &) { removeSelectedImages(); });
    connect(m_imageBrowser, &VQImageBrowserView::cellRightClicked, this, [this](int, const QPoint &at) {
        auto *menu = new QMenu(tr("Remove"), m_window);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu->addAction(tr("Remove")), &QAction::triggered, this, &VQMainController::removeSelectedImages);
        menu->popup(at);
    });
    connect(m_imageBrowser, &VQImageBrowserView::backgroundRightClicked, this, [this](const QPoint &at) {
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
    center.addObserver(this, QString::fromLatin1(kVQModelChanged), [this](const VQNotification &) {
        onMainThread(this, [this] { modelChanged(); });
    });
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
        const VQPresetPtr *preset = std::any_cast<VQPresetPtr>(&note.object);
        if (!preset || !*preset)
            return;
        onMainThread(this, [this, chosen = *preset] { userSelectedPreset(chosen); });
    });

    setFileInfoEnabled(false);
}

bool VQMainController::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as a plain widget: the window may be in its destructor already.
    if (m_contentView && watched == m_contentView) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls() && !VQSheet::sheetOver(m_contentView)) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasUrls() && !VQSheet::sheetOver(m_contentView)) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
                addImageURLs(drop->mimeData()->urls());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void VQMainController::setSidebar(VQPresetSidebar *sidebar)
{
    window();
    m_sidebar = sidebar;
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
    if (paths.isEmpty())
        return;
    window();
    const VQPresetPtr preset = currentPreset();
    const QUuid presetID = preset ? preset->uuid() : QUuid();
    auto model = m_model;
    QPointer<VQMainController> self(this);
    QThreadPool::globalInstance()->start([model, paths, presetID, self] {
        model->addURLs(paths, presetID);
        QMetaObject::invokeMethod(qApp, [self] {
            if (!self)
                return;
            self->m_datasource->reloadData();
            emit self->imagesChanged();
        }, Qt::QueuedConnection);
    });
}

void VQMainController::addImageURLs(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    addImages(paths);
}

void VQMainController::openFiles(const QStringList &paths) { addImages(paths); }

QStringList VQMainController::openNameFilters()
{
    static const QHash<QString, QStringList> patterns = {
        {QStringLiteral("public.jpeg"), {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe")}},
        {QStringLiteral("public.png"), {QStringLiteral("*.png")}},
        {QStringLiteral("public.tiff"), {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
        {QStringLiteral("org.webmproject.webp"), {QStringLiteral("*.webp")}},
        {QStringLiteral("com.compuserve.gif"), {QStringLiteral("*.gif")}},
        {QStringLiteral("com.microsoft.bmp"), {QStringLiteral("*.bmp")}},
        {QStringLiteral("public.svg-image"), {QStringLiteral("*.svg")}},
    };
    QStringList all;
    for (const QString &type : VQImageSource::readableTypeIdentifiers())
        all << patterns.value(type);
    for (QString &pattern : all) {
        // Upper-case names from cameras count too.
        pattern += QLatin1Char(' ') + pattern.toUpper();
    }
    return {tr("Images (%1)").arg(all.join(QLatin1Char(' '))), tr("All Files (*)")};
}

void VQMainController::openButtonPressed()
{
    if (VQSheet::sheetOver(m_window ? m_window->contentView() : nullptr))
        return;
    const QStringList files = VQDesktop::current().chooseFiles(window(), tr("Open Images"), openNameFilters());
    addImages(files);
}

void VQMainController::openFolderPressed()
{
    if (VQSheet::sheetOver(m_window ? m_window->contentView() : nullptr))
        return;
    const QString folder = VQDesktop::current().chooseFolder(window(), tr("Open a Folder of Images"), QString());
    if (!folder.isEmpty())
        addImages({folder});
}

// Showing ----------------------------------------------------------------------------------

void VQMainController::setFileInfoEnabled(bool enabled)
{
    m_fileInfoButton->setEnabled(enabled);
    if (!enabled && m_fileInfo)
        m_fileInfo->hide();
}

void VQMainController::setEditorViewImageToImageAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_model->count())
        return;
    m_currentImageIndex = index;
    const auto object = m_model->objectAtIndex(index);
    const VQPresetPtr preset = object ? m_presetManager->presetWithID(object->presetID()) : nullptr;
    m_editorView->setPreset(preset);
    m_imageBrowser->setPreset(preset);
    if (const auto item = m_datasource->itemAtIndex(int(index)))
        if (const auto source = item->copyCGImageSource())
            m_editorView->setSource(source, item->url());
    m_editorView->update();
}

void VQMainController::modelChanged()
{
    const qsizetype count = m_model->count();
    if (count == 0)
        return;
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
    const QList<int> rows = m_imageBrowser->selectionIndexes();
    if (!rows.isEmpty())
        setEditorViewImageToImageAtIndex(rows.first());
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
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    const bool removedShown = rows.contains(int(m_currentImageIndex));
    qsizetype removedBefore = 0;
    for (int row : rows) {
        if (row < 0 || row >= m_model->count())
            continue;
        if (row < m_currentImageIndex)
            ++removedBefore;
        m_datasource->removeObjectForKey(m_model->URLAtIndex(row));
        m_model->removeObjectAtIndex(row);
    }
    m_datasource->reloadData();
    emit imagesChanged();
    if (removedShown) {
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
    if (m_model->count() == 0 || VQSheet::sheetOver(host))
        return;
    auto *accessory = new VQSaveAccessory;
    accessory->setExampleFileName(QFileInfo(m_model->URLAtIndex(0)).fileName());
    auto *panel = new VQSavePanel(accessory);
    VQSheet *sheet = VQSheet::beginSheet(panel, host);
    connect(panel, &VQSavePanel::rejected, sheet, &VQSheet::end);
    connect(panel, &VQSavePanel::accepted, this, [this, sheet, accessory](const QString &folder) {
        // The pattern outlives the accessory, which goes with its sheet.
        auto pattern = std::make_shared<VQFilenamePattern>(*accessory->pattern());
        sheet->end();
        QList<qsizetype> indexes;
        for (qsizetype i = 0, n = m_model->count(); i < n; ++i)
            indexes << i;
        auto manager = VQSaveManager::saveManagerWithURL(folder);
        manager->setModel(m_model);
        manager->setPresetManager(m_presetManager);
        manager->setFilenamePattern(pattern);
        VQSaveProgressController::beginSheet(manager, indexes, m_window->contentView(), {}, sourcePaths(indexes));
    });
}

void VQMainController::saveTo(const QString &folder, const QList<qsizetype> &indexes)
{
    auto manager = VQSaveManager::saveManagerWithURL(folder);
    manager->setModel(m_model);
    manager->setPresetManager(m_presetManager);
    VQSaveProgressController::beginSheet(manager, indexes, m_window->contentView(), {}, sourcePaths(indexes));
}

QStringList VQMainController::sourcePaths(const QList<qsizetype> &indexes) const
{
    QStringList paths;
    for (qsizetype index : indexes)
        paths << m_model->URLAtIndex(index);
    return paths;
}

// Sharing ----------------------------------------------------------------------------------

void VQMainController::shareButtonPressed()
{
    if (!m_editorView->hasImage() || !m_editorView->preset())
        return;
    const auto source = m_editorView->source();
    m_sharedImage = VQSaveManager::watermarkCGImageSource(source.get(), m_editorView->preset()->renderingCopy().get());
    m_sharedFile.clear();
    if (m_sharedImage.isNull())
        return;
    // The rendered picture as a file, for the clipboard, mail and other applications.
    const QString root = VQFileDragMimeData::temporaryRoot();
    QDir().mkpath(root);
    QTemporaryDir folder(root + QStringLiteral("/share-XXXXXX"));
    folder.setAutoRemove(false);
    if (folder.isValid()) {
        const QFileInfo original(m_editorView->sourcePath());
        QString suffix = original.suffix().toLower();
        if (!QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
            suffix = QStringLiteral("png");
        const QString name = (original.completeBaseName().isEmpty() ? QStringLiteral("image") : original.completeBaseName())
            + QLatin1Char('.') + suffix;
        const QString path = QDir(folder.path()).filePath(name);
        QImageWriter writer(path);
        if (writer.write(m_sharedImage))
            m_sharedFile = path;
        else
            qWarning() << "Share: could not write" << path << writer.errorString();
    }
    m_shareMenu->popup(m_shareButton->mapToGlobal(QPoint(0, m_shareButton->height())));
}

void VQMainController::copySharedImage() { VQDesktop::current().copyImage(m_sharedImage, m_sharedFile); }

void VQMainController::emailSharedImage()
{
    const QString subject = QFileInfo(m_editorView->sourcePath()).fileName();
    VQDesktop::current().composeEmail(subject, m_sharedFile);
}

void VQMainController::openSharedImage()
{
    if (!m_sharedFile.isEmpty())
        VQDesktop::current().openUrl(QUrl::fromLocalFile(m_sharedFile));
}

void VQMainController::saveSharedImageAs()
{
    // Saved as a batch of one: the source's format and metadata rules, nothing overwritten.
    const QString folder = VQDesktop::current().chooseFolder(m_window, tr("Save the Image Into"),
                                                             VQUserDefaults::value(QString::fromLatin1(kVQLastSaveFolderKey)).toString());
    if (folder.isEmpty() || m_currentImageIndex >= m_model->count())
        return;
    VQUserDefaults::setValue(QString::fromLatin1(kVQLastSaveFolderKey), folder);
    saveTo(folder, {m_currentImageIndex});
}

// File information ---------------------------------------------------------------------------

void VQMainController::fileinfoButtonPressed()
{
    if (m_fileInfo->isVisible()) {
        m_fileInfo->hide();
        return;
    }
    if (!m_editorView->hasImage())
        return;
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
    QTimer::singleShot(0, this, [this] { setEditorViewImageToImageAtIndex(m_currentImageIndex); });
}

void VQMainController::presetChanged()
{
    m_editorView->update();
    m_presetManager->savePresets();
}

void VQMainController::presetShouldSave() { m_presetManager->savePresets(); }

void VQMainController::watermarkChanged() { m_editorView->update(); }

// Feedback and help ------------------------------------------------------------------------

QString VQMainController::supportAddress() { return QStringLiteral("support@talvenor.com"); }

QString VQMainController::feedbackSubject(const QDateTime &date)
{
    return tr("Quillon 2 Feedback") + QLatin1Char(' ')
        + date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QUrl VQMainController::feedbackURL(const QDateTime &date)
{
    return QUrl(QStringLiteral("mailto:%1?subject=%2")
                    .arg(supportAddress(), QString::fromLatin1(QUrl::toPercentEncoding(feedbackSubject(date)))));
}

void VQMainController::sendFeedback()
{
    if (!VQDesktop::current().openUrl(feedbackURL(QDateTime::currentDateTimeUtc())))
        QMessageBox::information(m_window, tr("Send Feedback"),
                                 tr("Please write to %1.").arg(supportAddress()));
}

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

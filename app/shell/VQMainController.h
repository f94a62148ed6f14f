#pragma once

// The hub of the main window. It owns the image list, the preset store and the strip's
// data, and the window's parts: its layout (VQMainWindowLayout), its menu (VQMainMenu),
// the way photos come in (VQImageImporter) and go out by Share (VQShareController). It
// keeps them in step: which image the canvas shows, with which preset, when to redraw and
// when to store the presets; and it runs the save, file-information and remove commands.
//
// The canvas always shows the image at currentImageIndex() with the preset that image
// names. The first batch added opens on its first image; each later batch jumps to the
// last image added.
//
// Threads: main thread only. Images are added on a pool thread; the list's "model-changed"
// arrives there and is handed to the main thread before anything is touched.

#include "controls/VQEditingNotifications.h"
#include "VQFileInfoViewController.h"
#include "model/VQPreset.h"
#include "pipeline/VQModel.h"
#include "VQWindow.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <memory>

class QMenu;
class QToolButton;
class VQEditorView;
class VQImageBrowserDatasource;
class VQImageBrowserView;
class VQImageImporter;
class VQMainMenu;
class VQNoticeBar;
class VQModel;
class VQPresetManager;
class VQPresetSidebar;
class VQPresetStoreMonitor;
class VQSaveManager;
class VQSaveProgressController;
class VQShareController;
class VQTitlebarView;

class VQMainController : public QObject
{
    Q_OBJECT

public:
    // The store reads presets.bin from the container now; scheduleSweep as VQPresetManager.
    explicit VQMainController(bool scheduleSweep = true, QObject *parent = nullptr);
    ~VQMainController() override;

    // The window, made on first call and wired.
    VQWindow *window();

    std::shared_ptr<VQModel> model() const { return m_model; }
    std::shared_ptr<VQPresetManager> presetManager() const { return m_presetManager; }
    VQImageBrowserDatasource *imageBrowserDatasource() const { return m_datasource; }
    VQImageBrowserView *imageBrowser() const { return m_imageBrowser; }
    VQEditorView *editorView() const { return m_editorView; }
    VQTitlebarView *titlebarView() const { return m_titlebar; }
    // The place the sidebar fills.
    QWidget *sidebarContainer() const { return m_sidebarContainer; }
    QToolButton *openToolbarButton() const { return m_openButton; }
    QToolButton *saveToolbarButton() const { return m_saveButton; }
    QToolButton *shareToolbarButton() const { return m_shareButton; }
    QToolButton *fileInfoButton() const { return m_fileInfoButton; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *shareMenu() const;
    VQFileInfoViewController *fileInfoController() const { return m_fileInfo; }
    VQPresetStoreMonitor *presetStoreMonitor() const { return m_storeMonitor; }
    // The message over the canvas: files left out when added, and why.
    VQNoticeBar *noticeBar() const { return m_notice; }
    qsizetype currentImageIndex() const { return m_currentImageIndex; }

    // The sidebar of the editing code (not owned; its widget goes into sidebarContainer()).
    void setSidebar(VQPresetSidebar *sidebar);
    VQPresetSidebar *sidebar() const { return m_sidebar; }
    // The sidebar's current preset; without a sidebar the canvas's, else the last used,
    // else the first of the store.
    VQPresetPtr currentPreset() const;

    // Adding images: the four routes end here. Paths may be files or folders; the list
    // takes what it can read.
    void addImages(const QStringList &paths);
    void addImageURLs(const QList<QUrl> &urls);
    // Files handed over by the desktop (command line, file manager, a second instance).
    void openFiles(const QStringList &paths);

    // Commands.
    void openButtonPressed();
    void openFolderPressed();
    void saveButtonPressed();
    void shareButtonPressed();
    void fileinfoButtonPressed();
    void removeSelectedImages();
    void removeAllImages();
    void removeImagesAtIndexes(QList<int> rows);
    void sendFeedback();
    void showAbout();
    void showHelp();

    // Steps of the window's behaviour.
    void setEditorViewImageToImageAtIndex(qsizetype index);
    void modelChanged();
    void imageBrowserSelectionDidChange();
    void userSelectedPreset(const VQPresetPtr &preset);
    void presetResizeSettingsDidChange();
    void presetChanged();
    void presetShouldSave();
    void watermarkChanged();

    // The feedback e-mail: the support address and "Quillon 2 Feedback 2026-12-12 19:20:00 +0000".
    static QString supportAddress();
    static QString feedbackSubject(const QDateTime &date);
    static QUrl feedbackURL(const QDateTime &date);

    // The share file of the current image, rendered on the last press of Share.
    QString sharedFilePath() const;
    QImage sharedImage() const;

    // The name filters the open dialog offers.
    static QStringList openNameFilters();

    // The progress sheet of the batch being saved, while it is up.
    VQSaveProgressController *saveProgress() const;

signals:
    // The image list changed and the strip shows it (tests and the scripting interface).
    void imagesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void wire();
    void saveTo(const QString &folder, const QList<qsizetype> &indexes);
    void beginSave(const std::shared_ptr<VQSaveManager> &manager, const QList<qsizetype> &indexes);
    QStringList sourcePaths(const QList<qsizetype> &indexes) const;
    void saveShownImageTo(const QString &folder);
    void setFileInfoEnabled(bool enabled);
    void showFilesLeftOut(const QList<VQModel::Rejection> &rejected);
    void showShownImageInStrip();

    std::shared_ptr<VQModel> m_model;
    std::shared_ptr<VQPresetManager> m_presetManager;
    VQImageBrowserDatasource *m_datasource = nullptr;
    VQPresetSidebar *m_sidebar = nullptr;

    VQImageImporter *m_importer = nullptr;
    VQMainMenu *m_menu = nullptr;
    VQShareController *m_share = nullptr;
    VQPresetStoreMonitor *m_storeMonitor = nullptr;

    QPointer<VQWindow> m_window;
    VQTitlebarView *m_titlebar = nullptr;
    VQEditorView *m_editorView = nullptr;
    VQImageBrowserView *m_imageBrowser = nullptr;
    QWidget *m_sidebarContainer = nullptr;
    QToolButton *m_menuButton = nullptr;
    QToolButton *m_openButton = nullptr;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_shareButton = nullptr;
    QToolButton *m_fileInfoButton = nullptr;
    QPointer<VQFileInfoViewController> m_fileInfo;
    VQNoticeBar *m_notice = nullptr;
    QPointer<VQSaveProgressController> m_saveProgress; // the batch being saved, while its sheet is up
    QStringList m_leftOut; // the lines the message shows while it is up

    qsizetype m_currentImageIndex = 0;
    bool m_followingCanvas = false; // the strip's selection is being set to the shown image
};

#pragma once

// The preset sidebar beside the canvas: the current preset's name, the seven add buttons,
// the watermark list, and the preset's resize settings (each edit saved at once), with
// the preset popover behind its button. It decides the current preset at start-up
// ("lastUsedPreset", else the first) and keeps it as the selection of one shared list of
// presets, which the popover shows too.
//
// The add buttons act only while images are open. Image and strikethrough watermarks are
// added at once; the other kinds arm the preset's insertion and light their button until
// the insertion ends.
//
// Threads: main thread only.

#include "VQPresetSidebar.h"

#include <QItemSelectionModel>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class VQPresetViewController;
}

class QAbstractButton;
class QToolButton;
class VQPresetListModel;
class VQPresetManagementViewController;
class VQWatermarkTableViewController;

class VQPresetViewController : public QObject, public VQPresetSidebar
{
    Q_OBJECT

public:
    explicit VQPresetViewController(QObject *parent = nullptr);
    ~VQPresetViewController() override;

    // VQPresetSidebar
    QWidget *contentView() override;
    void setModel(const std::shared_ptr<VQModel> &model) override;
    void setPresetManager(const std::shared_ptr<VQPresetManager> &presetManager) override;
    void setDelegate(VQMainController *controller) override;
    VQPresetPtr currentPreset() const override;
    void reloadWatermarks() override;
    void configureResizeControls() override;
    void showConfigurationForWatermark(const VQWatermarkPtr &watermark, int row) override;

    void reloadPresets();
    void configurePresetUI();
    // Makes the preset at a row of the store current (the list's selection).
    void selectPresetAtIndex(int index);
    void unhighlightAllWatermarkButtons();
    void presetResizeSettingsDidChange();

    VQPresetListModel *presetListModel() const { return m_presets; }
    QItemSelectionModel *presetSelection() const { return m_selection; }
    VQWatermarkTableViewController *tableViewController() const { return m_list; }
    // The popover, made on first use.
    VQPresetManagementViewController *presetManagementViewController();
    void showPresetPopover();

    // The controls, for the window's tests.
    QAbstractButton *addButton(unsigned watermarkType, bool circle = false) const;
    QAbstractButton *shouldResizeCheckbox() const;
    QWidget *resizeConstraintControl() const;
    class QLineEdit *resizeValueTextField() const;
    class QComboBox *resizeMethodComboBox() const;

signals:
    // A change the sidebar makes begins and ends (one undoable step).
    void editBegan();
    void editEnded();
    // A change to the list of presets (add, duplicate, remove, import) begins and ends.
    void storeEditBegan();
    void storeEditEnded();

private:
    void addWatermark(unsigned type, bool circle);
    void showPresetName();
    void updateAddButtonTips();

    std::unique_ptr<Ui::VQPresetViewController> m_ui;
    QPointer<QWidget> m_content;
    std::weak_ptr<VQModel> m_model;
    std::weak_ptr<VQPresetManager> m_store;
    VQMainController *m_delegate = nullptr;
    VQPresetListModel *m_presets;
    QItemSelectionModel *m_selection;
    VQWatermarkTableViewController *m_list = nullptr;
    QPointer<VQPresetManagementViewController> m_popover;
};

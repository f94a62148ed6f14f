#pragma once

// The list of every preset, in the popover behind the sidebar's preset button: add
// ("Preset Name", its name open for typing at once), duplicate ("%@ - Copy" with a fresh
// uuid and copies of the watermarks and their pictures), remove (never the last preset),
// rename in place, and import or export one preset as JSON. Choosing a row posts
// "preset-selected" with that preset.
//
// The list and its selection are the sidebar's: the selection is the current preset.
//
// Threads: main thread only.

#include <QItemSelectionModel>
#include <QWidget>

#include <memory>

namespace Ui {
class VQPresetManagementViewController;
}

class QListView;
class VQPresetListModel;

class VQPresetManagementViewController : public QWidget
{
    Q_OBJECT

public:
    VQPresetManagementViewController(VQPresetListModel *model, QItemSelectionModel *selection,
                                     QWidget *parent = nullptr);
    ~VQPresetManagementViewController() override;

    QListView *tableView() const;

    void addPresetButtonPressed();
    void duplicatePresetButtonPressed();
    void removePresetButtonPressed();
    void importPresetButtonPressed();
    void exportPresetButtonPressed();
    // What the import and export buttons do once a file is chosen.
    bool importPresetFromFile(const QString &path, QString *error = nullptr);
    bool exportSelectedPresetToFile(const QString &path, QString *error = nullptr);

signals:
    // A change to the list of presets begins and ends (one undoable step).
    void editBegan();
    void editEnded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int selectedRow() const;
    void selectAndEdit(int row);
    void tableViewSelectionDidChange();

    std::unique_ptr<Ui::VQPresetManagementViewController> m_ui;
    VQPresetListModel *m_model;
    QItemSelectionModel *m_selection;
};

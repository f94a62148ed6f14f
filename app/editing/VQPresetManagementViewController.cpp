/*
 * Manages presets in a list view that shares the window's one selection model. Add, duplicate,
 * remove and import each wrap their store change in editBegan/editEnded, so every change is one
 * step. Each then moves the selection, and any selection change posts the selected preset as a
 * notification. The file dialogs are window-modal and do not block. Their callbacks call
 * importPresetFromFile or exportSelectedPresetToFile and show a warning on failure.
 */
#include "VQPresetManagementViewController.h"

#include "pipeline/VQPresetManager.h"

#include "controls/VQEditingNotifications.h"
#include "runtime/VQNotificationCenter.h"
#include "pipeline/VQPresetJSON.h"
#include "VQPresetListModel.h"
#include "VQPresetTextFieldCell.h"
#include "controls/VQStyleKit.h"
#include "files/VQAtomicFile.h"
#include "ui_VQPresetManagementViewController.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>

VQPresetManagementViewController::VQPresetManagementViewController(VQPresetListModel *model,
                                                                   QItemSelectionModel *selection, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQPresetManagementViewController>()), m_model(model),
      m_selection(selection)
{
    m_ui->setupUi(this);
    m_ui->tableView->setModel(model);
    // The view uses the shared selection model, so selecting a row here changes the current preset
    // for the whole window.
    m_ui->tableView->setSelectionModel(selection);
    m_ui->tableView->setItemDelegate(new VQPresetTextFieldCell(m_ui->tableView));
    QPalette palette = m_ui->tableView->palette();
    palette.setColor(QPalette::Base, VQStyleKit::presetVCBackgroundColor());
    m_ui->tableView->setPalette(palette);
    m_ui->addPresetButton->setIcon(VQStyleKit::imageOfPresetAddButton());
    m_ui->duplicatePresetButton->setIcon(VQStyleKit::imageOfPresetDuplicateButton());
    m_ui->removePresetButton->setIcon(VQStyleKit::imageOfPresetRemoveButton());
    connect(m_ui->addPresetButton, &QToolButton::clicked, this, &VQPresetManagementViewController::addPresetButtonPressed);
    connect(m_ui->duplicatePresetButton, &QToolButton::clicked, this,
            &VQPresetManagementViewController::duplicatePresetButtonPressed);
    connect(m_ui->removePresetButton, &QToolButton::clicked, this,
            &VQPresetManagementViewController::removePresetButtonPressed);
    connect(m_ui->importPresetButton, &QToolButton::clicked, this,
            &VQPresetManagementViewController::importPresetButtonPressed);
    connect(m_ui->exportPresetButton, &QToolButton::clicked, this,
            &VQPresetManagementViewController::exportPresetButtonPressed);
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &VQPresetManagementViewController::tableViewSelectionDidChange);
}

VQPresetManagementViewController::~VQPresetManagementViewController() = default;

QListView *VQPresetManagementViewController::tableView() const { return m_ui->tableView; }

int VQPresetManagementViewController::selectedRow() const
{
    const QModelIndexList rows = m_selection->selectedRows();
    // Gives the first selected row, or −1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void VQPresetManagementViewController::selectAndEdit(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // Using NoUpdate moves the current index without touching the selection just made.
    m_selection->select(index, QItemSelectionModel::ClearAndSelect);
    m_selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_ui->tableView->scrollTo(index);
    // The rename that follows is its own step, made through the model's setData.
    m_ui->tableView->edit(index); // the whole name selected, ready for typing
}

void VQPresetManagementViewController::addPresetButtonPressed()
{
    // Only the insertion is inside the step. Selecting and starting the edit come after it.
    emit editBegan();
    const int row = m_model->appendPreset(VQPreset::presetWithName(tr("Preset Name")));
    emit editEnded();
    if (row >= 0)
        selectAndEdit(row);
}

void VQPresetManagementViewController::duplicatePresetButtonPressed()
{
    // With no selection, selectedRow gives −1, presetAt gives null, and nothing happens.
    const VQPresetPtr source = m_model->presetAt(selectedRow());
    if (!source)
        return;
    // A preset of its own: a fresh uuid, and copies of the watermarks (image watermarks
    // copy their pictures).
    const VQPresetPtr copy = VQPreset::presetWithName(tr("%1 - Copy").arg(source->name()));
    // The resize and metadata settings are copied field by field onto the new preset.
    copy->setShouldResize(source->shouldResize());
    copy->setResizeConstraint(source->resizeConstraint());
    copy->setResizeMethod(source->resizeMethod());
    copy->setResizeValue(source->resizeValue());
    copy->setShouldStripMetadata(source->shouldStripMetadata());
    QList<VQWatermarkPtr> watermarks;
    for (const VQWatermarkPtr &watermark : source->watermarks()) {
        // Each watermark is duplicated through the source preset, and each copy is marked not
        // editable.
        VQWatermarkPtr duplicate = source->duplicateWatermark(watermark);
        duplicate->setEditable(false);
        watermarks << duplicate;
    }
    copy->setWatermarks(watermarks);
    emit editBegan();
    const int row = m_model->appendPreset(copy);
    emit editEnded();
    if (row >= 0)
        selectAndEdit(row);
}

void VQPresetManagementViewController::removePresetButtonPressed()
{
    const int row = selectedRow();
    // Nothing is removed unless at least two presets exist.
    if (row < 0 || m_model->rowCount() < 2)
        return; // the last preset stays
    emit editBegan();
    m_model->removePresetAt(row);
    emit editEnded();
    // The selection moves to the row that took the removed one's place, or to the new last row.
    // Removing row 2 of 3 leaves 2 rows, so next = min(2, 1) = 1.
    const int next = std::min(row, m_model->rowCount() - 1);
    m_selection->select(m_model->index(next, 0), QItemSelectionModel::ClearAndSelect);
}

void VQPresetManagementViewController::tableViewSelectionDidChange()
{
    const VQPresetPtr preset = m_model->presetAt(selectedRow());
    // When nothing is selected, an empty std::any is posted.
    VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQPresetSelected),
                                                          preset ? std::any(preset) : std::any());
}

bool VQPresetManagementViewController::importPresetFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reports its own error text. A parse failure leaves the
        // message to importPreset.
        if (error)
            *error = file.errorString();
        return false;
    }
    const VQPresetPtr preset = VQPresetJSON::importPreset(file.readAll(), error);
    if (!preset)
        return false;
    // A preset exported from this store comes back as a preset of its own: two presets
    // with one uuid would be one preset to everything that finds presets by uuid.
    if (const auto store = m_model->presetManager(); store && store->presetWithID(preset->uuid()))
        preset->setUuid(QUuid::createUuid());
    // The import is one step, and the imported preset is then selected.
    emit editBegan();
    const int row = m_model->appendPreset(preset);
    emit editEnded();
    m_selection->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect);
    return true;
}

bool VQPresetManagementViewController::exportSelectedPresetToFile(const QString &path, QString *error)
{
    const VQPresetPtr preset = m_model->presetAt(selectedRow());
    // With no selection, the export fails with a message instead of writing.
    if (!preset) {
        if (error)
            *error = tr("no preset is selected");
        return false;
    }
    // The save dialog has asked before a file there is replaced.
    return VQAtomicFile::write(path, VQPresetJSON::exportPreset(preset), VQAtomicFile::Replace, error);
}

void VQPresetManagementViewController::importPresetButtonPressed()
{
    auto *dialog = new QFileDialog(window(), tr("Import a Preset"), QString(), tr("Presets (*.json)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        QString error;
        // Failures appear in a warning that names the path and the reason.
        if (!importPresetFromFile(path, &error))
            QMessageBox::warning(window(), tr("Import a Preset"), tr("%1 could not be imported: %2").arg(path, error));
    });
    dialog->open();
}

void VQPresetManagementViewController::exportPresetButtonPressed()
{
    // With nothing selected, no dialog opens.
    const VQPresetPtr preset = m_model->presetAt(selectedRow());
    if (!preset)
        return;
    // The suggested file name is the preset's name plus ".json".
    auto *dialog = new QFileDialog(window(), tr("Export the Preset"), preset->name() + QStringLiteral(".json"),
                                   tr("Presets (*.json)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        QString error;
        // The export writes whichever preset is selected when the file is chosen.
        if (!exportSelectedPresetToFile(path, &error))
            QMessageBox::warning(window(), tr("Export the Preset"), tr("%1 could not be written: %2").arg(path, error));
    });
    dialog->open();
}

void VQPresetManagementViewController::paintEvent(QPaintEvent *)
{
    // The background is painted in the same colour as the list's base.
    QPainter(this).fillRect(rect(), VQStyleKit::presetVCBackgroundColor());
}

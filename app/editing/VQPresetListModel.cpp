/*
 * Presents the preset store as a flat Qt list model, holding the store weakly. An expired store
 * shows as an empty list. Rows map directly to store indices. Adding and removing call the store
 * between the model's begin and end calls. A rename is wrapped in editBegan/editEnded so it forms
 * one undo step.
 */
#include "VQPresetListModel.h"

#include "pipeline/VQPresetManager.h"

VQPresetListModel::VQPresetListModel(QObject *parent) : QAbstractListModel(parent) {}

void VQPresetListModel::setPresetManager(const std::shared_ptr<VQPresetManager> &store)
{
    // The reset tells every view to read the new store from scratch.
    beginResetModel();
    m_store = store;
    endResetModel();
}

// The empty reset pair makes views query every row again after the store changed without the
// model.
void VQPresetListModel::reload()
{
    beginResetModel();
    endResetModel();
}

int VQPresetListModel::rowCount(const QModelIndex &parent) const
{
    const auto store = m_store.lock();
    // A flat list has no children, so a valid parent gives 0 rows.
    return parent.isValid() || !store ? 0 : int(store->count());
}

QVariant VQPresetListModel::data(const QModelIndex &index, int role) const
{
    // presetAt checks bounds, so an invalid index (row −1) gives a null preset here.
    const VQPresetPtr preset = presetAt(index.row());
    if (!preset || !index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return preset->name();
    return {};
}

bool VQPresetListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const VQPresetPtr preset = presetAt(index.row());
    // Setting the same name returns false and records no step.
    if (!preset || role != Qt::EditRole || value.toString() == preset->name())
        return false;
    emit editBegan();
    preset->setName(value.toString()); // marks the preset for saving
    emit editEnded();
    // dataChanged and presetRenamed come after the step has ended.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit presetRenamed();
    return true;
}

Qt::ItemFlags VQPresetListModel::flags(const QModelIndex &index) const
{
    // Only real rows are editable.
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

VQPresetPtr VQPresetListModel::presetAt(int row) const
{
    const auto store = m_store.lock();
    // Rows outside 0 to count−1 give nullptr.
    return store && row >= 0 && row < store->count() ? store->presetAtIndex(row) : nullptr;
}

int VQPresetListModel::rowOfPreset(const VQPresetPtr &preset) const
{
    const auto store = m_store.lock();
    if (!store || !preset)
        return -1;
    const QList<VQPresetPtr> all = store->allPresets();
    // The search compares pointers and gives −1 when the preset is not in the store.
    return int(all.indexOf(preset));
}

int VQPresetListModel::appendPreset(const VQPresetPtr &preset)
{
    const auto store = m_store.lock();
    if (!store || !preset)
        return -1;
    // The new row is the count before the insert, so the preset lands at the end, inside the
    // insert notification.
    const int row = int(store->count());
    beginInsertRows(QModelIndex(), row, row);
    store->insertObject(preset, row); // saves
    endInsertRows();
    return row;
}

void VQPresetListModel::removePresetAt(int row)
{
    const auto store = m_store.lock();
    // Out-of-range rows and an expired store are ignored.
    if (!store || row < 0 || row >= store->count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    store->removeObjectFromPresetsAtIndex(row); // saves
    endRemoveRows();
}

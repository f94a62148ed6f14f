#pragma once

// The preset store as a list: one row per preset, in store order, its name the display
// and edit text. Renaming, adding and removing go through the store, which saves.
// One selection model on this list is "the current preset" for the whole window.
//
// Threads: main thread only.

#include "model/VQPreset.h"

#include <QAbstractListModel>

#include <memory>

class VQPresetManager;

class VQPresetListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit VQPresetListModel(QObject *parent = nullptr);

    void setPresetManager(const std::shared_ptr<VQPresetManager> &store);
    std::shared_ptr<VQPresetManager> presetManager() const { return m_store.lock(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    VQPresetPtr presetAt(int row) const;
    int rowOfPreset(const VQPresetPtr &preset) const;
    // Appends a preset; answers its row.
    int appendPreset(const VQPresetPtr &preset);
    void removePresetAt(int row);
    // The store changed behind the list's back (an undo): show it afresh.
    void reload();

signals:
    // A preset's name was edited in the list.
    void presetRenamed();
    // A rename in the list begins and ends (one undoable step).
    void editBegan();
    void editEnded();

private:
    std::weak_ptr<VQPresetManager> m_store;
};

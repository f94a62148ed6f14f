#pragma once

// How photos come into the batch: the open dialogs, files dropped on the window's content,
// and the adding itself, which reads the files on a pool thread (the list takes what it can
// read) and says on the main thread when the list has them, and which files it left out
// and why.
//
// Threads: main thread only; the list is filled on a pool thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include "pipeline/VQModel.h"

#include <memory>

class QWidget;
class VQModel;

class VQImageImporter : public QObject
{
    Q_OBJECT

public:
    VQImageImporter(std::shared_ptr<VQModel> model, QObject *parent = nullptr);

    // Adds files and folders under a preset; filesLeftOut() (when some were) and
    // imagesAdded() follow on the main thread.
    void addImages(const QStringList &paths, const QUuid &presetID);
    // The local files among dropped or handed-over addresses.
    static QStringList localPaths(const QList<QUrl> &urls);

    // The open dialogs: the files or the folder chosen, empty when cancelled.
    QStringList chooseFiles(QWidget *parent);
    QString chooseFolder(QWidget *parent);
    // The name filters the open dialog offers.
    static QStringList openNameFilters();

    // Files dropped anywhere on this widget are offered through urlsDropped(), unless a
    // sheet is over it; unwatchDrops() stops that before the widget goes.
    void watchDrops(QWidget *contentView);
    void unwatchDrops();

signals:
    void imagesAdded();
    void filesLeftOut(const QList<VQModel::Rejection> &rejected);
    void urlsDropped(const QList<QUrl> &urls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::shared_ptr<VQModel> m_model;
    QPointer<QWidget> m_contentView;
};

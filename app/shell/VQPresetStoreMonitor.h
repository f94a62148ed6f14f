#pragma once

// Shows the window what is wrong with the preset store, as it happens: a store that cannot
// be read, at start or since another program wrote it, is a sheet over the window (keep
// working after moving the file aside, or quit); one that cannot be written, or whose
// watermarks miss pictures, is a band over the canvas while the person keeps working. It
// asks the store again every 10 seconds while saves fail, so an edit reaches the disk once
// the folder can be written, even if the person makes no other.
//
// Threads: main thread only.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QBoxLayout;
class QWidget;
class VQPresetManager;
class VQPresetStoreAlert;
class VQPresetStoreBanner;
class VQSheet;

class VQPresetStoreMonitor : public QObject
{
    Q_OBJECT

public:
    // Sheets go over host; the band goes first into bandPlace.
    VQPresetStoreMonitor(const std::shared_ptr<VQPresetManager> &store, QWidget *host, QBoxLayout *bandPlace,
                         QObject *parent = nullptr);
    ~VQPresetStoreMonitor() override;

    // Shows what the store's state asks for now.
    void check();

    // The sheet while it is shown, and the band.
    VQPresetStoreAlert *alert() const;
    VQPresetStoreBanner *banner() const;

    static constexpr int kRetryMs = 10000;

signals:
    // The person chose to quit rather than go on.
    void quitRequested();

private:
    void showAlert(int kind);
    void keepWorking();

    std::weak_ptr<VQPresetManager> m_store;
    QPointer<QWidget> m_host;
    QPointer<VQSheet> m_sheet;
    QPointer<VQPresetStoreAlert> m_alert;
    QPointer<VQPresetStoreBanner> m_banner;
    QTimer m_retry;
    bool m_picturesDismissed = false;
};

/*
 * Turns the preset store's status into what the window shows: an alert sheet over the host while
 * the store is unreadable, otherwise the band for failed saves or missing pictures. Store
 * notifications, Try Again, the retry timer and Keep Working all lead back to check, which reads
 * the status afresh each time, so calling it again is harmless. The store is held weakly, and each
 * path returns early once it is gone.
 */
#include "VQPresetStoreMonitor.h"

#include "VQPresetStoreAlert.h"
#include "VQPresetStoreBanner.h"
#include "VQSheet.h"
#include "files/VQContainer.h"
#include "pipeline/VQPresetManager.h"
#include "runtime/VQNotificationCenter.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QPushButton>

VQPresetStoreMonitor::VQPresetStoreMonitor(const std::shared_ptr<VQPresetManager> &store, QWidget *host,
                                           QBoxLayout *bandPlace, QObject *parent)
    : QObject(parent), m_store(store), m_host(host)
{
    // The band is made without a parent; inserting it into bandPlace gives it one, and without
    // bandPlace it is never placed in the window.
    m_banner = new VQPresetStoreBanner;
    m_banner->hide();
    if (bandPlace)
        bandPlace->insertWidget(0, m_banner);
    connect(m_banner, &VQPresetStoreBanner::tryAgainClicked, this, [this] {
        if (auto store = m_store.lock())
            store->savePresets();
    });
    connect(m_banner, &VQPresetStoreBanner::dismissed, this, [this] {
        m_picturesDismissed = true;
        m_banner->hide();
    });
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (auto store = m_store.lock())
            store->savePresets();
    });
    auto &center = VQNotificationCenter::defaultCenter();
    // Notifications from any store reach these observers; only those whose object is a pointer to
    // this very store count.
    const auto mine = [this](const VQNotification &note) {
        const auto *sender = std::any_cast<const VQPresetManager *>(&note.object);
        const auto store = m_store.lock();
        return sender && store && *sender == store.get();
    };
    center.addObserver(this, QString::fromLatin1(kVQPresetStoreStatusChanged), [this, mine](const VQNotification &note) {
        // A zero timer runs check after the posting code has returned, not from inside it.
        if (mine(note))
            QTimer::singleShot(0, this, &VQPresetStoreMonitor::check);
    });
    center.addObserver(this, QString::fromLatin1(kVQPresetStoreDidReload), [this, mine](const VQNotification &note) {
        if (mine(note)) {
            // A reloaded store may miss other pictures, so an earlier Dismiss no longer holds.
            m_picturesDismissed = false;
            QTimer::singleShot(0, this, &VQPresetStoreMonitor::check);
        }
    });
}

VQPresetStoreMonitor::~VQPresetStoreMonitor()
{
    VQNotificationCenter::defaultCenter().removeObserver(this);
    if (m_sheet)
        m_sheet->end();
}

VQPresetStoreAlert *VQPresetStoreMonitor::alert() const { return m_alert; }
VQPresetStoreBanner *VQPresetStoreMonitor::banner() const { return m_banner; }

void VQPresetStoreMonitor::check()
{
    const auto store = m_store.lock();
    if (!store)
        return;
    const VQPresetManager::Status status = store->status();
    if (status.unreadable) {
        const auto kind = store->loadFailed() ? VQPresetStoreAlert::Kind::UnreadableAtStart
                                              : VQPresetStoreAlert::Kind::UnreadableNow;
        // The sheet is rebuilt only when there is none or its kind changed, e.g. from
        // UnreadableAtStart to UnreadableNow, so repeated status changes do not replace it.
        if (!m_alert || m_alert->kind() != kind)
            showAlert(int(kind));
    } else if (m_sheet) {
        m_sheet->end(); // mended meanwhile (another program wrote a readable file)
    }

    if (status.notSaved && !status.unreadable) {
        m_banner->showNotSaved(status.path, status.reason);
        // Started only when idle, so each check while saves keep failing does not push the next
        // retry another 10 seconds away.
        if (!m_retry.isActive())
            m_retry.start();
        return;
    }
    m_retry.stop();
    // While the store is unreadable the list is left empty, so the band is hidden under the sheet.
    const QStringList missing = status.unreadable ? QStringList() : store->missingPresetAssets();
    if (!missing.isEmpty() && !m_picturesDismissed)
        m_banner->showMissingPictures(QFileInfo(missing.first()).absolutePath(), int(missing.size()));
    else
        m_banner->hide();
}

void VQPresetStoreMonitor::showAlert(int kind)
{
    const auto store = m_store.lock();
    if (!store || !m_host)
        return;
    // Any sheet already shown ends first, so at most one alert is over the host.
    if (m_sheet)
        m_sheet->end();
    const VQPresetManager::Status status = store->status();
    auto *alert = new VQPresetStoreAlert(VQPresetStoreAlert::Kind(kind), status.path, status.reason);
    m_alert = alert;
    connect(alert, &VQPresetStoreAlert::keepWorkingChosen, this, &VQPresetStoreMonitor::keepWorking);
    connect(alert, &VQPresetStoreAlert::quitChosen, this, &VQPresetStoreMonitor::quitRequested);
    m_sheet = VQSheet::beginSheet(alert, m_host);
    alert->keepWorkingButton()->setFocus();
}

void VQPresetStoreMonitor::keepWorking()
{
    const auto store = m_store.lock();
    if (!store || !m_alert)
        return;
    QString error;
    const bool moved = m_alert->kind() == VQPresetStoreAlert::Kind::UnreadableAtStart ? store->startFresh(&error)
                                                                                      : store->keepUnreadableAside(&error);
    // On failure the alert stays and shows why, so the person can choose again.
    if (!moved) {
        m_alert->showFailure(error);
        return;
    }
    if (m_sheet)
        m_sheet->end();
    check();
}

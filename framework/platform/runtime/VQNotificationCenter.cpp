/*
 * Keeps observers in one list under a mutex and calls the matching ones synchronously. A post
 * copies the matching shared pointers under the list mutex, then calls each outside it while
 * holding that observer's callMutex. Removal erases under the list mutex, then takes each
 * callMutex to set removed; this waits out a running call and makes stale snapshots skip the
 * observer.
 */
#include "runtime/VQNotificationCenter.h"

#include "runtime/VQDispatch.h"

#include <QObject>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Shared because posts and removals keep using it after it leaves the list. The mutex is recursive
// so a callback can re-post its own name or remove itself on its own thread.
struct Observer {
    quint64 id = 0;
    QString name;
    const QObject *owner = nullptr;
    VQNotificationCenter::Callback callback;
    // Held while the callback runs; removal takes it to wait for a call in progress.
    std::recursive_mutex callMutex;
    bool removed = false; // guarded by callMutex
};

} // namespace

struct VQNotificationCenter::Impl {
    std::mutex mutex; // guards observers and nextId
    std::vector<std::shared_ptr<Observer>> observers;
    // Starts at 1, since 0 means a token with no observer.
    quint64 nextId = 1;

    quint64 add(const QString &name, const QObject *owner, Callback callback)
    {
        auto observer = std::make_shared<Observer>();
        observer->name = name;
        observer->owner = owner;
        observer->callback = std::move(callback);
        std::lock_guard lock(mutex);
        observer->id = nextId++;
        observers.push_back(observer);
        return observer->id;
    }

    // Takes the matching observers out of the list, then marks each removed once no call
    // of it is running on another thread.
    template<typename Predicate>
    void remove(Predicate matches)
    {
        std::vector<std::shared_ptr<Observer>> taken;
        {
            std::lock_guard lock(mutex);
            for (auto it = observers.begin(); it != observers.end();) {
                if (matches(**it)) {
                    taken.push_back(*it);
                    it = observers.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Each callMutex is taken only after the list mutex is released, so a callback that adds
        // or posts while a removal waits for it cannot deadlock.
        for (auto &observer : taken) {
            std::lock_guard callLock(observer->callMutex);
            observer->removed = true;
        }
    }
};

VQNotificationCenter::VQNotificationCenter() : d(std::make_unique<Impl>()) {}
VQNotificationCenter::~VQNotificationCenter() = default;

VQNotificationCenter &VQNotificationCenter::defaultCenter()
{
    // Leaked on purpose: observers may be removed by objects destroyed after main returns.
    static VQNotificationCenter *center = new VQNotificationCenter;
    return *center;
}

VQNotificationToken VQNotificationCenter::addObserver(const QString &name, Callback callback)
{
    return VQNotificationToken(d->add(name, nullptr, std::move(callback)));
}

void VQNotificationCenter::addObserver(QObject *owner, const QString &name, Callback callback)
{
    if (!owner)
        return;
    // Each call adds a connection. The first one to fire removes all of owner's observers, so the
    // later ones find none.
    d->add(name, owner, std::move(callback));
    // One removal hook per owner is enough, but a second is harmless.
    QObject::connect(owner, &QObject::destroyed, owner, [this, owner] { removeObserver(owner); },
                     Qt::DirectConnection);
}

void VQNotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    d->remove([owner, &name](const Observer &o) {
        // An empty name matches every name of owner.
        return o.owner == owner && (name.isEmpty() || o.name == name);
    });
}

void VQNotificationCenter::removeObserverWithId(quint64 id)
{
    d->remove([id](const Observer &o) { return o.id == id; });
}

void VQNotificationCenter::postNotification(const QString &name, std::any object)
{
    // Observers added during this post are not called by it. Ones removed after the snapshot are
    // skipped through removed.
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard lock(d->mutex);
        for (auto &observer : d->observers)
            if (observer->name == name)
                targets.push_back(observer);
    }
    const VQNotification notification{name, std::move(object)};
    for (auto &observer : targets) {
        std::lock_guard callLock(observer->callMutex);
        if (!observer->removed)
            observer->callback(notification);
    }
}

void VQNotificationCenter::postNotificationOnMainQueue(const QString &name, std::any object)
{
    // this is captured raw, so the center must outlive the queued call. mutable lets object be
    // moved again into postNotification.
    VQDispatch::asyncMain([this, name, object = std::move(object)]() mutable {
        postNotification(name, std::move(object));
    });
}

VQNotificationToken::~VQNotificationToken()
{
    reset();
}

// The source is left at 0, so its destructor removes nothing.
VQNotificationToken::VQNotificationToken(VQNotificationToken &&other) noexcept : m_id(other.m_id)
{
    other.m_id = 0;
}

VQNotificationToken &VQNotificationToken::operator=(VQNotificationToken &&other) noexcept
{
    if (this != &other) {
        // Drops this token's own observer before taking over the other one.
        reset();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void VQNotificationToken::reset()
{
    if (m_id != 0) {
        VQNotificationCenter::defaultCenter().removeObserverWithId(m_id);
        m_id = 0;
    }
}

#pragma once

// Names changes that several parties observe.
//
// Observers register a callback for a name (from any sender). Posting is synchronous on
// the caller's thread, or queued to the main queue. An observer is removed when the token
// that addObserver() answered is destroyed or reset, or when its QObject owner is
// destroyed; a removal waits for a call of that observer running on another thread, so
// after it returns the callback is never entered again.

#include "base/VQExport.h"

#include <QString>

#include <any>
#include <functional>
#include <memory>

class QObject;

struct QUILLCORE_EXPORT VQNotification {
    QString name;
    std::any object; // the sender's object, when the poster names one
};

class QUILLCORE_EXPORT VQNotificationToken
{
public:
    VQNotificationToken() = default;
    ~VQNotificationToken();
    VQNotificationToken(VQNotificationToken &&other) noexcept;
    VQNotificationToken &operator=(VQNotificationToken &&other) noexcept;
    VQNotificationToken(const VQNotificationToken &) = delete;
    VQNotificationToken &operator=(const VQNotificationToken &) = delete;

    void reset();
    bool isValid() const { return m_id != 0; }

private:
    friend class VQNotificationCenter;
    explicit VQNotificationToken(quint64 id) : m_id(id) {}
    quint64 m_id = 0;
};

class QUILLCORE_EXPORT VQNotificationCenter
{
public:
    using Callback = std::function<void(const VQNotification &)>;

    static VQNotificationCenter &defaultCenter();

    // The observer lives as long as the token.
    [[nodiscard]] VQNotificationToken addObserver(const QString &name, Callback callback);
    // The observer lives as long as owner.
    void addObserver(QObject *owner, const QString &name, Callback callback);
    // Removes every observer that owner registered (for name, or for all names when empty).
    void removeObserver(QObject *owner, const QString &name = QString());

    void postNotification(const QString &name, std::any object = {});
    void postNotificationOnMainQueue(const QString &name, std::any object = {});

    VQNotificationCenter();
    ~VQNotificationCenter();

private:
    friend class VQNotificationToken;
    void removeObserverWithId(quint64 id);
    struct Impl;
    std::unique_ptr<Impl> d;
};

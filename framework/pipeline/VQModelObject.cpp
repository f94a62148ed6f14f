/*
 * Remembers a file through a bookmark and turns it back into a path on every url() call. The
 * bookmark and preset uuid are read and written under the entry's own mutex. That mutex is
 * released while a bookmark is resolved or created, so other readers are not held up during that
 * work.
 */
#include "pipeline/VQModelObject.h"

#include "files/VQBookmark.h"

std::shared_ptr<VQModelObject> VQModelObject::modelObjectWithURL(const QString &path)
{
    return std::make_shared<VQModelObject>(path);
}

VQModelObject::VQModelObject(const QString &path) : m_bookmark(createBookmarkWithURL(path)) {}

QByteArray VQModelObject::createBookmarkWithURL(const QString &path)
{
    QString error;
    const QByteArray bookmark = VQBookmark::create(path, &error);
    // The empty bookmark is still stored, so such an entry later resolves to an empty path and
    // logs again.
    if (bookmark.isEmpty())
        qWarning("Error bookmarking selected URL: %s", qPrintable(error));
    return bookmark;
}

QByteArray VQModelObject::bookmark() const
{
    std::lock_guard lock(m_mutex);
    return m_bookmark;
}

QUuid VQModelObject::presetID() const
{
    std::lock_guard lock(m_mutex);
    return m_presetID;
}

void VQModelObject::setPresetID(const QUuid &uuid)
{
    std::lock_guard lock(m_mutex);
    m_presetID = uuid;
}

QString VQModelObject::url()
{
    return resolveURLFromBookmark();
}

QString VQModelObject::resolveURLFromBookmark()
{
    const QByteArray bookmark = this->bookmark();
    bool stale = false;
    QString error;
    const QString path = VQBookmark::resolve(bookmark, &stale, &error);
    if (path.isEmpty()) {
        qWarning("Error resolving URL from bookmark: %s", qPrintable(error));
        return path;
    }
    if (stale) {
        const QByteArray fresh = createBookmarkWithURL(path);
        std::lock_guard lock(m_mutex);
        // The fresh bookmark replaces the old one only if no other thread swapped it while this
        // one resolved; otherwise the other thread's bookmark stays.
        if (!fresh.isEmpty() && m_bookmark == bookmark)
            m_bookmark = fresh;
    }
    return path;
}

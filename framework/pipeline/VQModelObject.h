#pragma once

// One entry of the image list: the file, remembered through a bookmark, and the uuid of
// the preset to apply to it.
//
// Threads: url() may be called from any thread (save workers read it); a stale bookmark
// is refreshed under the entry's own lock.

#include "base/VQExport.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>
#include <mutex>

class QUILLCORE_EXPORT VQModelObject
{
public:
    // Never fails: an entry whose bookmark cannot be made has an empty one (and a log line).
    static std::shared_ptr<VQModelObject> modelObjectWithURL(const QString &path);
    explicit VQModelObject(const QString &path);

    static QByteArray createBookmarkWithURL(const QString &path);

    QByteArray bookmark() const;
    QUuid presetID() const;
    void setPresetID(const QUuid &uuid);
    // The file's path resolved from the bookmark on every call; empty when it cannot be.
    QString url();
    QString resolveURLFromBookmark();

private:
    mutable std::mutex m_mutex; // guards m_bookmark and m_presetID
    QByteArray m_bookmark;
    QUuid m_presetID;
};

using VQModelObjectPtr = std::shared_ptr<VQModelObject>;

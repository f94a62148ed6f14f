#pragma once

// The images being worked on, in display order. Folders are walked with their subfolders,
// hidden files skipped, and a file is taken when its content is a type the image source
// can read; a file already in the list (same bookmark) is not added twice.
//
// Threads: one lock, held briefly, guards the list, so entries may be appended from a
// background thread while the main thread and save workers read: readers see whole
// entries only.

#include "base/VQExport.h"
#include "pipeline/VQModelObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <mutex>

inline constexpr char kVQModelChanged[] = "model-changed";

class QUILLCORE_EXPORT VQModel
{
public:
    VQModel() = default;

    // Adds the image files at a path (a file, or a folder walked recursively); posts nothing.
    // Answers how many entries were added.
    int addURL(const QString &path, const QUuid &presetID);
    // Adds each path, then posts "model-changed" once.
    int addURLs(const QStringList &paths, const QUuid &presetID);

    void removeObjectAtIndex(qsizetype index);
    void removeObjectsAtIndexes(const QList<qsizetype> &indexes);
    void removeAllObjects();

    VQModelObjectPtr objectAtIndex(qsizetype index) const;
    QString URLAtIndex(qsizetype index) const;
    qsizetype count() const;
    QList<VQModelObjectPtr> allObjects() const;
    bool containsBookmark(const QByteArray &bookmark) const;
    void updateObjectsToPresetID(const QUuid &presetID);

    // The image files below a path, in the order they are taken.
    static QStringList imageFilesAtPath(const QString &path);

private:
    mutable std::mutex m_mutex; // guards m_objects
    QList<VQModelObjectPtr> m_objects;
};

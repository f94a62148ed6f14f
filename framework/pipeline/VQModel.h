#pragma once

// The images being worked on, in display order. Folders are walked with their subfolders,
// hidden files skipped, and a file is taken when its content is a type the image source
// can read; a file already in the list (same bookmark) is not added twice.
//
// A caller may ask which of the paths it named were left out and why, in the words the
// command line uses: "no such file or folder", "not an image Quillon can read" (by content,
// whatever the name says, and for an image whose size cannot be read, a corrupt one), "the
// same file as another in the list". Files inside a folder that are not images are left
// alone without a word, as the command line does; a corrupt image among them is named.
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

    // A file that was named (or found in a folder) and left out.
    struct Rejection {
        QString path;
        QString reason;
        bool operator==(const Rejection &) const = default;
    };

    // Adds the image files at a path (a file, or a folder walked recursively); posts nothing.
    // Answers how many entries were added; what was left out goes to rejected, when given.
    int addURL(const QString &path, const QUuid &presetID, QList<Rejection> *rejected = nullptr);
    // Adds each path, then posts "model-changed" once.
    int addURLs(const QStringList &paths, const QUuid &presetID, QList<Rejection> *rejected = nullptr);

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

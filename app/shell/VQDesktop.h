#pragma once

// What the application asks of the desktop: the file and folder dialogs, the opener of
// links and files, the e-mail composer and the clipboard. The window code goes through one
// instance (current()), so that tests put a recording stand-in in its place.
//
// Dialogs are window-modal and run their own event loop (the one nested loop a dialog
// brings); every other call returns at once.
//
// Threads: main thread only.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

class VQDesktop
{
public:
    virtual ~VQDesktop();

    // The desktop in use; the system's unless a stand-in was installed.
    static VQDesktop &current();
    // Installs a stand-in (not owned); null restores the system's.
    static void setCurrent(VQDesktop *desktop);

    // Image files to open; empty when cancelled.
    virtual QStringList chooseFiles(QWidget *parent, const QString &title, const QStringList &nameFilters);
    // One folder; empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &title, const QString &startFolder);

    // Hands a link (mailto:, file:, …) to the desktop; answers whether it was taken.
    virtual bool openUrl(const QUrl &url);
    // A new e-mail with the file attached when the desktop can attach files, else a plain
    // mailto: link without it. Answers whether anything was opened.
    virtual bool composeEmail(const QString &subject, const QString &attachmentPath);
    // The image on the clipboard, as image data and, when a file is given, as that file.
    virtual void copyImage(const QImage &image, const QString &filePath);
    // The files shown selected in the file manager (its ShowItems on the session bus), else
    // their folder opened. Returns at once.
    virtual void showInFolder(const QStringList &filePaths);
    // A desktop notification (the session bus's notification service); nothing without one.
    virtual void notify(const QString &summary, const QString &body);
};

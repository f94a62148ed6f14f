#pragma once

// "Watermark with Quillon…" in the file managers of the person running quillon-ext: a
// Dolphin service menu, a Nemo action, a Nautilus script and a Thunar custom action, each
// running `quillon-ext --beside --notify FILE` on one image; with several images selected
// they offer "Open in Quillon" (the application with those images) instead. The files come
// from templates built into the program and name this program's own path, and the
// application beside it (or `quillon` from the PATH when there is none). Thunar keeps its custom actions in one file, uca.xml:
// our action is added to it, or replaced, and removed again, and the others are kept.
//
// Locations: $XDG_DATA_HOME (~/.local/share) kio/servicemenus, nemo/actions and
// nautilus/scripts; $XDG_CONFIG_HOME (~/.config) Thunar/uca.xml.
//
// Threads: any.

#include <QString>
#include <QStringList>

class VQFileManagerActions
{
public:
    // Writes (or rewrites) every per-user action. Answers whether all were written; done
    // lists what was, error says what was not.
    static bool install(const QString &program, QStringList *done, QString *error);
    // Removes them again; what is not there is fine.
    static bool uninstall(QStringList *done, QString *error);

    // A template with @QUILLON_EXT@ replaced by quillon-ext's path and @QUILLON@ by the
    // application's (empty: the one beside quillon-ext), each quoted for the file's kind.
    static QByteArray actionFile(const QString &templateName, const QString &program, const QString &application = {});
    // The application installed beside quillon-ext, or "quillon" (from the PATH).
    static QString applicationBeside(const QString &program);

    static QString dolphinServiceMenuPath();
    static QString dolphinOpenMenuPath();
    static QString nemoActionPath();
    static QString nemoOpenActionPath();
    static QString nautilusScriptPath();
    static QString thunarActionsPath();

    // uca.xml with our action added (replacing an earlier copy of it), or removed.
    static QByteArray thunarActionsWith(const QByteArray &existing, const QByteArray &action);
    static QByteArray thunarActionsWithout(const QByteArray &existing);
};

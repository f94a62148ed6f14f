#pragma once

// "Watermark with Quillon…" in the file managers of the person running quillon-ext: a
// Dolphin service menu, a Nemo action, a Nautilus script and a Thunar custom action, each
// running `quillon-ext --beside FILE`. The files come from templates built into the program
// and name this program's own path. Thunar keeps its custom actions in one file, uca.xml:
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

    // A template with @QUILLON_EXT@ replaced by the program's path.
    static QByteArray actionFile(const QString &templateName, const QString &program);

    static QString dolphinServiceMenuPath();
    static QString nemoActionPath();
    static QString nautilusScriptPath();
    static QString thunarActionsPath();

    // uca.xml with our action added (replacing an earlier copy of it), or removed.
    static QByteArray thunarActionsWith(const QByteArray &existing, const QByteArray &action);
    static QByteArray thunarActionsWithout(const QByteArray &existing);
};

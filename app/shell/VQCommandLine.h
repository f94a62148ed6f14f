#pragma once

// The command words of `quillon`: watermark a batch and manage presets without a window.
//
//   quillon watermark PATH... --to DIR [options]
//   quillon presets [list | export NAME | import FILE] [--container DIR]
//   quillon --help | --version | COMMAND --help
//
// Exit status: 0 success, 1 some images were not written, 2 usage error or nothing could
// start (empty or unreadable preset store, destination that cannot be written).

#include <QCoreApplication>
#include <QStringList>

class QTextStream;

class VQCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(VQCommandLine)

public:
    enum ExitStatus { Success = 0, SomeFailed = 1, UsageError = 2 };

    // Whether the arguments name a command word (or a help/version flag), so that no
    // window is wanted.
    static bool isCommand(const QStringList &arguments);

    // Runs the command; needs a QGuiApplication. Answers the exit status.
    static int run(const QStringList &arguments);

    static QString usage();

    // A path as given on the command line: "file://" URLs become local paths; anything else
    // is taken as it stands.
    static QString localPath(const QString &argument);

    // Whether files can be created in the folder; the reason when not (a probe file is made
    // and removed, which also catches read-only and full file systems).
    static bool canWriteInto(const QString &folder, QString *reason);

    // Standard error for the commands' messages: buffered, so flush it before anything else
    // writes to standard error (the progress line does).
    static QTextStream &standardError();
};

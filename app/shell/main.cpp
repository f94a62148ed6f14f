// quillon: the desktop application, or with a command word a headless command line.
#include "VQAppDelegate.h"
#include "VQCommandLine.h"
#include "controls/VQTranslations.h"

#include <QApplication>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments = argumentsOf(argc, argv);
    if (VQCommandLine::isCommand(arguments)) {
        // Commands never need a display: without one they render offscreen.
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Servers and CI have no session folder; give the toolkit a private one rather
        // than a warning on every run.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray runtime = "/tmp/quillon-runtime-" + QByteArray::number(::getuid());
            struct stat info {};
            if ((::mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST)
                && ::lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("quillon"));
        QGuiApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
        VQTranslations::install();
        return VQCommandLine::run(arguments);
    }

    // Without a command word: the window, with the photos named (or handed to the window
    // that is already open). Without a display only the window already open can take them:
    // it is asked first, before anything needs a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QCoreApplication app(argc, argv);
        if (VQAppDelegate::sendOpenToRunningInstance(VQAppDelegate::pathsFromArguments(arguments)))
            return 0;
        std::fprintf(stderr,
                     "quillon: there is no display to open a window on, and no Quillon window is open to take %s.\n"
                     "To watermark without a display: quillon watermark PHOTOS... --to FOLDER (see quillon --help).\n",
                     arguments.isEmpty() ? "the request" : "the photos");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    VQTranslations::install();
    VQAppDelegate delegate;
    if (!delegate.start(arguments))
        return 0;
    return app.exec();
}

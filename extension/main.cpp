// quillon-ext: hands one image to Quillon and gives it back watermarked (see quillon-ext(1)).
#include "VQExtensionOptions.h"
#include "VQExtensionSession.h"
#include "VQDesktopNotifier.h"
#include "VQExtensionWindow.h"
#include "VQFileManagerActions.h"
#include "VQNoWindowPresetChooser.h"
#include "controls/VQStyleKit.h"
#include "controls/VQTranslations.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>
#include <optional>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Arguments are decoded with the local 8-bit encoding; argv[0] is skipped.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream errors(stderr);
    VQExtensionOptions options;
    QString error;
    // Parse errors, --help and --version end the run before any application object exists, so they
    // need no display.
    if (!options.parse(arguments, &error)) {
        errors << "quillon-ext: " << error << "\nTry 'quillon-ext --help'.\n";
        return VQExtensionSession::Failed;
    }
    if (options.help) {
        QTextStream(stdout) << VQExtensionOptions::usage();
        return VQExtensionSession::Success;
    }
    if (options.version) {
        QTextStream(stdout) << "quillon-ext " << QUILLON_VERSION << "\n";
        return VQExtensionSession::Success;
    }
    // Installing or removing actions needs only a core application, for the program's own path and
    // translations. Every path in done is printed even when a later step failed.
    if (options.installActions || options.uninstallActions) {
        QCoreApplication app(argc, argv);
        VQTranslations::install();
        QStringList done;
        const bool ok = options.installActions
                            ? VQFileManagerActions::install(QCoreApplication::applicationFilePath(), &done, &error)
                            : VQFileManagerActions::uninstall(&done, &error);
        for (const QString &path : done)
            QTextStream(stdout) << (options.installActions ? "installed " : "removed ") << path << "\n";
        if (!ok)
            errors << "quillon-ext: " << error << "\n";
        return ok ? VQExtensionSession::Success : VQExtensionSession::Failed;
    }

    // With standard input expected but attached to a terminal there is no image to read, so the
    // run refuses instead of waiting for typing.
    if (options.readsStandardInput() && ::isatty(STDIN_FILENO)) {
        errors << "quillon-ext: no image given (a file, or image data on standard input)\nTry 'quillon-ext --help'.\n";
        return VQExtensionSession::Failed;
    }
    // Taken before stdout is wrapped, and handed to the session below.
    const bool outputIsTerminal = ::isatty(STDOUT_FILENO);

    // Without a window (or without a display to show one on) nothing needs a screen.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                         || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    // Setting the variable before the application object is built makes Qt use its offscreen
    // platform. An explicit QT_QPA_PLATFORM already counts as a display, so it is left as it is.
    if (options.noWindow && !display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!options.noWindow && !display) {
        errors << "quillon-ext: no display to show the window on; use --no-window\n";
        if (options.notify) {
            // A core application is made just for sending the notification.
            QCoreApplication app(argc, argv);
            VQDesktopNotifier::notify(QStringLiteral("no display to show the window on"));
        }
        return VQExtensionSession::Failed;
    }
    // Widgets need QApplication; --no-window uses QGuiApplication.
    std::unique_ptr<QGuiApplication> app;
    if (options.noWindow)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quillon-ext"));
    VQTranslations::install();

    // The window shows the image with the preset pop-up, Cancel and "Watermark";
    // --no-window takes the preselected preset.
    std::unique_ptr<VQPresetChooser> chooser;
    if (options.noWindow) {
        chooser = std::make_unique<VQNoWindowPresetChooser>();
    } else {
        VQStyleKit::applyToApplication();
        chooser = std::make_unique<VQExtensionWindow>();
    }
    // Standard input and output are wrapped as QFile devices for the session to read and write.
    QFile in, out;
    in.open(stdin, QIODevice::ReadOnly);
    out.open(stdout, QIODevice::WriteOnly);
    VQExtensionSession session(options, *chooser);
    session.setStandardOutputIsTerminal(outputIsTerminal);
    if (options.notify)
        session.setNotifier([](const QString &message) { VQDesktopNotifier::notify(message); });

    // The run ends at once (bad input, --no-window) or when the window answers; the window
    // closing ends it through that answer, with its status, never by itself.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The callback runs either inside start (bad input, --no-window) or later from the event loop.
    // looping tells the two apart, because QCoreApplication::exit does nothing before exec runs.
    std::optional<int> status;
    bool looping = false;
    session.start(&in, &out, errors, [&](int finished) {
        status = finished;
        if (looping)
            QCoreApplication::exit(finished);
    });
    // Answered synchronously: the status is returned without entering the event loop.
    if (status)
        return *status;
    looping = true;
    app->exec();
    return status.value_or(VQExtensionSession::Cancelled); // ended from outside: nothing was written
}

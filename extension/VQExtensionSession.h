#pragma once

// One run of quillon-ext: reads the image (a file, or standard input), refuses anything that
// is not a whole image before a window opens, lets the chooser pick a preset from the
// program's own preset store in the shared container, renders the image with it (upright,
// resized by the preset's rule, watermarked) and writes it as PNG: to standard output, to
// --output (atomically, never over an existing file) or beside the input as
// <name>-watermarked.png, then -2, -3... .
//
// Nothing the person does in the window is written back: the chooser works on copies of
// the stored presets. A store holding only the empty first-run preset counts as holding
// none. PNG data is never written to a terminal.
//
// Exit status: 0 written; 2 bad input, no preset, or nothing could be written; 3 cancelled.
//
// The run waits for the person without a loop of its own: start() returns once the window
// is open, and the status arrives through the callback from the program's event loop. The
// session, the chooser, the devices and the error stream live until then.
//
// Threads: main thread.

#include "VQExtensionOptions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QTextStream;
class VQImageSource;
class VQPreset;
class VQPresetChooser;
class VQPresetManager;

class VQExtensionSession
{
    Q_DECLARE_TR_FUNCTIONS(VQExtensionSession)

public:
    enum ExitStatus { Success = 0, Failed = 2, Cancelled = 3 };

    // Called once, with the exit status.
    using Finished = std::function<void(int status)>;

    VQExtensionSession(const VQExtensionOptions &options, VQPresetChooser &chooser);
    ~VQExtensionSession();

    // Whether standard output is a terminal (then PNG data is refused there).
    void setStandardOutputIsTerminal(bool terminal) { m_standardOutputIsTerminal = terminal; }
    // Also tells the person each error, and each warning when the chooser shows no window
    // (the file-manager actions ask for desktop notifications so).
    void setNotifier(std::function<void(const QString &)> notifier);

    // Starts the run; standardInput is read when the options name no file. finished gets the
    // exit status: before start returns when the run ends at once (bad input, no preset, a
    // chooser without a window), else when the person answers in the window.
    void start(QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors, Finished finished);

    // The PNG encoding of an image; empty on failure.
    static QByteArray pngData(const QImage &image);
    // "<folder>/<stem>-watermarked.png" for n = 1, "<stem>-watermarked-<n>.png" after.
    static QString besidePath(const QString &input, int n);

private:
    // Writes a line to standard error, and tells the desktop when asked to.
    void tell(const QString &line);
    // Ends the run with a status, once.
    void finish(int status);
    void fail(const QString &message);
    // The chooser's delivery: writes the image with one of the run's presets.
    QString deliver(qsizetype index);
    // The chooser's answer.
    void chosen(std::optional<qsizetype> index);

    // Renders the image with the preset and writes it where the options say; an error
    // message, or empty when written.
    QString write(const std::shared_ptr<VQImageSource> &source, const std::shared_ptr<VQPreset> &chosen,
                  const QString &inputName, QIODevice *standardOutput) const;

    const VQExtensionOptions &m_options;
    bool m_standardOutputIsTerminal = false;
    std::function<void(const QString &)> m_notifier;
    VQPresetChooser &m_chooser;

    // The run under way.
    Finished m_finished;
    QTextStream *m_errors = nullptr;
    QIODevice *m_standardOutput = nullptr;
    QString m_inputName;
    std::shared_ptr<VQImageSource> m_source;
    std::unique_ptr<VQPresetManager> m_store;
    QList<std::shared_ptr<VQPreset>> m_working;
    bool m_delivered = false;
    bool m_deliveryFailed = false;
};

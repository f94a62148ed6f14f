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
// Threads: main thread.

#include "VQExtensionOptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QTextStream;
class VQImageSource;
class VQPreset;
class VQPresetChooser;

class VQExtensionSession
{
public:
    enum ExitStatus { Success = 0, Failed = 2, Cancelled = 3 };

    VQExtensionSession(const VQExtensionOptions &options, VQPresetChooser &chooser);

    // Whether standard output is a terminal (then PNG data is refused there).
    void setStandardOutputIsTerminal(bool terminal) { m_standardOutputIsTerminal = terminal; }
    // Also tells the person each error, and each warning when the chooser shows no window
    // (the file-manager actions ask for desktop notifications so).
    void setNotifier(std::function<void(const QString &)> notifier);

    // standardInput is read when the options name no file.
    int run(QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors);

    // The PNG encoding of an image; empty on failure.
    static QByteArray pngData(const QImage &image);
    // "<folder>/<stem>-watermarked.png" for n = 1, "<stem>-watermarked-<n>.png" after.
    static QString besidePath(const QString &input, int n);

private:
    // Renders the image with the preset and writes it where the options say; an error
    // message, or empty when written.
    QString write(const std::shared_ptr<VQImageSource> &source, const std::shared_ptr<VQPreset> &chosen,
                  const QString &inputName, QIODevice *standardOutput) const;

    const VQExtensionOptions &m_options;
    bool m_standardOutputIsTerminal = false;
    std::function<void(const QString &)> m_notifier;
    VQPresetChooser &m_chooser;
};

#pragma once

// One run of quillon-ext: reads the image (a file, or standard input), refuses anything that
// is not a whole image before a window opens, lets the chooser pick a preset from the
// program's own preset store in the shared container, renders the image with it (upright,
// resized by the preset's rule, watermarked) and writes it as PNG: to standard output, to
// --output (atomically, never over an existing file) or beside the input as
// <name>-watermarked.png, then -2, -3... .
//
// Exit status: 0 written; 2 bad input, no preset, or nothing could be written; 3 cancelled.
//
// Threads: main thread.

#include "VQExtensionOptions.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QString>

class QIODevice;
class QTextStream;
class VQPresetChooser;

class VQExtensionSession
{
    Q_DECLARE_TR_FUNCTIONS(VQExtensionSession)

public:
    enum ExitStatus { Success = 0, Failed = 2, Cancelled = 3 };

    VQExtensionSession(const VQExtensionOptions &options, VQPresetChooser &chooser);

    // standardInput is read when the options name no file.
    int run(QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors);

    // The PNG encoding of an image; empty on failure.
    static QByteArray pngData(const QImage &image);
    // "<folder>/<stem>-watermarked.png" for n = 1, "<stem>-watermarked-<n>.png" after.
    static QString besidePath(const QString &input, int n);

private:
    const VQExtensionOptions &m_options;
    VQPresetChooser &m_chooser;
};

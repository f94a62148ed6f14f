#pragma once

// What quillon-ext was asked to do, from its arguments (and QUILLON_EXT_NO_WINDOW, which
// the file-manager actions' tests set to run them without a window).
//
//   quillon-ext [FILE | -] [--preset NAME] [--no-window] [--output FILE | --beside] [--notify]
//   (--preset=NAME and --output=FILE too)
//   quillon-ext --install-actions | --uninstall-actions | --help | --version

#include <QString>
#include <QStringList>

class VQExtensionOptions
{
public:
    // Parses the arguments after the program name; false with error set when they make no sense.
    bool parse(const QStringList &arguments, QString *error);

    static QString usage();

    QString input;          // a file path, or empty for standard input ("-" is read so too)
    QString presetName;     // trimmed; empty: the first preset
    bool noWindow = false;
    QString output;         // empty: standard output (or beside the input with --beside)
    bool beside = false;    // write <name>-watermarked.png beside the input file
    bool notify = false;    // errors and warnings also as desktop notifications
    bool installActions = false;
    bool uninstallActions = false;
    bool help = false;
    bool version = false;

    bool readsStandardInput() const { return input.isEmpty(); }
};

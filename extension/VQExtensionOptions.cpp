/*
 * Turns the command line into the fields of VQExtensionOptions and supplies the help text. parse
 * walks the arguments once, setting fields as it goes, and checks the combinations only after the
 * loop. Because of that, an option's position does not matter, except for "--": every argument
 * after it counts as the image. file: URLs given as the image or as --output are turned into local
 * paths by localPath.
 */
#include "VQExtensionOptions.h"

#include <QUrl>

#include <optional>

namespace {

// file:// URLs, as file managers and other programs hand them over, are taken as paths.
QString localPath(const QString &argument)
{
    // Only arguments beginning with "file:", in any case, are parsed as URLs; every other
    // argument, relative paths included, comes back unchanged.
    if (!argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return argument;
    const QUrl url(argument);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : argument;
}

} // namespace

QString VQExtensionOptions::usage()
{
    return QStringLiteral(
        "Usage: quillon-ext [FILE | -] [--preset NAME] [--no-window] [--output FILE | --beside] [--notify]\n"
        "       quillon-ext --install-actions | --uninstall-actions\n"
        "\n"
        "Watermarks one image with a stored Quillon preset and gives it back as PNG. The image\n"
        "is FILE, or the bytes on standard input when FILE is \"-\" or missing; it is read as\n"
        "image data whatever its name. A window shows the image and lets you pick the preset.\n"
        "\n"
        "Options:\n"
        "  --preset NAME        preselect this preset (default: the first stored preset)\n"
        "  --no-window          no window: render with that preset and exit\n"
        "  --output FILE        write the PNG into FILE (never over an existing file)\n"
        "                       instead of standard output\n"
        "  --beside             write NAME-watermarked.png beside FILE (then -2, -3, ...)\n"
        "  --notify             also show errors and warnings as desktop notifications\n"
        "                       when no window shows them (the file-manager actions use it)\n"
        "  --install-actions    add \"Watermark with Quillon...\" to your file managers\n"
        "  --uninstall-actions  remove it again\n"
        "  -h, --help           show this help\n"
        "  --version            show the version\n"
        "\n"
        "PNG data is not written to a terminal: use --output, --beside or a redirection.\n"
        "QUILLON_EXT_NO_WINDOW=1 in the environment acts as --no-window.\n"
        "Exit status: 0 written; 2 bad input, no stored preset, or nothing could be written;\n"
        "3 cancelled.\n");
}

bool VQExtensionOptions::parse(const QStringList &arguments, QString *error)
{
    // The environment is read before the loop, and --no-window can only set the flag, so either
    // source turns the window off; any value other than exactly "1" leaves it on.
    noWindow = qEnvironmentVariable("QUILLON_EXT_NO_WINDOW") == QLatin1String("1");
    bool haveInput = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        // "--name=value" is "--name value" for the options that take a value.
        std::optional<QString> attached;
        if (!optionsEnded && argument.startsWith(QLatin1String("--"))) {
            // Without '=', indexOf gives -1 and left(-1) is the whole argument. equals > 2 keeps
            // "--=x" out. "--preset=" attaches an empty value, which means the first preset.
            // "--notify=1" keeps its '=' and is rejected below as an unknown option.
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            const QString name = argument.left(equals);
            if (equals > 2 && (name == QLatin1String("--preset") || name == QLatin1String("--output"))) {
                attached = argument.mid(equals + 1);
                argument = name;
            }
        }
        // A value is the attached text, or else the next argument taken as it is, even when it
        // starts with a dash; i is advanced past it so the loop does not read it again.
        const auto value = [&](QString *into) {
            if (attached) {
                *into = *attached;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(argument);
                return false;
            }
            *into = arguments.at(++i);
            return true;
        };
        // After "--" every argument is the image; before it, a lone "-" or anything not starting
        // with '-' is.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            if (haveInput) {
                *error = QStringLiteral("one image at a time (also got \"%1\")").arg(argument);
                return false;
            }
            haveInput = true;
            // A "-" after "--" names a file called "-", not standard input. An empty argument
            // gives an empty input, which would otherwise mean standard input, so it is refused
            // just below.
            input = argument == QLatin1String("-") && !optionsEnded ? QString() : localPath(argument);
            if (input.isEmpty() && argument != QLatin1String("-")) {
                *error = QStringLiteral("an empty file name");
                return false;
            }
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--preset")) {
            // A repeated --preset or --output keeps the last value given.
            if (!value(&presetName))
                return false;
            presetName = presetName.trimmed();
        } else if (argument == QLatin1String("--output")) {
            if (!value(&output))
                return false;
            output = localPath(output);
            if (output.isEmpty()) {
                *error = QStringLiteral("--output needs a file name");
                return false;
            }
        } else if (argument == QLatin1String("--notify")) {
            notify = true;
        } else if (argument == QLatin1String("--no-window")) {
            noWindow = true;
        } else if (argument == QLatin1String("--beside")) {
            beside = true;
        } else if (argument == QLatin1String("--install-actions")) {
            installActions = true;
        } else if (argument == QLatin1String("--uninstall-actions")) {
            uninstallActions = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else {
            *error = QStringLiteral("unknown option %1").arg(argument);
            return false;
        }
    }
    // These checks run after every argument is read, so order does not matter; --help and
    // --version do not stop parsing, so bad arguments beside them still fail.
    if (beside && !output.isEmpty()) {
        *error = QStringLiteral("--beside and --output exclude each other");
        return false;
    }
    // Writing beside the input needs its folder and name, which standard input does not have.
    if (beside && input.isEmpty()) {
        *error = QStringLiteral("--beside needs a file");
        return false;
    }
    if (installActions && uninstallActions) {
        *error = QStringLiteral("--install-actions and --uninstall-actions exclude each other");
        return false;
    }
    return true;
}

/*
 * Sends the process's arguments to the watermark or presets commands, to the help or version text,
 * or back to the window. isCommand() decides whether the arguments are a command at all: a known
 * word, any option, or a first argument that names no existing file counts as one. run() then
 * dispatches, and anything unknown gets the usage and UsageError. localPath() and canWriteInto()
 * are shared helpers for file: arguments and output folders.
 */
#include "VQCommandLine.h"

#include "VQPresetsCommand.h"
#include "VQWatermarkCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

QTextStream &VQCommandLine::standardError()
{
    // A single stream on stderr, created on first use and kept for the life of the process.
    static QTextStream stream(stderr);
    return stream;
}

QString VQCommandLine::localPath(const QString &argument)
{
    if (!argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return argument;
    const QUrl url(argument);
    return url.isValid() && url.isLocalFile() ? url.toLocalFile() : argument;
}

bool VQCommandLine::canWriteInto(const QString &folder, QString *reason)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        *reason = tr("no such folder");
        return false;
    }
    if (!info.isDir()) {
        *reason = tr("not a folder");
        return false;
    }
    // Writability is tested by creating a uniquely named file in the folder and removing it,
    // rather than by reading permission bits; mkstemp replaces XXXXXX in place, so probe then
    // holds the real name for unlink.
    QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".quillon-probe-XXXXXX")));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

QString VQCommandLine::usage()
{
    return tr(
        "Usage: quillon [COMMAND] [OPTIONS]\n"
        "\n"
        "Without a command, quillon opens its window.\n"
        "\n"
        "Commands:\n"
        "  watermark PATH... --to DIR   watermark images or folders of images into DIR\n"
        "  presets                      list the stored presets, one name per line\n"
        "  presets export NAME          write one preset as JSON to standard output\n"
        "  presets import FILE          add the preset of a JSON file to the store\n"
        "\n"
        "Options:\n"
        "  -h, --help                   show this help (COMMAND --help for a command's own)\n"
        "  --version                    show the version\n");
}

bool VQCommandLine::isCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString first = arguments.first();
    // For example, "watermark" or "-x" is a command, an existing photo path or file: URI is not,
    // and a word such as "watermak" that names no file is one.
    return first == QLatin1String("watermark") || first == QLatin1String("presets") || first == QLatin1String("help")
           || first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("--version")
           || first.startsWith(QLatin1Char('-'))
           // Files to open go to the window; any other word is a mistyped command.
           || !QFileInfo::exists(localPath(first));
}

int VQCommandLine::run(const QStringList &arguments)
{
    // value(0) gives an empty string when there are no arguments, and that falls through to the
    // unknown-command message.
    const QString command = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        QTextStream(stdout) << usage();
        return Success;
    }
    if (command == QLatin1String("--version")) {
        QTextStream(stdout) << "quillon " << QCoreApplication::applicationVersion() << "\n";
        return Success;
    }
    if (command == QLatin1String("watermark"))
        return VQWatermarkCommand::run(rest);
    if (command == QLatin1String("presets"))
        return VQPresetsCommand::run(rest);
    // Unknown input prints the message followed by the full usage on stderr.
    QTextStream(stderr) << "quillon: " << tr("unknown command or option '%1'").arg(command) << "\n\n" << usage();
    return UsageError;
}

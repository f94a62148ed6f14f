#include "VQWatermarkCommand.h"

#include "VQCommandLine.h"
#include "VQCommandProgress.h"
#include "VQContainer.h"
#include "VQFilenamePattern.h"
#include "VQImageSource.h"
#include "VQModel.h"
#include "VQPresetManager.h"
#include "VQSaveManager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

QTextStream &err() { return VQCommandLine::standardError(); }

// Whether files can be created in the folder; the reason when not. A probe file is made
// and removed, which also catches read-only and full file systems.
bool canWriteInto(const QString &folder, QString *reason)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        *reason = QStringLiteral("no such folder");
        return false;
    }
    if (!info.isDir()) {
        *reason = QStringLiteral("not a folder");
        return false;
    }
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

// Files the image list would skip in silence but a person named or plainly meant: given
// on the command line, or inside a folder with an image file's extension.
QStringList unreadableImages(const QString &path)
{
    static const QStringList extensions{"jpg", "jpeg", "png", "tif", "tiff", "webp", "gif", "bmp"};
    QStringList found;
    const QFileInfo info(path);
    if (info.isFile()) {
        if (VQModel::imageFilesAtPath(path).isEmpty())
            found << info.absoluteFilePath();
        return found;
    }
    const QStringList taken = VQModel::imageFilesAtPath(path);
    QDir dir(path);
    const auto walk = [&](const auto &self, const QString &folder, int depth) -> void {
        if (depth > 64)
            return;
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (entry.isDir())
                self(self, entry.filePath(), depth + 1);
            else if (extensions.contains(entry.suffix().toLower()) && !taken.contains(entry.absoluteFilePath()))
                found << entry.absoluteFilePath();
        }
    };
    walk(walk, dir.absolutePath(), 0);
    return found;
}

QString formatSeconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1) + QLatin1Char('s');
}

} // namespace

QString VQWatermarkCommand::usage()
{
    return QStringLiteral(
        "Usage: quillon watermark PATH... --to DIR [OPTIONS]\n"
        "\n"
        "Watermarks each image file, and every image inside each folder (subfolders included),\n"
        "with a stored preset, and writes the results into DIR in their own formats. Nothing in\n"
        "DIR is ever overwritten: a taken name gets \"_Watermarked_N\" added.\n"
        "\n"
        "Options:\n"
        "  --to DIR             the folder to write into (must exist)\n"
        "  --preset NAME        the preset to apply (default: the first stored preset)\n"
        "  --pattern TOKENS     output names from comma-separated tokens: filename, increment,\n"
        "                       date, or any literal text (e.g. filename,-,increment)\n"
        "  --digits N           minimum digits of the increment (default 3)\n"
        "  --date-style 0|1|2   short date, medium date, or long date and time (default 0)\n"
        "  --jobs N             images written at once (default: the processor count)\n"
        "  --max-pixels N       refuse images with more pixels than this (default 250000000)\n"
        "  --container DIR      the folder holding Quillon/presets.bin\n"
        "  --quiet              no progress line\n"
        "\n"
        "Exit status: 0 all written, 1 some not written, 2 nothing could start.\n");
}

int VQWatermarkCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption preset(QStringLiteral("preset"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption pattern(QStringLiteral("pattern"), QString(), QStringLiteral("TOKENS"));
    const QCommandLineOption digits(QStringLiteral("digits"), QString(), QStringLiteral("N"));
    const QCommandLineOption dateStyle(QStringLiteral("date-style"), QString(), QStringLiteral("N"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    const QCommandLineOption maxPixels(QStringLiteral("max-pixels"), QString(), QStringLiteral("N"));
    const QCommandLineOption container(QStringLiteral("container"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({to, preset, pattern, digits, dateStyle, jobs, maxPixels, container, quiet, help});

    const auto usageError = [](const QString &message) {
        err() << "quillon watermark: " << message << "\n" << "Try 'quillon watermark --help'.\n";
        err().flush();
        return int(VQCommandLine::UsageError);
    };
    if (!parser.parse(QStringList{QStringLiteral("quillon")} + arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        QTextStream(stdout) << usage();
        return VQCommandLine::Success;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return usageError(QStringLiteral("no image or folder given"));
    if (!parser.isSet(to))
        return usageError(QStringLiteral("no destination given (--to DIR)"));

    const auto number = [&](const QCommandLineOption &option, qint64 low, qint64 high, qint64 fallback, bool *ok) {
        if (!parser.isSet(option))
            return fallback;
        const qint64 value = parser.value(option).toLongLong(ok);
        *ok = *ok && value >= low && value <= high;
        return value;
    };
    bool ok = true;
    const qint64 digitCount = number(digits, 0, 32, 3, &ok);
    if (!ok)
        return usageError(QStringLiteral("--digits takes a number from 0 to 32"));
    const qint64 style = number(dateStyle, 0, 2, 0, &ok);
    if (!ok)
        return usageError(QStringLiteral("--date-style takes 0, 1 or 2"));
    const qint64 jobCount = number(jobs, 1, 256, QThread::idealThreadCount(), &ok);
    if (!ok)
        return usageError(QStringLiteral("--jobs takes a number from 1 to 256"));
    const qint64 pixelLimit = number(maxPixels, 1, std::numeric_limits<qint64>::max(), VQImageSource::maxPixelCount(), &ok);
    if (!ok)
        return usageError(QStringLiteral("--max-pixels takes a positive number"));
    VQImageSource::setMaxPixelCount(pixelLimit);
    if (parser.isSet(container))
        VQContainer::setContainerPathOverride(parser.value(container));

    // Everything that could stop the whole batch is checked before any work starts.
    const QString destination = QDir(parser.value(to)).absolutePath();
    QString reason;
    if (!canWriteInto(destination, &reason)) {
        err() << "quillon watermark: cannot write into " << destination << ": " << reason << "\n";
        return VQCommandLine::UsageError;
    }
    auto store = std::make_shared<VQPresetManager>(false);
    if (store->loadFailed()) {
        err() << "quillon watermark: the preset store " << store->presetArchivePath() << " cannot be read\n";
        return VQCommandLine::UsageError;
    }
    if (store->count() == 0) {
        err() << "quillon watermark: the preset store " << store->presetArchivePath() << " holds no preset\n";
        return VQCommandLine::UsageError;
    }
    VQPresetPtr chosen;
    if (parser.isSet(preset)) {
        const QString name = parser.value(preset).trimmed();
        chosen = store->presetWithName(name);
        if (!chosen)
            err() << "quillon watermark: warning: no preset named \"" << name << "\"; using \""
                  << store->firstPreset()->name() << "\"\n";
        err().flush();
    }
    if (!chosen)
        chosen = store->firstPreset();

    // The images, and what cannot be taken.
    auto model = std::make_shared<VQModel>();
    QStringList problems;
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path)) {
            problems << QStringLiteral("%1: no such file or folder").arg(path);
            continue;
        }
        model->addURL(path, chosen->uuid());
        for (const QString &bad : unreadableImages(path))
            problems << QStringLiteral("%1: not an image Quillon can read").arg(bad);
    }

    auto saver = VQSaveManager::saveManagerWithURL(destination);
    saver->setModel(model);
    saver->setPresetManager(store);
    saver->setMaxConcurrentImages(int(jobCount));
    if (parser.isSet(pattern)) {
        auto filenamePattern = std::make_shared<VQFilenamePattern>();
        filenamePattern->setTokens(parser.value(pattern).split(QLatin1Char(','), Qt::KeepEmptyParts));
        filenamePattern->setNumberOfDigits(unsigned(digitCount));
        filenamePattern->setDateStyle(unsigned(style));
        saver->setFilenamePattern(filenamePattern);
    }
    const bool showProgress = !parser.isSet(quiet) && ::isatty(STDERR_FILENO);
    auto progress = std::make_shared<VQCommandProgress>(showProgress);
    saver->setDelegate(progress);

    QElapsedTimer clock;
    clock.start();
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < model->count(); ++i)
        indexes << i;
    QList<VQSaveOutcome> outcomes;
    QEventLoop loop;
    bool ended = false;
    saver->beginSaving(indexes, [&](const QList<VQSaveOutcome> &result) {
        outcomes = result;
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    progress->finish();
    // The batch lets go of its manager on a pool thread; let that finish before the
    // program winds down.
    saver->waitForDone();
    saver.reset();
    QThreadPool::globalInstance()->waitForDone();

    int written = 0;
    for (const VQSaveOutcome &outcome : outcomes) {
        if (outcome.written())
            ++written;
        else
            problems << QStringLiteral("%1: %2").arg(outcome.source.isEmpty() ? QStringLiteral("(image %1)").arg(outcome.index + 1)
                                                                               : outcome.source,
                                                     outcome.reason);
    }
    for (const QString &problem : problems)
        err() << "quillon watermark: " << problem << "\n";
    err() << "quillon watermark: " << written << (written == 1 ? " image" : " images") << " written, "
          << problems.size() << " not written, in " << formatSeconds(clock.elapsed()) << " (preset \""
          << chosen->name() << "\")\n";
    err().flush();
    return problems.isEmpty() ? VQCommandLine::Success : VQCommandLine::SomeFailed;
}

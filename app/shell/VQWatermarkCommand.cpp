/*
 * Runs the command-line watermark batch: it parses the options and checks everything that could
 * stop the whole run (destination, preset store, report file). It then builds one list of image
 * candidates, sorted by path, from the paths given and names every output from that whole list.
 * Only this shard's readable images go to a save manager, and a local event loop waits for the
 * manager to finish. Outcomes that end before the batch (missing paths, unreadable types, a file
 * seen twice through a link) are kept in early and merged with the batch's outcomes for the
 * summary. The run succeeds only when no outcome is a problem.
 */
#include "VQWatermarkCommand.h"

#include "VQBatchReport.h"
#include "VQCommandLine.h"
#include "VQCommandProgress.h"
#include "VQQuickPreset.h"
#include "files/VQContainer.h"
#include "pipeline/VQFilenamePattern.h"
#include "imageio/VQImageSource.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetChoice.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"
#include "pipeline/VQUniqueFilename.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

QTextStream &err() { return VQCommandLine::standardError(); }

// One file of the run's list, in its place. A list may hold a million files, so each keeps
// no more than its path's bytes (absolute and clean; the list is sorted by them).
struct Candidate {
    // The absolute, cleaned path in the local file-name encoding; sorting and de-duplication
    // compare these bytes.
    QByteArray key;
    // Whether the file's first bytes name a type the reader can decode; unreadable images stay in
    // the list so they keep their position and are reported.
    bool readable = false;

    QString path() const { return QFile::decodeName(key); }
};

Candidate candidateAt(const QString &path)
{
    Candidate candidate;
    // Absolute and cleaned, so the same file given as a/./b.jpg and as a/b.jpg gets one key and is
    // dropped as a duplicate after sorting.
    candidate.key = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return candidate;
}

QByteArray headOf(const QString &path)
{
    QFile file(path);
    // Only 64 bytes are read to sniff the type; a file that cannot be opened gives an empty head.
    return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
}

// Walks a folder as the image list does (subfolders, hidden entries left out) and sorts its
// files into the run's list (images, readable or not) and the others, which are counted.
void collect(const QString &folder, int depth, QList<Candidate> &list, int &others)
{
    // Deep enough for any real folder tree, and a stop for link loops.
    if (depth > 64)
        return;
    // QDir::Hidden is not in the filter, so hidden entries are never listed; the name order here
    // is not relied on because the list is sorted afterwards.
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.isDir()) {
            collect(entry.filePath(), depth + 1, list, others);
            continue;
        }
        const QByteArray head = headOf(entry.filePath());
        // Files that look like no image by head and name are only counted, for the summary.
        if (!VQImageSource::looksLikeImage(head, entry.fileName())) {
            ++others;
            continue;
        }
        Candidate candidate = candidateAt(entry.filePath());
        // A file that looks like an image but has a type the reader cannot decode is kept with
        // readable false and reported later.
        candidate.readable = VQImageSource::readableTypeIdentifiers().contains(VQImageSource::typeIdentifierForData(head));
        list << candidate;
    }
}

// "K/N" with 0 <= K < N.
bool parseShard(const QString &text, qint64 *index, qint64 *count)
{
    // Exactly one slash is allowed: "2/4" gives two parts, while "1/2/3" is refused.
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    bool okIndex = false, okCount = false;
    *index = parts.at(0).trimmed().toLongLong(&okIndex);
    *count = parts.at(1).trimmed().toLongLong(&okCount);
    // Every check must hold: "3/4" passes, "4/4" fails because the index must be below the count,
    // and "0/0" fails on count >= 1.
    return okIndex && okCount && *count >= 1 && *index >= 0 && *index < *count;
}

QString formatSeconds(qint64 ms)
{
    // Milliseconds become seconds with one decimal; 1234 gives "1.2s".
    return QString::number(double(ms) / 1000.0, 'f', 1) + QLatin1Char('s');
}

} // namespace

QString VQWatermarkCommand::usage()
{
    // %1 is filled with the usage text of the options that describe marks directly.
    return tr(
        "Usage: quillon watermark PATH... --to DIR [OPTIONS]\n"
        "       quillon watermark PATH... --to DIR --text TEXT | --logo FILE [MARK OPTIONS]\n"
        "\n"
        "Watermarks each image file, and every image inside each folder (subfolders included),\n"
        "with a stored preset or with marks described by the options, and writes the results\n"
        "into DIR in their own formats. Nothing in DIR is ever overwritten: a taken name gets\n"
        "\"_Watermarked_N\" added.\n"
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
        "  --shard K/N          take only the images at positions p with p mod N = K (0 <= K < N)\n"
        "  --skip-existing      an output name that holds a whole file already is skipped as done\n"
        "  --report FILE        append one JSON line per image to FILE\n"
        "\n"
        "%1"
        "\n"
        "Examples:\n"
        "  quillon watermark ~/Pictures/trip --to ~/out --text '© {year} {artist}'\n"
        "  quillon watermark *.jpg --to out --logo logo.svg --position top-left --size 0.15 \\\n"
        "      --resize 2048 --strip-location\n"
        "  quillon watermark shoot/ --to proofs --text PROOF --tile --angle 30 --opacity 0.3 \\\n"
        "      --save-preset Proofs\n"
        "\n"
        "Paths may be given as file:// URLs. Every run takes the images (files given, and the\n"
        "images found in folders) in one order, sorted by full path, and names the outputs from\n"
        "that whole list: an increment is the position in it, and names that clash within it\n"
        "are numbered in list order. Without --shard and --skip-existing a name taken in DIR\n"
        "gets the next free \"_Watermarked_N\"; with either, an existing file is never\n"
        "written over: it is skipped as done (--skip-existing) or reported as \"exists\".\n"
        "\n"
        "Exit status: 0 all written or skipped as done, 1 some not written, 2 nothing could start.\n")
        .arg(VQQuickPreset::usage());
}

int VQWatermarkCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Single-dash words such as -to are read as long options, not as bundled letters.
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
    const QCommandLineOption shard(QStringLiteral("shard"), QString(), QStringLiteral("K/N"));
    const QCommandLineOption skipExisting(QStringLiteral("skip-existing"));
    const QCommandLineOption report(QStringLiteral("report"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({to, preset, pattern, digits, dateStyle, jobs, maxPixels, container, quiet, shard, skipExisting,
                       report, help});
    // The mark options (--text, --logo and the rest) come from the quick-preset code, so one
    // parser reads both sets.
    parser.addOptions(VQQuickPreset::commandLineOptions());

    const auto usageError = [](const QString &message) {
        err() << "quillon watermark: " << message << "\n" << tr("Try 'quillon watermark --help'.") << "\n";
        err().flush();
        return int(VQCommandLine::UsageError);
    };
    // The parser expects a program name in front of the arguments, so one is added.
    if (!parser.parse(QStringList{QStringLiteral("quillon")} + arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        QTextStream(stdout) << usage();
        return VQCommandLine::Success;
    }
    QStringList paths;
    for (const QString &argument : parser.positionalArguments())
        paths << VQCommandLine::localPath(argument);
    if (paths.isEmpty())
        return usageError(tr("no image or folder given"));
    if (!parser.isSet(to))
        return usageError(tr("no destination given (--to DIR)"));

    // Reads an integer option within [low, high]. An unset option returns the fallback and leaves
    // ok untouched; a set one sets ok from both the parse and the range. --digits 40 parses but
    // fails the 0..32 range.
    const auto number = [&](const QCommandLineOption &option, qint64 low, qint64 high, qint64 fallback, bool *ok) {
        if (!parser.isSet(option))
            return fallback;
        const qint64 value = parser.value(option).toLongLong(ok);
        *ok = *ok && value >= low && value <= high;
        return value;
    };
    bool ok = true;
    QString reason;
    const qint64 digitCount = number(digits, 0, 32, 3, &ok);
    if (!ok)
        return usageError(tr("--digits takes a number from 0 to 32"));
    const qint64 style = number(dateStyle, 0, 2, 0, &ok);
    if (!ok)
        return usageError(tr("--date-style takes 0, 1 or 2"));
    // Defaults to the processor count; a given value must be from 1 to 256.
    const qint64 jobCount = number(jobs, 1, 256, QThread::idealThreadCount(), &ok);
    if (!ok)
        return usageError(tr("--jobs takes a number from 1 to 256"));
    const qint64 pixelLimit = number(maxPixels, 1, std::numeric_limits<qint64>::max(), VQImageSource::maxPixelCount(), &ok);
    if (!ok)
        return usageError(tr("--max-pixels takes a positive number"));
    // Without --shard the run is shard 0 of 1, so p mod 1 = 0 takes every position.
    qint64 shardIndex = 0, shardCount = 1;
    if (parser.isSet(shard) && !parseShard(parser.value(shard), &shardIndex, &shardCount))
        return usageError(tr("--shard takes K/N with 0 <= K < N"));
    // Marks built from the options, in place of a stored preset.
    const bool quick = VQQuickPreset::isRequested(parser);
    // Quick marks and a stored preset are alternatives; asking for both is a usage error.
    if (quick && parser.isSet(preset))
        return usageError(tr("--preset cannot be mixed with --text, --logo and the options that go with them"));
    std::optional<VQQuickPreset::Options> quickOptions;
    if (quick) {
        quickOptions = VQQuickPreset::parse(parser, &reason);
        if (!quickOptions)
            return usageError(reason);
    }
    // Set before any image is read, so every load in this run is held to the limit.
    VQImageSource::setMaxPixelCount(pixelLimit);
    if (parser.isSet(container))
        VQContainer::setContainerPathOverride(VQCommandLine::localPath(parser.value(container)));

    // Everything that could stop the whole batch is checked before any work starts.
    const QString destination = QDir(VQCommandLine::localPath(parser.value(to))).absolutePath();
    // The destination must already be writable; this is checked before the store is opened or any
    // file is listed.
    if (!VQCommandLine::canWriteInto(destination, &reason)) {
        err() << "quillon watermark: " << tr("cannot write into %1: %2").arg(destination, reason) << "\n";
        return VQCommandLine::UsageError;
    }
    auto store = std::make_shared<VQPresetManager>(false);
    // Where an unreadable store was moved aside, if it was: where the older presets are.
    const auto tellKeptAside = [&store] {
        const QString kept = VQPresetManager::latestKeptAside(store->presetArchivePath());
        if (!kept.isEmpty())
            err() << "quillon watermark: " << tr("presets that could not be read are kept in %1").arg(kept) << "\n";
    };
    // A store that cannot be read stops the run instead of going on with no presets.
    if (store->loadFailed()) {
        const QString why = store->status().reason;
        err() << "quillon watermark: " << tr("the preset store %1 cannot be read").arg(store->presetArchivePath())
              << (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)) << "\n";
        tellKeptAside();
        return VQCommandLine::UsageError;
    }
    // An empty store matters only without quick marks, because a stored preset is then the only
    // source of marks.
    if (store->count() == 0 && !quick) {
        err() << "quillon watermark: " << tr("the preset store %1 holds no preset").arg(store->presetArchivePath()) << "\n";
        tellKeptAside();
        return VQCommandLine::UsageError;
    }
    VQPresetPtr chosen;
    if (quick) {
        // Saving over a preset of the same name needs --replace; this is checked before any mark
        // is built.
        if (!quickOptions->savePreset.isEmpty() && store->presetWithName(quickOptions->savePreset) && !quickOptions->replace)
            return usageError(tr("--save-preset: a preset named \"%1\" exists (add --replace to replace it)")
                                  .arg(quickOptions->savePreset));
        chosen = VQQuickPreset::build(*quickOptions, &reason);
        if (!chosen)
            return usageError(reason);
        if (!quickOptions->savePreset.isEmpty()) {
            // The kept preset is a copy of its own: the one the batch draws with never
            // enters the store.
            const VQPresetPtr kept = chosen->copy();
            kept->setName(quickOptions->savePreset);
            // Replacing keeps the old preset's place: it is removed at its index and the copy is
            // inserted there; a new name goes to the end.
            if (const VQPresetPtr old = store->presetWithName(quickOptions->savePreset)) {
                const QList<VQPresetPtr> all = store->allPresets();
                const qsizetype index = all.indexOf(old);
                store->removeObjectFromPresetsAtIndex(index);
                store->insertObject(kept, index);
            } else {
                store->insertObject(kept, store->count());
            }
            store->savePresets();
            // The save must complete before the batch starts; if it fails the run stops with
            // nothing watermarked.
            if (!store->waitForPendingSaves()) {
                err() << "quillon watermark: the preset \"" << quickOptions->savePreset << "\" could not be stored in "
                      << store->presetArchivePath() << "\n";
                return VQCommandLine::UsageError;
            }
        }
    } else if (parser.isSet(preset)) {
        const QString name = parser.value(preset).trimmed();
        // An unknown name only warns: chosen stays null and the first preset is taken below.
        chosen = store->presetWithName(name);
        if (!chosen) {
            err() << "quillon watermark: " << tr("warning: no preset named \"%1\"; using \"%2\"").arg(name, store->firstPreset()->name()) << "\n";
            tellKeptAside();
        }
        err().flush();
    }
    // Without quick marks the store holds at least one preset here, so firstPreset has one to
    // give.
    if (!chosen)
        chosen = store->firstPreset();
    // A preset with nothing to draw only warns; the batch still runs.
    if (const QString empty = VQPresetChoice::emptyPresetWarning(chosen); !empty.isEmpty()) {
        err() << "quillon watermark: warning: " << empty << "\n";
        err().flush();
    }

    VQBatchReport batchReport;
    if (parser.isSet(report)) {
        const QString reportPath = VQCommandLine::localPath(parser.value(report));
        // The report is opened before any image is listed, so a bad report path stops the run
        // early.
        if (!batchReport.open(reportPath, &reason)) {
            err() << "quillon watermark: " << tr("cannot write the report %1: %2").arg(reportPath, reason) << "\n";
            return VQCommandLine::UsageError;
        }
    }

    // One list for every run: the files given and the images inside the folders given,
    // sorted by path. Whatever else the folders hold is counted and left alone.
    QList<Candidate> list;
    QList<VQSaveOutcome> early; // images that end before the batch starts
    int others = 0;
    // Folders are walked, and an existing file is taken whatever it holds. A missing path becomes
    // an Unreadable outcome with no place in the list, so it takes no position and no name.
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            collect(info.absoluteFilePath(), 0, list, others);
        } else if (info.exists()) {
            Candidate candidate = candidateAt(path);
            candidate.readable =
                VQImageSource::readableTypeIdentifiers().contains(VQImageSource::typeIdentifierForData(headOf(path)));
            list << candidate;
        } else {
            VQSaveOutcome missing;
            missing.source = QFileInfo(path).absoluteFilePath();
            missing.status = VQSaveOutcome::Unreadable;
            // QT_TR_NOOP only marks the text, so the reason stays in its fixed form for the report
            // and is translated when the summary is printed.
            missing.reason = QStringLiteral(QT_TR_NOOP("no such file or folder"));
            early << missing;
        }
    }
    // The list is sorted by path bytes, so every run and every shard sees one order whatever order
    // the paths came in.
    std::stable_sort(list.begin(), list.end(), [](const Candidate &a, const Candidate &b) { return a.key < b.key; });
    // After sorting, equal keys sit side by side, so a file given directly and also found in a
    // folder is kept once.
    list.erase(std::unique(list.begin(), list.end(), [](const Candidate &a, const Candidate &b) { return a.key == b.key; }),
               list.end());

    // Every output name comes from the whole list, so that each shard names its images as
    // one run over the whole list would.
    std::shared_ptr<VQFilenamePattern> filenamePattern;
    if (parser.isSet(pattern)) {
        filenamePattern = std::make_shared<VQFilenamePattern>();
        // Empty parts are kept: "filename,,increment" gives three tokens, the middle one empty.
        filenamePattern->setTokens(parser.value(pattern).split(QLatin1Char(','), Qt::KeepEmptyParts));
        filenamePattern->setNumberOfDigits(unsigned(digitCount));
        filenamePattern->setDateStyle(unsigned(style));
    }
    QHash<qsizetype, QString> names; // this shard's, by position
    QSet<QString> chosenNames;       // everyone's
    // Names are chosen for every position in list order, not just this shard's, so each clash is
    // numbered alike in every shard; position 0 gets increment 1.
    for (qsizetype position = 0; position < list.size(); ++position) {
        const QString sourceName = QFileInfo(list.at(position).path()).fileName();
        const QString wanted =
            filenamePattern ? filenamePattern->renameWithCurrentPattern(sourceName, position + 1) : sourceName;
        // A name already given to an earlier position gets a unique variant; only names in the
        // list are checked here, not files in the destination.
        const QString name = VQUniqueFilename::uniqueFilename(wanted, [&](const QString &n) { return chosenNames.contains(n); });
        chosenNames.insert(name);
        // Only this shard's names are kept; with --shard 1/3 these are positions 1, 4, 7 and so
        // on.
        if (position % shardCount == shardIndex)
            names.insert(position, name);
    }
    // The set of every name may be large and is no longer needed, so it is freed before the batch.
    chosenNames = {};

    auto model = std::make_shared<VQModel>();
    QHash<qsizetype, QString> destinationNames;
    // Steps through this shard's positions only; unreadable images are reported here and never
    // enter the model.
    for (qsizetype position = shardIndex; position < list.size(); position += shardCount) {
        const Candidate &candidate = list.at(position);
        VQSaveOutcome outcome;
        outcome.source = candidate.path();
        if (!candidate.readable) {
            outcome.status = VQSaveOutcome::Unreadable;
            outcome.reason = QStringLiteral(QT_TR_NOOP("not an image Quillon can read"));
            early << outcome;
            continue;
        }
        // The index the image will get in the model, read before adding it; it keys the image's
        // destination name.
        const qsizetype index = model->count();
        // When nothing is added, the path is checked again to tell a vanished file from a second
        // path to a file already added.
        if (model->addURL(outcome.source, chosen->uuid()) == 0) {
            // Gone since it was listed, or the same file under another path (a link), which
            // is written once.
            const bool gone = VQModel::imageFilesAtPath(outcome.source).isEmpty();
            outcome.status = gone ? VQSaveOutcome::Unreadable : VQSaveOutcome::Skipped;
            outcome.reason = gone ? QStringLiteral(QT_TR_NOOP("the file can no longer be read"))
                                  : QStringLiteral(QT_TR_NOOP("the same file as another in the list"));
            early << outcome;
            continue;
        }
        // Model indexes run densely from 0, while list positions skip by shard and by dropped
        // images, so each name moves from its list position to the image's model index.
        destinationNames.insert(index, names.value(position));
    }
    // Outcomes that ended early go into the report before the batch starts.
    for (const VQSaveOutcome &outcome : early)
        batchReport.add(outcome);

    auto saver = VQSaveManager::saveManagerWithURL(destination);
    saver->setModel(model);
    saver->setPresetManager(store);
    saver->setMaxConcurrentImages(int(jobCount));
    if (quick) {
        // The built preset goes to the saver directly, and the adjuster places the marks on each
        // image's copy of it for that image's output size. The parsed options are copied into the
        // closure so that it does not refer to quickOptions.
        saver->setPreset(chosen);
        const VQQuickPreset::Options placement = *quickOptions;
        saver->setPresetAdjuster([placement](VQPreset *copy, const QSizeF &output) {
            VQQuickPreset::place(copy, placement.position, placement.margin, placement.size, output);
        });
    }
    // Without --shard and --skip-existing a taken name gets a free variant; otherwise the name
    // chosen above is used as is, and an existing file is either skipped as done or refused.
    const bool exactNames = parser.isSet(shard) || parser.isSet(skipExisting);
    saver->setDestinationNames(destinationNames, !exactNames                ? VQSaveManager::ChooseFreeName
                                                 : parser.isSet(skipExisting) ? VQSaveManager::SkipExisting
                                                                              : VQSaveManager::RefuseExisting);
    // The progress line is shown only when standard error is a terminal and --quiet is not given.
    const bool showProgress = !parser.isSet(quiet) && ::isatty(STDERR_FILENO);
    auto progress = std::make_shared<VQCommandProgress>(showProgress);
    progress->setReport(&batchReport);
    saver->setDelegate(progress);

    QElapsedTimer clock;
    clock.start();
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < model->count(); ++i)
        indexes << i;
    QList<VQSaveOutcome> outcomes;
    QEventLoop loop;
    bool ended = false;
    // The handler may run before beginSaving returns; ended then keeps the loop from being entered
    // after quit was already called, which would wait for good.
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
    // The global pool is drained as well, so no task is still running while the program winds
    // down.
    QThreadPool::globalInstance()->waitForDone();
    // Every image has ended and queued its report line by now; some may not have been
    // delivered before the completion handler.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // The pictures of marks built for this run alone are not kept (a kept preset has its own).
    if (quick)
        for (const VQWatermarkPtr &mark : chosen->watermarks())
            mark->removeImage();

    // Early outcomes and the batch's are counted together; an image written with warnings counts
    // as written and also in withWarnings.
    int written = 0, skipped = 0, withWarnings = 0;
    QStringList problems;
    for (const VQSaveOutcome &outcome : early + outcomes) {
        // An outcome without a source path is named by its 1-based index.
        const QString source = outcome.source.isEmpty() ? tr("(image %1)").arg(outcome.index + 1) : outcome.source;
        if (outcome.written()) {
            ++written;
            if (!outcome.warnings.isEmpty())
                ++withWarnings;
            for (const QString &warning : outcome.warnings)
                err() << "quillon watermark: " << source << ": " << warning << "\n";
        } else if (outcome.status == VQSaveOutcome::Skipped) {
            ++skipped;
        } else {
            // The report keeps the reason in its fixed form; the person reads it in their language.
            problems << tr("%1: %2").arg(source, tr(outcome.reason.toUtf8().constData()));
        }
    }
    // Each problem is printed on its own line before the summary.
    for (const QString &problem : problems)
        err() << "quillon watermark: " << problem << "\n";
    // The summary gives the images written (with warnings, if any), skipped if any, always the
    // count not written, other files if any, then the time and the preset's name: "3 images
    // written, 1 not written, in 2.4s (preset "Proofs")".
    err() << "quillon watermark: " << (written == 1 ? tr("%1 image written") : tr("%1 images written")).arg(written);
    if (withWarnings)
        err() << " " << tr("(%1 with warnings)").arg(withWarnings);
    err() << ", ";
    if (skipped)
        err() << tr("%1 skipped").arg(skipped) << ", ";
    err() << tr("%1 not written").arg(problems.size());
    if (others)
        err() << ", " << (others == 1 ? tr("%1 other file left alone") : tr("%1 other files left alone")).arg(others);
    err() << ", " << tr("in %1 (preset \"%2\")").arg(formatSeconds(clock.elapsed()), chosen->name()) << "\n";
    err().flush();
    // Skipped images do not fail the run; only problems give SomeFailed.
    return problems.isEmpty() ? VQCommandLine::Success : VQCommandLine::SomeFailed;
}

/*
 * Runs the presets subcommand: parses its arguments, opens the preset store, then lists the names,
 * writes one preset as JSON, or adds one from a JSON file. Messages go to standard error behind a
 * common prefix, results to standard output. An unreadable store, an unknown name, an empty list
 * or a bad file end with UsageError; a store that cannot be written after an import ends with
 * SomeFailed.
 */
#include "VQPresetsCommand.h"

#include "VQCommandLine.h"
#include "files/VQContainer.h"
#include "pipeline/VQPresetJSON.h"
#include "pipeline/VQPresetManager.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>
#include <QUuid>

#include <cstdio>

namespace {

QTextStream &err() { return VQCommandLine::standardError(); }

// Names the file an unreadable store was moved aside to, if there is one: where the
// person's older presets are.
void tellKeptAside(const VQPresetManager &store)
{
    // Prints nothing when no file has been kept aside.
    const QString kept = VQPresetManager::latestKeptAside(store.presetArchivePath());
    if (!kept.isEmpty())
        err() << "quillon presets: " << VQPresetsCommand::tr("presets that could not be read are kept in %1").arg(kept) << "\n";
}

} // namespace

QString VQPresetsCommand::usage()
{
    return tr(
        "Usage: quillon presets [list] [--container DIR]\n"
        "       quillon presets export NAME [--container DIR]\n"
        "       quillon presets import FILE [--container DIR]\n"
        "\n"
        "list     the names of the stored presets, one per line, in store order\n"
        "export   one preset as JSON on standard output (format: docs/presets-json.md)\n"
        "import   adds the preset of a JSON file to the store\n");
}

int VQPresetsCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption container(QStringLiteral("container"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({container, help});
    const auto usageError = [](const QString &message) {
        err() << "quillon presets: " << message << "\n" << tr("Try 'quillon presets --help'.") << "\n";
        return int(VQCommandLine::UsageError);
    };
    // QCommandLineParser takes the first element as the program's name, so one is put before the
    // subcommand's own arguments.
    if (!parser.parse(QStringList{QStringLiteral("quillon")} + arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        QTextStream(stdout) << usage();
        return VQCommandLine::Success;
    }
    if (parser.isSet(container))
        VQContainer::setContainerPathOverride(VQCommandLine::localPath(parser.value(container)));

    const QStringList words = parser.positionalArguments();
    // With no positional words the action is list.
    const QString action = words.value(0, QStringLiteral("list"));
    const int expected = action == QLatin1String("list") ? 1 : 2;
    // list allows at most one word, export and import exactly two. "export" alone fails here with
    // "wrong number of arguments"; an unknown action given with one more word passes this check
    // and is reported at the end of run.
    if (words.size() > expected || (action != QLatin1String("list") && words.size() != 2))
        return usageError(action == QLatin1String("list") || action == QLatin1String("export") || action == QLatin1String("import")
                              ? tr("wrong number of arguments for '%1'").arg(action)
                              : tr("unknown action '%1'").arg(action));

    VQPresetManager store(false);
    // A store that failed to load is reported with its path and, when there is one, the system's
    // reason, then with where older presets were kept aside.
    if (store.loadFailed()) {
        const QString reason = store.status().reason;
        err() << "quillon presets: " << tr("the preset store %1 cannot be read").arg(store.presetArchivePath())
              << (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)) << "\n";
        tellKeptAside(store);
        return VQCommandLine::UsageError;
    }

    if (action == QLatin1String("list")) {
        tellKeptAside(store);
        QTextStream out(stdout);
        for (const VQPresetPtr &preset : store.allPresets())
            out << preset->name() << "\n";
        // An empty store prints no names and exits with UsageError, so a script can tell it apart
        // from a store with presets.
        return store.count() > 0 ? VQCommandLine::Success : VQCommandLine::UsageError;
    }
    if (action == QLatin1String("export")) {
        const VQPresetPtr preset = store.presetWithName(words.at(1).trimmed());
        if (!preset) {
            err() << "quillon presets: " << tr("no preset named \"%1\"").arg(words.at(1).trimmed()) << "\n";
            tellKeptAside(store);
            return VQCommandLine::UsageError;
        }
        const QByteArray json = VQPresetJSON::exportPreset(preset);
        // The JSON bytes go out unchanged through stdio rather than through a QTextStream.
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        return VQCommandLine::Success;
    }
    if (action == QLatin1String("import")) {
        QFile file(VQCommandLine::localPath(words.at(1)));
        if (!file.open(QIODevice::ReadOnly)) {
            err() << "quillon presets: " << tr("cannot read %1: %2").arg(words.at(1), file.errorString()) << "\n";
            return VQCommandLine::UsageError;
        }
        // A JSON preset is small; anything huge is not one.
        if (file.size() > 64 * 1024 * 1024) {
            err() << "quillon presets: " << tr("%1: too large to be a preset").arg(words.at(1)) << "\n";
            return VQCommandLine::UsageError;
        }
        QString error;
        const VQPresetPtr preset = VQPresetJSON::importPreset(file.readAll(), &error);
        if (!preset) {
            err() << "quillon presets: " << words.at(1) << ": " << error << "\n";
            return VQCommandLine::UsageError;
        }
        // An imported preset whose UUID is already stored gets a fresh one, so importing the same
        // file twice adds two presets rather than replacing one.
        if (store.presetWithID(preset->uuid()))
            preset->setUuid(QUuid::createUuid());
        // Appended at the end of store order; the exit code then waits on whether the pending save
        // succeeded.
        store.insertObject(preset, store.count());
        if (!store.waitForPendingSaves()) {
            err() << "quillon presets: " << tr("the preset store could not be written") << "\n";
            return VQCommandLine::SomeFailed;
        }
        QTextStream(stdout) << tr("Imported \"%1\"").arg(preset->name()) << "\n";
        return VQCommandLine::Success;
    }
    return usageError(tr("unknown action '%1'").arg(action));
}

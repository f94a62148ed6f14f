/*
 * Puts the application's scripting commands on the session bus. Watermark checks its arguments in
 * a fixed order: absolute paths, an existing input, a writable save folder, a usable preset, then
 * at least one readable image. The first check that fails goes through fail, which sends a named
 * bus error when the call came over the bus and only logs a warning otherwise. Once every check
 * passes, it builds a model and a preset store of its own, hands both to a save manager and
 * returns at once. The completion handler later sorts the outcomes into written files, failures
 * and warnings, and emits the bus signal and the in-app count; m_running counts the batches
 * between their start and that handler.
 */
#include "VQScriptingService.h"

#include "VQCommandLine.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetChoice.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

VQScriptingService::VQScriptingService(QObject *parent) : QObject(parent)
{
    // Registering the map type lets WatermarkFinished carry its source-to-reason map over the bus;
    // it is done here, before registerOn exports the object.
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

QDBusConnection::RegisterOptions VQScriptingService::exportOptions()
{
    // ExportScriptableSignals exports only the signals marked Q_SCRIPTABLE, so WatermarkFinished
    // reaches the bus while batchFinished stays inside the application.
    return QDBusConnection::ExportAllSlots | QDBusConnection::ExportScriptableSignals | QDBusConnection::ExportAdaptors;
}

VQScriptingService *VQScriptingService::registerOn(QDBusConnection &connection, QObject *parent)
{
    if (!connection.isConnected())
        return nullptr;
    auto *service = new VQScriptingService(parent);
    // When registration fails, the service is deleted here, so the caller gets null and no
    // unregistered object stays behind under parent.
    if (!connection.registerObject(QString::fromLatin1(kObjectPath), service, exportOptions())) {
        delete service;
        return nullptr;
    }
    return service;
}

void VQScriptingService::fail(const char *name, const QString &message)
{
    // calledFromDBus comes from QDBusContext; sendErrorReply replaces the slot's normal reply, so
    // a bus caller sees the error instead of an empty success.
    if (calledFromDBus())
        sendErrorReply(QString::fromLatin1(name), message);
    else
        qWarning("VQScriptingService: %s", qPrintable(message));
}

void VQScriptingService::Watermark(const QString &path, const QString &presetName, const QString &saveLocation)
{
    // The caller's working folder is not ours: every path is absolute.
    const QString input = VQCommandLine::localPath(path);
    const QString folder = VQCommandLine::localPath(saveLocation);
    // Each pair keeps the argument as given, for the message, and its local form, for the test. An
    // empty local form passes here: an empty input is caught below as NoSuchFile, and an empty
    // saveLocation as NoSuchFolder.
    for (const auto &[given, local] : {std::pair(path, input), std::pair(saveLocation, folder)}) {
        if (!local.isEmpty() && !QDir::isAbsolutePath(local)) {
            fail(kErrorRelativePath, QStringLiteral("\"%1\" is not an absolute path.").arg(given));
            return;
        }
    }
    if (input.isEmpty() || !QFileInfo::exists(input)) {
        fail(kErrorNoSuchFile, QStringLiteral("No file or folder at \"%1\".").arg(path));
        return;
    }
    QString reason;
    // Emptiness is tested on saveLocation as given and writability on the cleaned local folder.
    // reason is only filled by canWriteInto, so the message supplies its own text when no folder
    // was given.
    if (saveLocation.isEmpty() || !VQCommandLine::canWriteInto(QDir::cleanPath(folder), &reason)) {
        fail(kErrorNoSuchFolder,
             QStringLiteral("Cannot save into \"%1\": %2.").arg(saveLocation, saveLocation.isEmpty() ? QStringLiteral("no folder given") : reason));
        return;
    }
    // A store of this call's own, read now and shared with the batch through the handler's
    // capture, so it outlives this call.
    auto store = std::make_shared<VQPresetManager>(false);
    const VQPresetChoice choice(store->allPresets(), presetName);
    // loadFailed tells an unreadable store apart from an empty one; both give the same error name
    // with different messages.
    if (!choice.usable()) {
        fail(kErrorNoPresets, store->loadFailed()
                                  ? QStringLiteral("The preset store %1 cannot be read.").arg(store->presetArchivePath())
                                  : QStringLiteral("There are no presets; make one in Quillon first."));
        return;
    }
    const VQPresetPtr preset = choice.preset();

    // A list of the command's own: the window's list never sees these images. It takes
    // the files whose first bytes are an image type Quillon reads.
    auto model = std::make_shared<VQModel>();
    model->addURL(QFileInfo(input).absoluteFilePath(), preset->uuid());
    // A model that is still empty after adding took nothing. The input's kind picks the error
    // name: a folder gives NoImages, a file gives NotAnImage.
    if (model->count() == 0) {
        if (QFileInfo(input).isDir())
            fail(kErrorNoImages, QStringLiteral("The folder \"%1\" holds no image Quillon reads.").arg(path));
        else
            fail(kErrorNotAnImage, QStringLiteral("\"%1\" is not an image Quillon reads.").arg(path));
        return;
    }
    // Every row is saved; a model of three images gives indexes 0, 1 and 2.
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < model->count(); ++i)
        indexes << i;

    auto saver = VQSaveManager::saveManagerWithURL(QDir::cleanPath(folder));
    saver->setModel(model);
    saver->setPresetManager(store);
    // Raised before the batch starts and lowered only in the handler, and only if the service
    // still exists then.
    ++m_running;
    // The guarded pointer lets the handler find out that the service was destroyed before the
    // batch ended; it then emits nothing.
    QPointer<VQScriptingService> self(this);
    const QStringList warnings = choice.warnings();
    // The preset's name is copied out, so the handler captures a string and not the preset.
    const QString presetName_ = preset->name();
    // The handler holds the list and the store (the batch holds them only weakly) until the
    // last image is written; it runs on the main queue.
    saver->beginSaving(indexes, [self, model, store, path, saveLocation, presetName_, warnings](const QList<VQSaveOutcome> &outcomes) {
        QStringList written;
        QMap<QString, QString> failed;
        // Starts with the choice's warnings; each written image's own warnings follow with its
        // source in front, as "source: warning".
        QStringList said = warnings;
        for (const VQSaveOutcome &outcome : outcomes) {
            // An outcome that is neither written nor failed is left out of both lists.
            if (outcome.written()) {
                written << outcome.destination;
                for (const QString &warning : outcome.warnings)
                    said << QStringLiteral("%1: %2").arg(outcome.source, warning);
            } else if (outcome.failed()) {
                // An empty reason becomes "not written", so each failed entry carries some text.
                failed.insert(outcome.source, outcome.reason.isEmpty() ? QStringLiteral("not written") : outcome.reason);
                qWarning("VQScriptingService: %s: %s", qPrintable(outcome.source), qPrintable(outcome.reason));
            }
        }
        if (self) {
            --self->m_running;
            emit self->WatermarkFinished(path, saveLocation, presetName_, written, failed, said);
            emit self->batchFinished(int(written.size()), int(failed.size()));
        }
    });
}

QStringList VQScriptingService::Presets()
{
    // A store read at the time of the call, so the names follow the file on disk as it is now; an
    // empty store yields an empty list.
    const VQPresetManager store(false);
    QStringList names;
    for (const VQPresetPtr &preset : store.allPresets())
        names << preset->name();
    return names;
}

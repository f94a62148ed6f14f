#include "VQScriptingService.h"

#include "VQCommandLine.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

VQScriptingService::VQScriptingService(QObject *parent) : QObject(parent) {}

VQScriptingService *VQScriptingService::registerOn(QDBusConnection &connection, QObject *parent)
{
    if (!connection.isConnected())
        return nullptr;
    auto *service = new VQScriptingService(parent);
    if (!connection.registerObject(QString::fromLatin1(kObjectPath), service, QDBusConnection::ExportAllSlots)) {
        delete service;
        return nullptr;
    }
    return service;
}

void VQScriptingService::fail(const char *name, const QString &message)
{
    if (calledFromDBus())
        sendErrorReply(QString::fromLatin1(name), message);
    else
        qWarning("VQScriptingService: %s", qPrintable(message));
}

void VQScriptingService::Watermark(const QString &path, const QString &presetName, const QString &saveLocation)
{
    const QString input = VQCommandLine::localPath(path);
    if (input.isEmpty() || !QFileInfo::exists(input)) {
        fail(kErrorNoSuchFile, QStringLiteral("No file or folder at \"%1\".").arg(path));
        return;
    }
    const QString folder = QDir(VQCommandLine::localPath(saveLocation)).absolutePath();
    QString reason;
    if (saveLocation.isEmpty() || !VQCommandLine::canWriteInto(folder, &reason)) {
        fail(kErrorNoSuchFolder,
             QStringLiteral("Cannot save into \"%1\": %2.").arg(saveLocation, saveLocation.isEmpty() ? QStringLiteral("no folder given") : reason));
        return;
    }
    auto store = std::make_shared<VQPresetManager>(false);
    if (store->count() == 0) {
        fail(kErrorNoPresets, store->loadFailed()
                                  ? QStringLiteral("The preset store %1 cannot be read.").arg(store->presetArchivePath())
                                  : QStringLiteral("There are no presets."));
        return;
    }
    VQPresetPtr preset = store->presetWithName(presetName.trimmed());
    if (!preset)
        preset = store->firstPreset();

    // A list of the command's own: the window's list never sees these images.
    auto model = std::make_shared<VQModel>();
    model->addURL(QFileInfo(input).absoluteFilePath(), preset->uuid());
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < model->count(); ++i)
        indexes << i;

    auto saver = VQSaveManager::saveManagerWithURL(folder);
    saver->setModel(model);
    saver->setPresetManager(store);
    ++m_running;
    QPointer<VQScriptingService> self(this);
    // The handler holds the list and the store (the batch holds them only weakly) until the
    // last image is written; it runs on the main queue.
    saver->beginSaving(indexes, [self, model, store](const QList<VQSaveOutcome> &outcomes) {
        int written = 0, failed = 0;
        for (const VQSaveOutcome &outcome : outcomes) {
            if (outcome.written()) {
                ++written;
            } else if (outcome.failed()) {
                ++failed;
                qWarning("VQScriptingService: %s: %s", qPrintable(outcome.source), qPrintable(outcome.reason));
            }
        }
        if (self) {
            --self->m_running;
            emit self->batchFinished(written, failed);
        }
    });
}

QStringList VQScriptingService::Presets()
{
    const VQPresetManager store(false);
    QStringList names;
    for (const VQPresetPtr &preset : store.allPresets())
        names << preset->name();
    return names;
}

#include "VQExtensionSession.h"

#include "files/VQAtomicFile.h"
#include "imageio/VQImageSource.h"
#include "VQPresetChooser.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"

#include <QBuffer>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTextStream>

namespace {

// How many "-N" names beside the input are tried before giving up.
constexpr int kMaxBesideNames = 10000;

bool taken(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

VQExtensionSession::VQExtensionSession(const VQExtensionOptions &options, VQPresetChooser &chooser)
    : m_options(options), m_chooser(chooser)
{
}

QByteArray VQExtensionSession::pngData(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return data;
}

QString VQExtensionSession::besidePath(const QString &input, int n)
{
    const QFileInfo info(input);
    const QString stem = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = n <= 1 ? QStringLiteral("%1-watermarked.png").arg(stem)
                                : QStringLiteral("%1-watermarked-%2.png").arg(stem).arg(n);
    return QDir(info.absolutePath()).filePath(name);
}

int VQExtensionSession::run(QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors)
{
    const auto fail = [&errors](const QString &message) {
        errors << "quillon-ext: " << message << "\n";
        errors.flush();
        return int(Failed);
    };
    const QString inputName = m_options.readsStandardInput() ? tr("standard input") : m_options.input;
    if (!m_options.output.isEmpty() && taken(m_options.output))
        return fail(tr("%1 exists; nothing written").arg(m_options.output));

    // The image, whole, before any window.
    QByteArray data;
    if (m_options.readsStandardInput()) {
        if (!standardInput || !standardInput->isReadable())
            return fail(tr("standard input cannot be read"));
        data = standardInput->readAll();
    } else {
        const QFileInfo info(m_options.input);
        if (!info.exists())
            return fail(tr("%1: no such file").arg(inputName));
        if (info.isDir())
            return fail(tr("%1: a folder, not an image").arg(inputName));
        QFile file(m_options.input);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(inputName, file.errorString()));
        data = file.readAll();
    }
    if (data.isEmpty())
        return fail(tr("%1: empty, not an image").arg(inputName));
    const std::shared_ptr<VQImageSource> source = VQImageSource::createWithData(data);
    if (!source)
        return fail(tr("%1: not an image quillon-ext can read").arg(inputName));
    if (source->createThumbnail(64).isNull())
        return fail(QStringLiteral("%1: %2").arg(inputName, source->lastError()));

    // The program's own store in the shared container; it sweeps unused pictures later on.
    VQPresetManager store;
    const QList<VQPresetPtr> presets = store.allPresets();
    if (presets.isEmpty())
        return fail(store.loadFailed() ? tr("the preset store %1 cannot be read").arg(store.presetArchivePath())
                                       : tr("no preset is stored"));
    qsizetype preselected = 0;
    if (!m_options.presetName.isEmpty()) {
        const auto found = std::find_if(presets.cbegin(), presets.cend(),
                                        [&](const VQPresetPtr &p) { return p->name() == m_options.presetName; });
        if (found == presets.cend())
            errors << "quillon-ext: " << tr("warning: no preset named \"%1\"; using \"%2\"").arg(m_options.presetName, presets.first()->name())
                   << "\n";
        else
            preselected = found - presets.cbegin();
    }

    const std::optional<qsizetype> choice = m_chooser.choosePreset(source, presets, preselected);
    if (!choice || *choice < 0 || *choice >= presets.size()) {
        errors << "quillon-ext: " << tr("cancelled by the user (3072)") << "\n";
        errors.flush();
        return Cancelled;
    }

    const VQPresetPtr preset = presets.at(*choice)->renderingCopy();
    const QImage image = VQSaveManager::watermarkCGImageSource(source.get(), preset.get());
    if (image.isNull())
        return fail(QStringLiteral("%1: %2").arg(inputName, source->lastError().isEmpty() ? tr("the image could not be rendered")
                                                                                          : source->lastError()));
    const QByteArray png = pngData(image);
    if (png.isEmpty())
        return fail(tr("the PNG could not be encoded"));

    QString error;
    if (!m_options.output.isEmpty()) {
        if (!VQAtomicFile::write(m_options.output, png, VQAtomicFile::NoReplace, &error))
            return fail(tr("%1: %2; nothing written").arg(m_options.output, error));
    } else if (m_options.beside) {
        bool written = false;
        for (int n = 1; n <= kMaxBesideNames && !written; ++n) {
            const QString path = besidePath(m_options.input, n);
            if (taken(path))
                continue;
            written = VQAtomicFile::write(path, png, VQAtomicFile::NoReplace, &error);
            if (!written && !taken(path)) // a real failure, not a name taken meanwhile
                return fail(QStringLiteral("%1: %2").arg(path, error));
        }
        if (!written)
            return fail(tr("no free name beside %1").arg(m_options.input));
    } else {
        if (!standardOutput || standardOutput->write(png) != png.size())
            return fail(tr("standard output cannot be written"));
        if (auto *file = qobject_cast<QFile *>(standardOutput); file && !file->flush())
            return fail(tr("standard output cannot be written"));
    }
    return Success;
}

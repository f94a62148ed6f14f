#include "VQExtensionSession.h"

#include "files/VQAtomicFile.h"
#include "imageio/VQImageSource.h"
#include "VQPresetChooser.h"
#include "pipeline/VQPresetChoice.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"

#include <QBuffer>
#include <QColorSpace>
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
    // An sRGB image is written untagged, as PNG readers take it anyway: an embedded copy of
    // an sRGB profile only makes the PNG encoder complain on every write.
    QImage tagged = image;
    if (tagged.colorSpace().isValid() && tagged.colorSpace() == QColorSpace(QColorSpace::SRgb))
        tagged.setColorSpace(QColorSpace());
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(tagged))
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

void VQExtensionSession::setNotifier(std::function<void(const QString &)> notifier)
{
    m_notifier = std::move(notifier);
}

int VQExtensionSession::run(QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors)
{
    // Messages go to standard error, and to the person's desktop when a file manager started
    // the run (nobody reads its standard error) and the window is not there to show them.
    const auto tell = [&](const QString &line) {
        errors << "quillon-ext: " << line << "\n";
        errors.flush();
        if (m_notifier)
            m_notifier(line);
    };
    const auto fail = [&](const QString &message) {
        tell(message);
        return int(Failed);
    };
    const QString inputName = m_options.readsStandardInput() ? QStringLiteral("standard input") : m_options.input;
    const bool toStandardOutput = m_options.output.isEmpty() && !m_options.beside;
    if (toStandardOutput && m_standardOutputIsTerminal)
        return fail(QStringLiteral("PNG data is not written to a terminal; use --output FILE or --beside, "
                                   "or redirect standard output"));
    if (!m_options.output.isEmpty() && taken(m_options.output))
        return fail(QStringLiteral("%1 exists; nothing written").arg(m_options.output));

    // The image, whole, before any window.
    QByteArray data;
    if (m_options.readsStandardInput()) {
        if (!standardInput || !standardInput->isReadable())
            return fail(QStringLiteral("standard input cannot be read"));
        data = standardInput->readAll();
    } else {
        const QFileInfo info(m_options.input);
        if (!info.exists())
            return fail(QStringLiteral("%1: no such file").arg(inputName));
        if (info.isDir())
            return fail(QStringLiteral("%1: a folder, not an image").arg(inputName));
        QFile file(m_options.input);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(inputName, file.errorString()));
        data = file.readAll();
    }
    if (data.isEmpty())
        return fail(QStringLiteral("%1: empty, not an image").arg(inputName));
    const std::shared_ptr<VQImageSource> source = VQImageSource::createWithData(data);
    if (!source)
        return fail(QStringLiteral("%1: not an image quillon-ext can read").arg(inputName));
    if (source->createThumbnail(64).isNull())
        return fail(QStringLiteral("%1: %2").arg(inputName, source->lastError()));

    // The program's own store in the shared container; it sweeps unused pictures later on.
    VQPresetManager store;
    const QList<VQPresetPtr> presets = store.allPresets();
    const VQPresetChoice choice(presets, m_options.presetName);
    if (!choice.usable()) {
        if (store.loadFailed())
            return fail(QStringLiteral("the preset store %1 cannot be read; nothing written").arg(store.presetArchivePath()));
        return fail(QStringLiteral("no preset is stored; make one in Quillon first (nothing written)"));
    }

    // Copies for the run: what the person changes in the window reaches the image written,
    // never presets.bin or the pictures of the store's image watermarks.
    QList<VQPresetPtr> working;
    working.reserve(presets.size());
    for (const VQPresetPtr &preset : presets)
        working << preset->renderingCopy();

    const bool window = m_chooser.showsMessages();
    for (const QString &warning : choice.warnings()) {
        errors << "quillon-ext: warning: " << warning << "\n";
        if (!window && m_notifier)
            m_notifier(warning);
    }
    errors.flush();

    bool delivered = false;
    bool deliveryFailed = false;
    const auto deliver = [&](qsizetype index) -> QString {
        if (delivered || index < 0 || index >= working.size())
            return QStringLiteral("no such preset");
        const QString error = write(source, working.at(index), inputName, standardOutput);
        if (error.isEmpty()) {
            delivered = true;
            return {};
        }
        deliveryFailed = true;
        errors << "quillon-ext: " << error << "\n";
        errors.flush();
        if (!window && m_notifier)
            m_notifier(error);
        return error;
    };
    const std::optional<qsizetype> chosen = m_chooser.choosePreset(source, working, choice.index(),
                                                                   choice.fellBack() ? QStringList{choice.fallbackWarning()} : QStringList{},
                                                                   deliver);
    if (delivered && chosen)
        return Success;
    if (deliveryFailed)
        return Failed;
    errors << "quillon-ext: cancelled; nothing written\n";
    errors.flush();
    return Cancelled;
}

QString VQExtensionSession::write(const std::shared_ptr<VQImageSource> &source, const VQPresetPtr &chosen,
                                  const QString &inputName, QIODevice *standardOutput) const
{
    const VQPresetPtr preset = chosen->renderingCopy();
    const QImage image = VQSaveManager::watermarkCGImageSource(source.get(), preset.get());
    if (image.isNull())
        return QStringLiteral("%1: %2; nothing written")
            .arg(inputName, source->lastError().isEmpty() ? QStringLiteral("the image could not be rendered") : source->lastError());
    const QByteArray png = pngData(image);
    if (png.isEmpty())
        return QStringLiteral("the PNG could not be encoded; nothing written");

    QString error;
    if (!m_options.output.isEmpty()) {
        if (!VQAtomicFile::write(m_options.output, png, VQAtomicFile::NoReplace, &error))
            return QStringLiteral("%1: %2; nothing written").arg(m_options.output, error);
    } else if (m_options.beside) {
        bool written = false;
        for (int n = 1; n <= kMaxBesideNames && !written; ++n) {
            const QString path = besidePath(m_options.input, n);
            if (taken(path))
                continue;
            written = VQAtomicFile::write(path, png, VQAtomicFile::NoReplace, &error);
            if (!written && !taken(path)) // a real failure, not a name taken meanwhile
                return QStringLiteral("%1: %2; nothing written").arg(path, error);
        }
        if (!written)
            return QStringLiteral("no free name beside %1; nothing written").arg(m_options.input);
    } else {
        if (!standardOutput || standardOutput->write(png) != png.size())
            return QStringLiteral("standard output cannot be written");
        if (auto *file = qobject_cast<QFile *>(standardOutput); file && !file->flush())
            return QStringLiteral("standard output cannot be written");
    }
    return {};
}

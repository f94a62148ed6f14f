/*
 * Runs one quillon-ext job from options to exit status. start checks the output target, reads the
 * whole image and test-decodes it, loads the presets, makes working copies and hands them to the
 * chooser with two callbacks. deliver renders and writes with a chosen preset and returns an error
 * text. chosen maps the chooser's final answer to an exit status. finish ends the run once,
 * releasing the store, the source and the copies before calling Finished; errors go to standard
 * error and, where set and no window shows them, to the notifier.
 */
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

#include <utility>

namespace {

// How many "-N" names beside the input are tried before giving up.
constexpr int kMaxBesideNames = 10000;

bool taken(const QString &path)
{
    // QFileInfo::exists follows symbolic links, so a link pointing nowhere reports false; the
    // isSymLink check counts such a link as taken too, so no write goes through it.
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
    // Only an image tagged exactly sRGB loses its tag; any other valid colour space stays embedded
    // in the PNG.
    if (tagged.colorSpace().isValid() && tagged.colorSpace() == QColorSpace(QColorSpace::SRgb))
        tagged.setColorSpace(QColorSpace());
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // An empty array is the failure signal, which write turns into its "could not be encoded"
    // message.
    if (!writer.write(tagged))
        return {};
    return data;
}

QString VQExtensionSession::besidePath(const QString &input, int n)
{
    const QFileInfo info(input);
    // completeBaseName drops only the last suffix, so "a.b.jpg" gives "a.b"; for ".hidden" it is
    // empty and the whole file name is used, giving ".hidden-watermarked.png".
    const QString stem = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    // n = 1 gives "photo-watermarked.png", n = 2 "photo-watermarked-2.png"; the folder is the
    // input's absolute folder, so a relative input resolves against the current directory.
    const QString name = n <= 1 ? QStringLiteral("%1-watermarked.png").arg(stem)
                                : QStringLiteral("%1-watermarked-%2.png").arg(stem).arg(n);
    return QDir(info.absolutePath()).filePath(name);
}

void VQExtensionSession::setNotifier(std::function<void(const QString &)> notifier)
{
    m_notifier = std::move(notifier);
}

VQExtensionSession::~VQExtensionSession() = default;

void VQExtensionSession::tell(const QString &line)
{
    // Messages go to standard error, and to the person's desktop when a file manager started
    // the run (nobody reads its standard error) and the window is not there to show them.
    *m_errors << "quillon-ext: " << line << "\n";
    // Flushed at once so each line is out before the run ends or waits on the window.
    m_errors->flush();
    if (m_notifier)
        m_notifier(line);
}

void VQExtensionSession::fail(const QString &message)
{
    tell(message);
    finish(Failed);
}

void VQExtensionSession::finish(int status)
{
    // A null callback means the run already ended or never started, so a second finish reports
    // nothing.
    if (!m_finished)
        return;
    // The store lives as long as the run, no longer; the window keeps its own copies.
    m_store.reset();
    m_source.reset();
    m_working.clear();
    // exchange empties m_finished before the callback runs, so anything the callback sets off that
    // reaches finish again returns above.
    std::exchange(m_finished, nullptr)(status);
}

void VQExtensionSession::start(QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors,
                               Finished finished)
{
    m_finished = std::move(finished);
    m_errors = &errors;
    m_standardOutput = standardOutput;
    // Reset on each start, so a session reused for another run begins with no delivery recorded.
    m_delivered = false;
    m_deliveryFailed = false;
    m_inputName = m_options.readsStandardInput() ? tr("standard input") : m_options.input;
    const QString &inputName = m_inputName;
    const bool toStandardOutput = m_options.output.isEmpty() && !m_options.beside;
    // Checked before the input is read, so standard input is left unread and no window opens for
    // output that would be refused.
    if (toStandardOutput && m_standardOutputIsTerminal)
        return fail(tr("PNG data is not written to a terminal; use --output FILE or --beside, "
                                   "or redirect standard output"));
    // An existing output file fails before the window; write still uses NoReplace, so a file
    // appearing later is not overwritten either.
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
    m_source = VQImageSource::createWithData(data);
    if (!m_source)
        return fail(tr("%1: not an image quillon-ext can read").arg(inputName));
    // Decoding a 64-pixel thumbnail makes the decoder go through the data, so an image that cannot
    // be decoded is refused here rather than after the person picks a preset.
    if (m_source->createThumbnail(64).isNull())
        return fail(QStringLiteral("%1: %2").arg(inputName, m_source->lastError()));

    // The program's own store in the shared container; it sweeps unused pictures later on.
    m_store = std::make_unique<VQPresetManager>();
    const QList<VQPresetPtr> presets = m_store->allPresets();
    const VQPresetChoice choice(presets, m_options.presetName);
    // A store that failed to load and a store with no usable preset give different messages; both
    // end with Failed before any window.
    if (!choice.usable()) {
        if (m_store->loadFailed())
            return fail(tr("the preset store %1 cannot be read; nothing written").arg(m_store->presetArchivePath()));
        return fail(tr("no preset is stored; make one in Quillon first (nothing written)"));
    }

    // Copies for the run: what the person changes in the window reaches the image written,
    // never presets.bin or the pictures of the store's image watermarks.
    m_working.clear();
    m_working.reserve(presets.size());
    for (const VQPresetPtr &preset : presets)
        m_working << preset->renderingCopy();

    const bool window = m_chooser.showsMessages();
    // Warnings always reach standard error; the notifier gets them only when no window is there to
    // show them.
    for (const QString &warning : choice.warnings()) {
        errors << "quillon-ext: " << tr("warning: %1").arg(warning) << "\n";
        if (!window && m_notifier)
            m_notifier(warning);
    }
    errors.flush();

    // The chooser gets the copies and two callbacks that capture this, so the session must outlive
    // the chooser's answer.
    m_chooser.choosePreset(m_source, m_working, choice.index(),
                           choice.fellBack() ? QStringList{choice.fallbackWarning()} : QStringList{},
                           [this](qsizetype index) { return deliver(index); },
                           [this](std::optional<qsizetype> index) { chosen(index); });
}

QString VQExtensionSession::deliver(qsizetype index)
{
    // A delivery after the run ended, a second delivery, or an index outside the copies writes
    // nothing and returns an error instead.
    if (!m_finished || m_delivered || index < 0 || index >= m_working.size())
        return tr("no such preset");
    const QString error = write(m_source, m_working.at(index), m_inputName, m_standardOutput);
    if (error.isEmpty()) {
        m_delivered = true;
        return {};
    }
    m_deliveryFailed = true;
    *m_errors << "quillon-ext: " << error << "\n";
    m_errors->flush();
    // With a window the returned error is shown there, so the notifier is used only without one.
    if (!m_chooser.showsMessages() && m_notifier)
        m_notifier(error);
    return error;
}

void VQExtensionSession::chosen(std::optional<qsizetype> index)
{
    // Success needs both a written image and a chosen index; a failed delivery gives Failed, and
    // any other answer counts as cancelled.
    if (m_delivered && index)
        return finish(Success);
    if (m_deliveryFailed)
        return finish(Failed);
    *m_errors << "quillon-ext: " << tr("cancelled; nothing written") << "\n";
    m_errors->flush();
    finish(Cancelled);
}

QString VQExtensionSession::write(const std::shared_ptr<VQImageSource> &source, const VQPresetPtr &chosen,
                                  const QString &inputName, QIODevice *standardOutput) const
{
    const VQPresetPtr preset = chosen->renderingCopy();
    const QImage image = VQSaveManager::watermarkCGImageSource(source.get(), preset.get());
    if (image.isNull())
        return tr("%1: %2; nothing written")
            .arg(inputName, source->lastError().isEmpty() ? tr("the image could not be rendered") : source->lastError());
    const QByteArray png = pngData(image);
    if (png.isEmpty())
        return tr("the PNG could not be encoded; nothing written");

    QString error;
    if (!m_options.output.isEmpty()) {
        if (!VQAtomicFile::write(m_options.output, png, VQAtomicFile::NoReplace, &error))
            return tr("%1: %2; nothing written").arg(m_options.output, error);
    } else if (m_options.beside) {
        bool written = false;
        for (int n = 1; n <= kMaxBesideNames && !written; ++n) {
            const QString path = besidePath(m_options.input, n);
            if (taken(path))
                continue;
            written = VQAtomicFile::write(path, png, VQAtomicFile::NoReplace, &error);
            // When the write fails because the name became taken after the check, the loop moves
            // on to the next number; any other failure ends the write.
            if (!written && !taken(path)) // a real failure, not a name taken meanwhile
                return tr("%1: %2; nothing written").arg(path, error);
        }
        if (!written)
            return tr("no free name beside %1; nothing written").arg(m_options.input);
    } else {
        // A short write counts as failure, and a QFile is flushed so an error in pushing out its
        // buffered bytes is reported too.
        if (!standardOutput || standardOutput->write(png) != png.size())
            return tr("standard output cannot be written");
        if (auto *file = qobject_cast<QFile *>(standardOutput); file && !file->flush())
            return tr("standard output cannot be written");
    }
    return {};
}

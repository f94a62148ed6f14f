// Tokens, source names and running numbers through the file-name pattern, then through the
// unique-name picker: a name must never leave its folder, hold a NUL, or be "." or "..".

#include "FuzzSupport.h"

#include "pipeline/VQFilenamePattern.h"
#include "pipeline/VQUniqueFilename.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Draws up to maxBytes fuzzer bytes and turns them into a QString in one of two ways, picked by
// one more fuzzer bit.
QString takeString(FuzzedDataProvider &provider, size_t maxBytes)
{
    const std::string bytes = provider.ConsumeRandomLengthString(maxBytes);
    // Both decodings a name can arrive in: UTF-8 from the command line, UTF-16 from Qt.
    if (provider.ConsumeBool())
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // The bytes are taken as bytes.size()/2 UTF-16 units, so an odd last byte is dropped: 5 bytes
    // give 2 characters. This way lone surrogates and NULs can reach the pattern.
    return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
}

// Prints which check broke and the name that broke it, then aborts so libFuzzer keeps the input as
// a crash.
[[noreturn]] void fail(const char *what, const QString &name)
{
    fprintf(stderr, "%s: \"%s\"\n", what, qPrintable(name));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    VQFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so one folder serves every input of the run. It is only used as the parent path
    // handed to the picker.
    static QTemporaryDir folder;
    FuzzedDataProvider provider(data, size);

    VQFilenamePattern pattern;
    QStringList tokens;
    // Up to eight tokens, each either one of the pattern's own options picked by index or free
    // text of up to 32 bytes, so known and unknown tokens mix in any order.
    const int tokenCount = provider.ConsumeIntegralInRange<int>(0, 8);
    static const QStringList known = VQFilenamePattern::availablePatternOptions();
    for (int i = 0; i < tokenCount; ++i) {
        if (provider.ConsumeBool())
            tokens << known.at(provider.ConsumeIntegralInRange<int>(0, int(known.size()) - 1));
        else
            tokens << takeString(provider, 32);
    }
    pattern.setTokens(tokens);
    // Digit counts up to 40 and date styles up to 4 go past ordinary settings, and the running
    // number can be any qint64, negative or extreme.
    pattern.setNumberOfDigits(provider.ConsumeIntegralInRange<unsigned>(0, 40));
    pattern.setDateStyle(provider.ConsumeIntegralInRange<unsigned>(0, 4));
    const qint64 number = provider.ConsumeIntegral<qint64>();
    const QString source = takeString(provider, 64);

    const QString increment = pattern.formattedIncrement(number);
    bool ok = false;
    // ok is needed because toLongLong returns 0 on failure, which would pass for number 0.
    if (increment.toLongLong(&ok) != number || !ok)
        fail("the running number does not read back", increment);

    const QString name = pattern.renameWithCurrentPattern(source, number);
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        fail("a pattern made a name with a separator or NUL", name);

    const QString safe = VQUniqueFilename::sanitizedFilename(name);
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..") || safe.contains(QLatin1Char('/'))
        || safe.contains(QChar(u'\0')))
        fail("a sanitized name is not a plain name", safe);

    // The first few candidates are taken, as by other images of the same batch.
    const int taken = provider.ConsumeIntegralInRange<int>(0, 3);
    int asked = 0;
    // The callback answers "taken" for the first `taken` candidates (0 to 3) and "free" after
    // that, so the picker must step past that many names.
    const QString path = VQUniqueFilename::URLWithValidFilename(folder.path(), name, [&](const QString &) {
        return asked++ < taken;
    });
    const QFileInfo info(path);
    // Paths are compared after absolutePath, so a name that resolves outside the folder is caught
    // even when its text looks local.
    if (QDir(info.path()).absolutePath() != QDir(folder.path()).absolutePath() || info.fileName().isEmpty()
        || info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String(".."))
        fail("a unique name left its folder", path);
    return 0;
}

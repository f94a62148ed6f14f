// presets.bin bytes through the keyed unarchiver, with the class list the preset store
// allows. Whatever decodes is archived again and read back: a preset that decodes must
// survive a save and a reload.

#include "FuzzSupport.h"

#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "model/VQPreset.h"
#include "pipeline/VQPresetManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    VQFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList allowed = VQPresetManager::archiveClassNames();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QVariant root = VQKeyedUnarchiver::unarchivedObject(bytes, allowed, &error);
    if (root.typeId() != QMetaType::QVariantList)
        return 0;

    QVariantList presets;
    for (const QVariant &element : root.toList()) {
        auto preset = std::dynamic_pointer_cast<VQPreset>(element.value<VQCodingPtr>());
        if (!preset)
            continue;
        // What saving and rendering do with a stored preset.
        auto copy = preset->copy();
        (void)copy->watermarks();
        presets.append(QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset)));
    }
    const QByteArray again = VQKeyedArchiver::archivedDataWithRootObject(presets);
    const QVariant reread = VQKeyedUnarchiver::unarchivedObject(again, allowed, &error);
    if (reread.typeId() != QMetaType::QVariantList || reread.toList().size() != presets.size()) {
        fprintf(stderr, "a decoded preset list did not survive archiving again: %s\n", qPrintable(error));
        std::abort();
    }
    return 0;
}

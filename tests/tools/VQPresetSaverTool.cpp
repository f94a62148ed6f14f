// quillon-test-preset-saver --container DIR: saves presets through the preset store in a
// loop until it is killed, for the crash-safety tests. Every state it saves is a prefix
// of one list: "Default", "Preset 1", "Preset 2", ... up to "Preset 12", then back down
// (so presets.bin grows and shrinks). It prints "saved" once the first save is on disk.

#include "files/VQContainer.h"
#include "pipeline/VQPresetManager.h"
#include "model/VQTextWatermark.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--container"));
    if (at < 0 || at + 1 >= arguments.size()) {
        fprintf(stderr, "usage: quillon-test-preset-saver --container DIR\n");
        return 2;
    }
    VQContainer::setContainerPathOverride(arguments.at(at + 1));

    VQPresetManager store(false);
    bool announced = false;
    bool growing = true;
    for (;;) {
        if (growing) {
            auto preset = VQPreset::presetWithName(QStringLiteral("Preset %1").arg(store.count()));
            auto text = VQTextWatermark::textWatermark();
            text->setStringValue(QStringLiteral("Mark %1").arg(store.count()).repeated(20));
            preset->addWatermark(text);
            store.insertObject(preset, store.count());
            growing = store.count() < 13;
        } else {
            store.removeObjectFromPresetsAtIndex(store.count() - 1);
            growing = store.count() <= 1;
        }
        if (!announced) {
            store.waitForPendingSaves();
            printf("saved\n");
            fflush(stdout);
            announced = true;
        }
    }
}

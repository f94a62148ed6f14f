#include "FuzzSupport.h"

#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <chrono>
#include <cstdlib>

namespace {

void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A fatal message is a finding: let it abort the run.
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
    if (qEnvironmentVariableIsSet("QUILLON_FUZZ_VERBOSE"))
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

void VQFuzzInitialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quillon-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    qInstallMessageHandler(quietMessages);
    // Small enough that one input costs milliseconds, large enough for every seed.
    VQImageSource::setMaxPixelCount(4'000'000);
    // Decoded presets start a periodic save check; it has nothing to do here.
    VQPreset::setSaveCheckInterval(std::chrono::hours(1));
}

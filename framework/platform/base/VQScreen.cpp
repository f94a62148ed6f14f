/*
 * Answers the scale factor: a positive override first, then the primary screen's positive device
 * pixel ratio, else 1.
 */
#include "base/VQScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace {
std::atomic<double> overrideFactor{0.0};
}

double VQScreen::backingScaleFactor()
{
    const double forced = overrideFactor.load();
    if (forced > 0)
        return forced;
    // Only a GUI application has screens; without one, 1 is answered.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const double ratio = screen->devicePixelRatio();
            if (ratio > 0)
                return ratio;
        }
    }
    return 1.0;
}

void VQScreen::setBackingScaleFactorOverride(double factor)
{
    overrideFactor.store(factor > 0 ? factor : 0.0);
}

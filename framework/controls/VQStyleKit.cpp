#include "VQStyleKit.h"

#include "VQGradient.h"
#include "VQGraphicsContext.h"

#include <QApplication>
#include <QStyleFactory>

// The palette is complete; the drawings, icons and the application style are filled in
// with the controls.

QColor VQStyleKit::shadowWithLevel(const QColor &color, double level)
{
    const double keep = 1.0 - level;
    return QColor::fromRgbF(float(color.redF() * keep), float(color.greenF() * keep), float(color.blueF() * keep),
                            color.alphaF());
}

QColor VQStyleKit::highlightWithLevel(const QColor &color, double level)
{
    auto up = [level](float c) { return float(c + (1.0 - c) * level); };
    return QColor::fromRgbF(up(color.redF()), up(color.greenF()), up(color.blueF()), color.alphaF());
}

QColor VQStyleKit::windowBackgroundColor() { return QColor::fromRgbF(0.267f, 0.263f, 0.271f); }
QColor VQStyleKit::windowBackgroundColorDark() { return shadowWithLevel(windowBackgroundColor(), 0.4); }
QColor VQStyleKit::presetVCBackgroundColor() { return QColor::fromRgbF(0.224f, 0.22f, 0.224f); }
QColor VQStyleKit::presetVCBackgroundHighlightColor() { return highlightWithLevel(presetVCBackgroundColor(), 0.1); }
QColor VQStyleKit::presetVCPrimaryTextColor() { return QColor::fromRgbF(0.8f, 0.8f, 0.8f); }
QColor VQStyleKit::presetVCPrimaryTextColorDark() { return shadowWithLevel(presetVCPrimaryTextColor(), 0.3); }
QColor VQStyleKit::editorViewBackgroundColor() { return QColor::fromRgbF(0.145f, 0.145f, 0.145f); }
QColor VQStyleKit::titlebarGradientColor() { return QColor::fromRgbF(0.322f, 0.318f, 0.322f); }
QColor VQStyleKit::titlebarGradientColor2() { return QColor::fromRgbF(0.438f, 0.437f, 0.438f); }
QColor VQStyleKit::highlightControlColor() { return QColor::fromRgbF(0.192f, 0.545f, 0.918f); }

const VQGradient &VQStyleKit::titlebarGradient()
{
    static const VQGradient gradient({titlebarGradientColor2(), titlebarGradientColor()});
    return gradient;
}

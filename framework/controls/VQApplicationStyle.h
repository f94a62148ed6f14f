#pragma once

// The application-wide style: Fusion underneath, with the style kit's look on top. It
// draws the text-field panel of every framed QLineEdit (VQTextFieldCell), the body and
// title of every non-editable QComboBox (VQPopUpButtonCell), tool-button panels in kit
// colours, and answers the kit's palette as its standard palette. Everything else, and
// all behaviour, is Fusion's.
//
// Coordinates: widget coordinates, y down. Threads: main thread only.

#include "base/VQExport.h"

#include <QProxyStyle>

class QUILLCORE_EXPORT VQApplicationStyle : public QProxyStyle
{
    Q_OBJECT

public:
    VQApplicationStyle();

    QPalette standardPalette() const override;
    void polish(QPalette &palette) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
};

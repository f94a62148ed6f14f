#pragma once

// The single source of Quillon's dark look: the palette, the title-bar gradient, the vector
// drawings of the toolbar and sidebar glyphs, and an icon per drawing.
//
// Drawings paint into a VQGraphicsContext at fixed coordinates of their own canvas, origin
// at the lower left, y up. Icons redraw their drawing at whatever size and device pixel
// ratio they are asked for, so they stay sharp on every screen; each accessor answers the
// same QIcon object on every call. applicationStyle() and applicationPalette() carry the
// kit into every widget, so that no widget holds colours of its own.
//
// Threads: the palette may be read from any thread; icons, styles and palettes are made
// and used on the main thread only.

#include "base/VQExport.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QSizeF>

class QStyle;
class VQGradient;
class VQGraphicsContext;

class QUILLCORE_EXPORT VQStyleKit
{
public:
    // Derived colours: a blend towards black or white by the level (0 to 1).
    static QColor shadowWithLevel(const QColor &color, double level);
    static QColor highlightWithLevel(const QColor &color, double level);

    // Palette.
    static QColor windowBackgroundColor();
    static QColor windowBackgroundColorDark();
    static QColor presetVCBackgroundColor();
    static QColor presetVCBackgroundHighlightColor();
    static QColor presetVCPrimaryTextColor();
    static QColor presetVCPrimaryTextColorDark();
    static QColor editorViewBackgroundColor();
    static QColor titlebarGradientColor();
    static QColor titlebarGradientColor2();
    static QColor highlightControlColor();
    // The ring around the control that has keyboard focus: readable on every dark surface.
    static QColor focusRingColor();
    // The text colour of a disabled control (labels, titles, segment captions).
    static QColor disabledControlTextColor();
    static const VQGradient &titlebarGradient();

    // Drawings, each at its own canvas size (canvasSizeOf… below).
    static void drawOpenButton(VQGraphicsContext &context);
    static void drawShareButton(VQGraphicsContext &context);
    static void drawSaveButton(VQGraphicsContext &context);
    static void drawPresetPopoverButton(VQGraphicsContext &context);
    static void drawAlternatePresetPopoverButton(VQGraphicsContext &context);
    static void drawAddImageWatermarkButton(VQGraphicsContext &context);
    static void drawAddCircleWatermarkButton(VQGraphicsContext &context);
    static void drawAddTextWatermarkButton(VQGraphicsContext &context);
    static void drawAddStrikeWatermarkButton(VQGraphicsContext &context);
    static void drawAddArrowWatermarkButton(VQGraphicsContext &context);
    static void drawAddSquareWatermarkButton(VQGraphicsContext &context);
    static void drawAddPixellatedWatermarkButton(VQGraphicsContext &context);
    static void drawAddImageWatermarkButtonHighlighted(VQGraphicsContext &context);
    static void drawAddCircleWatermarkButtonHighlighted(VQGraphicsContext &context);
    static void drawAddTextWatermarkButtonHighlighted(VQGraphicsContext &context);
    static void drawAddStrikeWatermarkButtonHighlighted(VQGraphicsContext &context);
    static void drawAddArrowWatermarkButtonHighlighted(VQGraphicsContext &context);
    static void drawAddSquareWatermarkButtonHighlighted(VQGraphicsContext &context);
    static void drawAddPixellatedWatermarkButtonHighlighted(VQGraphicsContext &context);
    static void drawPopupButton(VQGraphicsContext &context);
    static void drawPresetAddButton(VQGraphicsContext &context);
    static void drawPresetRemoveButton(VQGraphicsContext &context);
    static void drawPresetDuplicateButton(VQGraphicsContext &context);
    static void drawFileinfoTemplateButton(VQGraphicsContext &context);
    static void drawInsertCopyrightSymbol(VQGraphicsContext &context);

    // Icons of the drawings; the same object on every call. An add button's icon carries
    // its highlighted drawing as the icon's On state.
    static const QIcon &imageOfOpenButton();
    static const QIcon &imageOfShareButton();
    static const QIcon &imageOfSaveButton();
    static const QIcon &imageOfPresetPopoverButton();
    static const QIcon &imageOfAlternatePresetPopoverButton();
    static const QIcon &imageOfAddImageWatermarkButton();
    static const QIcon &imageOfAddCircleWatermarkButton();
    static const QIcon &imageOfAddTextWatermarkButton();
    static const QIcon &imageOfAddStrikeWatermarkButton();
    static const QIcon &imageOfAddArrowWatermarkButton();
    static const QIcon &imageOfAddSquareWatermarkButton();
    static const QIcon &imageOfAddPixellatedWatermarkButton();
    static const QIcon &imageOfAddImageWatermarkButtonHighlighted();
    static const QIcon &imageOfAddCircleWatermarkButtonHighlighted();
    static const QIcon &imageOfAddTextWatermarkButtonHighlighted();
    static const QIcon &imageOfAddStrikeWatermarkButtonHighlighted();
    static const QIcon &imageOfAddArrowWatermarkButtonHighlighted();
    static const QIcon &imageOfAddSquareWatermarkButtonHighlighted();
    static const QIcon &imageOfAddPixellatedWatermarkButtonHighlighted();
    static const QIcon &imageOfPresetAddButton();
    static const QIcon &imageOfPresetRemoveButton();
    static const QIcon &imageOfPresetDuplicateButton();
    static const QIcon &imageOfFileinfoTemplateButton();
    static const QIcon &imageOfInsertCopyrightSymbol();

    // The watermark list's visibility button, 17 × 11: an open eye; its On state (the
    // watermark hidden) the eye struck through. Grey 0.784, like the other list glyphs.
    static void drawVisibilityButton(VQGraphicsContext &context);
    static void drawVisibilityButtonHidden(VQGraphicsContext &context);
    static const QIcon &imageOfVisibilityButton();

    // The application's own icon (scalable, with the usual bitmap sizes).
    static const QIcon &applicationIcon();

    // The dark look for a whole application: a palette built from the kit, and one style
    // over Fusion that draws the kit's fields, pop-up buttons and panels. The style is
    // made on the first call and owned by the application once set.
    static QPalette applicationPalette();
    static QStyle *applicationStyle();
    // Installs both on the running QApplication.
    static void applyToApplication();
};

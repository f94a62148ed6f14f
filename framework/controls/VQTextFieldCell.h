#pragma once

// The dark text-field look for a stock QLineEdit. Behaviour (caret, selection, editing,
// undo, input methods) stays the line edit's own: VQApplicationStyle draws the field's
// panel through drawInterior() whenever it paints a framed QLineEdit, and apply() sets
// the text inset that goes with it.
//
// Coordinates: widget coordinates, y down, in device-independent pixels.
// Threads: main thread only.

#include "base/VQExport.h"

#include <QRectF>

class QLineEdit;
class QPainter;

class QUILLCORE_EXPORT VQTextFieldCell
{
public:
    // Text inset on the left and on the right, and the corner radius of the field.
    static constexpr double kHorizontalInset = 5.0;
    static constexpr double kCornerRadius = 2.0;

    // Gives a line edit the field's text inset, single-line behaviour (a QLineEdit is
    // single-line already) and an accessible name when its owner has set none.
    static void apply(QLineEdit *field);

    // The field's panel: clipped to the frame rounded by kCornerRadius, filled with the
    // editor background; a focused field gets a thin ring in the highlight colour.
    static void drawInterior(QPainter *painter, const QRectF &frame, bool focused);
};

#pragma once

// The dark pop-up button look for a stock QComboBox. The list, keyboard and selection
// stay the combo box's own: VQApplicationStyle draws a non-editable combo box's body
// through drawBorderAndBackground() and its title through drawTitle(), and places the
// title in titleRect().
//
// The body is VQStyleKit::drawPopupButton(), drawn as a control draws it (its y running
// down from the top of the frame, so the arrow points down), centred vertically and
// stretched horizontally to the frame's width: its ends keep their shape and the arrow
// keeps its distance from the right edge.
//
// Coordinates: widget coordinates, y down, in device-independent pixels.
// Threads: main thread only.

#include "base/VQExport.h"

#include <QRectF>
#include <QString>

class QComboBox;
class QPainter;

class QUILLCORE_EXPORT VQPopUpButtonCell
{
public:
    // The body drawing's canvas, and the part of it on the right (arrow and corners)
    // that keeps its size when the body stretches.
    static constexpr double kCanvasWidth = 167.0;
    static constexpr double kCanvasHeight = 22.0;
    static constexpr double kFixedRightWidth = 27.0;
    static constexpr double kFixedLeftWidth = 8.0;
    // Title inset from the left edge, and the room kept free for the arrow on the right.
    static constexpr double kTitleLeftInset = 8.0;
    static constexpr double kTitleRightInset = 22.0;

    // Gives a combo box an accessible name when its owner has set none.
    static void apply(QComboBox *popUp);

    static void drawBorderAndBackground(QPainter *painter, const QRectF &frame, bool focused);
    // Draws the plain title, left-aligned and vertically centred, in the primary text
    // colour (the disabled text colour when disabled); answers the rectangle given.
    static QRectF drawTitle(QPainter *painter, const QString &title, const QRectF &frame, bool enabled);
    // Where the title goes inside a frame.
    static QRectF titleRect(const QRectF &frame);
};

/*
 * Dresses a stock combo box as the dark pop-up button, with one helper per job and no state of its
 * own. apply() only fills in a missing accessible name. The drawing helpers are called on each
 * paint with the widget's painter and frame. drawBorderAndBackground() cuts the kit's fixed-size
 * body drawing into slices so that only the middle stretches, then strokes the focus ring straight
 * on the painter. drawTitle() paints the elided title into the rectangle that titleRect() chose.
 */
#include "controls/VQPopUpButtonCell.h"

#include "graphics/VQGraphicsContext.h"
#include "controls/VQStyleKit.h"
#include "controls/VQTextFieldCell.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>

void VQPopUpButtonCell::apply(QComboBox *popUp)
{
    // A name the owner set always wins, and a null combo box is ignored.
    if (!popUp || !popUp->accessibleName().isEmpty())
        return;
    QString name = popUp->toolTip();
    if (name.isEmpty())
        name = QCoreApplication::translate("VQPopUpButtonCell", "Pop-up button");
    popUp->setAccessibleName(name);
}

void VQPopUpButtonCell::drawBorderAndBackground(QPainter *painter, const QRectF &frame, bool focused)
{
    if (!painter || frame.isEmpty())
        return;
    const double dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const double surfaceHeight = frame.bottom();
    // The body (2 below the top of the canvas, 22 tall) centred in the frame.
    const double bodyTop = 2.0;
    // Subtracting bodyTop centres the body, not the whole canvas: a frame with top 10 and height
    // 22 gives yOffset 8, so the body starts at 10.
    const double yOffset = frame.top() + (frame.height() - kCanvasHeight) / 2.0 - bodyTop;
    const double width = frame.width();
    {
        VQGraphicsContext c(painter, surfaceHeight, dpr);
        // One slice of the drawing: clipped to [clipX, clipX + clipWidth) of the frame,
        // the canvas scaled by sx and moved by tx along x.
        auto slice = [&](double clipX, double clipWidth, double sx, double tx) {
            c.saveGState();
            c.translateCTM(frame.x(), surfaceHeight - yOffset);
            c.scaleCTM(1.0, -1.0); // the control's own orientation: y runs down
            c.clipToRect(QRectF(clipX, -kCanvasHeight, clipWidth, 3 * kCanvasHeight));
            c.translateCTM(tx, 0);
            c.scaleCTM(sx, 1.0);
            VQStyleKit::drawPopupButton(c);
            c.restoreGState();
        };
        const double middleEnd = kCanvasWidth - kFixedRightWidth;
        // Worked example: width 200 gives sx = (200 - 27 - 8) / (140 - 8) = 1.25. The middle slice
        // maps canvas x 8 to -2 + 10 = 8 and x 140 to 173. The right slice, shifted by 33, maps
        // 140 to 173 and 167 to 200, so the seams meet. Below 36 pixels the whole canvas is
        // squeezed instead.
        if (width >= kFixedLeftWidth + kFixedRightWidth + 1.0) {
            const double sx = (width - kFixedRightWidth - kFixedLeftWidth) / (middleEnd - kFixedLeftWidth);
            slice(0, kFixedLeftWidth, 1.0, 0.0);
            slice(kFixedLeftWidth, width - kFixedRightWidth - kFixedLeftWidth, sx, kFixedLeftWidth * (1.0 - sx));
            slice(width - kFixedRightWidth, kFixedRightWidth, 1.0, width - kCanvasWidth);
        } else {
            slice(0, width, width / kCanvasWidth, 0.0);
        }
    }
    if (focused) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(VQStyleKit::highlightControlColor(), 1.0));
        painter->setBrush(Qt::NoBrush);
        const QRectF body(frame.x(), yOffset + bodyTop, width, kCanvasHeight);
        // The rectangle is inset by half a pixel so the 1-pixel pen lies inside the body, and the
        // corners match the text fields' radius.
        painter->drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), VQTextFieldCell::kCornerRadius,
                                 VQTextFieldCell::kCornerRadius);
        painter->restore();
    }
}

QRectF VQPopUpButtonCell::drawTitle(QPainter *painter, const QString &title, const QRectF &frame, bool enabled)
{
    if (!painter)
        return frame;
    painter->save();
    painter->setPen(enabled ? VQStyleKit::presetVCPrimaryTextColor()
                            : VQStyleKit::disabledControlTextColor());
    const QString shown = painter->fontMetrics().elidedText(title, Qt::ElideRight, int(frame.width()));
    painter->drawText(frame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
    return frame;
}

QRectF VQPopUpButtonCell::titleRect(const QRectF &frame)
{
    return frame.adjusted(kTitleLeftInset, 0, -kTitleRightInset, 0);
}

/*
 * Gives a stock line edit its text inset and a fallback accessible name, and paints its panel as a
 * rounded clip filled with the editor background, with a highlight ring when focused.
 */
#include "controls/VQTextFieldCell.h"

#include "controls/VQStyleKit.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

void VQTextFieldCell::apply(QLineEdit *field)
{
    if (!field)
        return;
    // kHorizontalInset of 5.0 rounds to 5 pixels on each side; the frame stays on so the style
    // still paints a panel for the field.
    const int inset = int(std::lround(kHorizontalInset));
    field->setTextMargins(inset, 0, inset, 0);
    field->setFrame(true);
    // Only an owner-less name is replaced, taken in order from the placeholder, then the tooltip,
    // then a translated generic label.
    if (field->accessibleName().isEmpty()) {
        QString name = field->placeholderText();
        if (name.isEmpty())
            name = field->toolTip();
        if (name.isEmpty())
            name = QCoreApplication::translate("VQTextFieldCell", "Text field");
        field->setAccessibleName(name);
    }
}

void VQTextFieldCell::drawInterior(QPainter *painter, const QRectF &frame, bool focused)
{
    if (!painter || frame.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    // Intersecting keeps any clip the caller already set, so the fill stays inside both.
    painter->setClipPath(rounded, Qt::IntersectClip);
    painter->fillRect(frame, VQStyleKit::editorViewBackgroundColor());
    if (focused) {
        painter->setPen(QPen(VQStyleKit::highlightControlColor(), 1.0));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1-pixel ring on whole pixels inside the frame, so the
        // rounded clip does not cut half of it away.
        painter->drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
    painter->restore();
}

/*
 * Paints a QLabel's title itself: an optional rounded highlight plate, then the text elided to fit
 * between equal insets. The size hints count the same insets, so what layouts ask for matches what
 * the paint uses.
 */
#include "controls/VQTextLabelCell.h"

#include "controls/VQStyleKit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Delegating means both constructors set plain text and left, vertically centred alignment.
VQTextLabelCell::VQTextLabelCell(QWidget *parent) : VQTextLabelCell(QString(), parent) {}

VQTextLabelCell::VQTextLabelCell(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void VQTextLabelCell::setHighlighted(bool highlighted)
{
    // An unchanged value returns before the repaint and the signal, so repeated sets with the same
    // value emit nothing.
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
    emit highlightedChanged(highlighted);
}

QSize VQTextLabelCell::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // 2 * kTextInset gives 4 pixels on each axis; text advancing 60 with a font height of 16 asks
    // for 64 × 20.
    const int inset = int(std::ceil(2 * kTextInset));
    return QSize(metrics.horizontalAdvance(text()) + inset, metrics.height() + inset);
}

QSize VQTextLabelCell::minimumSizeHint() const
{
    // The minimum width is the insets alone, so a layout may squeeze the title away entirely; the
    // paint then elides it.
    return QSize(int(std::ceil(2 * kTextInset)), sizeHint().height());
}

void VQTextLabelCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame(rect());
    if (m_highlighted) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath rounded;
        rounded.addRoundedRect(frame, kCornerRadius, kCornerRadius);
        // Clip and fill sit inside save/restore so the rounded clip does not also cut the text
        // drawn afterwards.
        painter.setClipPath(rounded);
        painter.fillRect(frame, VQStyleKit::presetVCBackgroundHighlightColor());
        painter.restore();
    }
    painter.setPen(isEnabled() ? VQStyleKit::presetVCPrimaryTextColor() : VQStyleKit::disabledControlTextColor());
    const QRectF textRect = frame.adjusted(kTextInset, 0, -kTextInset, 0);
    // A label narrower than its two insets gives a negative width, which is clamped to zero before
    // eliding.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, int(textRect.width())));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

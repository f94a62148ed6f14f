/*
 * Paints each preset row itself instead of through the style: a background fill over the whole
 * cell with no selection plate, the name elided to fit, and an outline when the row has focus;
 * rows are at least 24 high.
 */
#include "VQPresetTextFieldCell.h"

#include "controls/VQStyleKit.h"

#include <QPainter>

void VQPresetTextFieldCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->fillRect(option.rect, VQStyleKit::presetVCBackgroundColor());
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(selected ? QColor(Qt::white) : VQStyleKit::presetVCPrimaryTextColor());
    painter->setFont(option.font);
    // The text box is 10 narrower than the cell, so a 200-wide row elides names at 190.
    const QRect text = option.rect.adjusted(5, 0, -5, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(VQStyleKit::highlightControlColor());
        // Shrinking by one on the right and bottom keeps the outline inside the cell.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize VQPresetTextFieldCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 24));
    return size;
}

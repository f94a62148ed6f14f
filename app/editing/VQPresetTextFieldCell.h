#pragma once

// Draws a preset's name in the preset list: the name inset by 5 on each side, in the
// sidebar's text colour, white on the selected row, over the list's own background (no
// selection plate). Editing in place stays the delegate's default line edit.
//
// Threads: main thread only.

#include <QStyledItemDelegate>

class VQPresetTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

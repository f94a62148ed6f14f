/*
 * Restyles Fusion's text fields, pop-up buttons, focus rings and tool buttons with the style kit's
 * cells and colours. The two helpers pick which widgets get this: framed stand-alone QLineEdits
 * and non-editable combo boxes. For pop-ups, drawing and geometry have to agree. subControlRect
 * places the title where drawControl paints it and the arrow in the right inset, and
 * sizeFromContents makes room for both insets. Anything not matched falls through to QProxyStyle
 * and the Fusion base made in the constructor.
 */
#include "controls/VQApplicationStyle.h"

#include "controls/VQPopUpButtonCell.h"
#include "controls/VQStyleKit.h"
#include "controls/VQTextFieldCell.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// A framed, stand-alone line edit (not the editor inside a spin box or combo box).
bool isTextField(const QStyleOption *option, const QWidget *widget)
{
    // A null widget fails the cast, so line-edit panels drawn without a widget keep Fusion's look.
    if (!qobject_cast<const QLineEdit *>(widget))
        return false;
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    return frame && frame->lineWidth > 0;
}

bool isPopUpButton(const QStyleOptionComplex *option)
{
    const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    // Editable combo boxes keep Fusion's look around their line edit.
    return box && !box->editable;
}

} // namespace

// QProxyStyle takes ownership of the Fusion style passed to it.
VQApplicationStyle::VQApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("VQApplicationStyle"));
}

QPalette VQApplicationStyle::standardPalette() const
{
    return VQStyleKit::applicationPalette();
}

void VQApplicationStyle::polish(QPalette &palette)
{
    // Overwrites whatever palette is passed in, so every polished widget gets the kit's colours.
    palette = VQStyleKit::applicationPalette();
}

void VQApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                       const QWidget *widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // Returning without calling the base skips Fusion's panel entirely.
        if (isTextField(option, widget)) {
            VQTextFieldCell::drawInterior(painter, QRectF(option->rect), option->state & State_HasFocus);
            return;
        }
        break;
    case PE_FrameLineEdit:
        if (isTextField(option, widget))
            return; // the panel is the whole look; no bevel around it
        break;
    case PE_FrameFocusRect: {
        // One ring for every control that has keyboard focus, bright enough on the dark
        // surfaces.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(VQStyleKit::focusRingColor(), 2));
        painter->setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2-pixel pen, centred on the path, stays inside option->rect.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), VQTextFieldCell::kCornerRadius,
                                 VQTextFieldCell::kCornerRadius);
        painter->restore();
        return;
    }
    case PE_PanelButtonTool: {
        // Flat tool buttons: nothing at rest, a lighter rounded plate when hovered,
        // pressed or checked.
        const bool on = option->state & (State_On | State_Sunken);
        // State_On marks checked and State_Sunken pressed. A disabled button still gets the plate
        // when on, but not on hover.
        const bool hover = (option->state & State_MouseOver) && (option->state & State_Enabled);
        if (!on && !hover)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(on ? VQStyleKit::presetVCBackgroundHighlightColor()
                             : VQStyleKit::highlightWithLevel(VQStyleKit::presetVCBackgroundColor(), 0.05));
        painter->drawRoundedRect(QRectF(option->rect), VQTextFieldCell::kCornerRadius,
                                 VQTextFieldCell::kCornerRadius);
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void VQApplicationStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (element == CE_ComboBoxLabel) {
        const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (box && !box->editable) {
            // Starts from the same edit-field rectangle that subControlRect reports, so the title
            // lines up with the geometry Qt uses.
            QRect title = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget);
            if (!box->currentIcon.isNull()) {
                const QSize iconSize = box->iconSize;
                // The icon is centred vertically: a 20-pixel field with a 16-pixel icon puts the
                // icon's top 2 pixels down. right() is the icon's last column, so +5 leaves a
                // 4-pixel gap before the title.
                const QRect iconRect(title.left(), title.top() + (title.height() - iconSize.height()) / 2,
                                     iconSize.width(), iconSize.height());
                box->currentIcon.paint(painter, iconRect, Qt::AlignCenter,
                                       (box->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled);
                title.setLeft(iconRect.right() + 5);
            }
            VQPopUpButtonCell::drawTitle(painter, box->currentText, QRectF(title), box->state & State_Enabled);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void VQApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ComboBox && isPopUpButton(option)) {
        // The whole body is drawn here, so Fusion draws no frame or arrow; the title comes through
        // CE_ComboBoxLabel above.
        VQPopUpButtonCell::drawBorderAndBackground(painter, QRectF(option->rect), option->state & State_HasFocus);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect VQApplicationStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                         SubControl subControl, const QWidget *widget) const
{
    if (control == CC_ComboBox && isPopUpButton(option)) {
        const QRectF frame(option->rect);
        switch (subControl) {
        case SC_ComboBoxEditField:
            return VQPopUpButtonCell::titleRect(frame).toAlignedRect();
        case SC_ComboBoxArrow:
            // The arrow area is a full-height strip kTitleRightInset wide at the frame's right
            // side.
            return QRectF(frame.right() + 1 - VQPopUpButtonCell::kTitleRightInset, frame.top(),
                          VQPopUpButtonCell::kTitleRightInset, frame.height())
                .toAlignedRect();
        case SC_ComboBoxFrame:
            return option->rect;
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QRect VQApplicationStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    // The text field has no bevel: its text inset is the line edit's own margin plus the
    // margins VQTextFieldCell sets.
    if (element == SE_LineEditContents && isTextField(option, widget))
        return option->rect;
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize VQApplicationStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                           const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ComboBox) {
        const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (box && !box->editable) {
            // Room for the title insets and the arrow; at least the body's height.
            const int width = size.width() + int(VQPopUpButtonCell::kTitleLeftInset + VQPopUpButtonCell::kTitleRightInset);
            // The height never falls below kCanvasHeight, even with a small font.
            result = QSize(std::max(width, result.width()),
                           std::max(int(VQPopUpButtonCell::kCanvasHeight), result.height()));
        }
    }
    return result;
}

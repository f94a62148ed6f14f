/*
 * Shows a panel as a sheet over a host widget. The sheet is a full-size child of the host: it dims
 * the area below the title-bar band and holds a clip widget, into which the panel is reparented
 * and, with animations on, slides down from above. beginSheet creates the sheet, shows it and
 * focuses the panel's first control. An event filter re-runs place when the host resizes or the
 * panel asks for a new layout. While the sheet is up it swallows presses below the band, keys the
 * panel left unhandled, and Tab/Shift+Tab beyond the panel. end hides the sheet, gives the focus
 * back, emits ended and defers the deletion.
 */
#include "VQSheet.h"

#include "controls/VQStyleKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {
// Read once at static initialisation: animations are on unless the variable is set to a non-empty
// value; setAnimationsEnabled overrides it later.
bool g_animations = qEnvironmentVariableIsEmpty("QUILLON_NO_ANIMATIONS");
constexpr int kSlideMs = 180;
}

void VQSheet::setAnimationsEnabled(bool enabled) { g_animations = enabled; }

VQSheet *VQSheet::beginSheet(QWidget *panel, QWidget *host)
{
    auto *sheet = new VQSheet(panel, host);
    sheet->show();
    sheet->raise();
    // The panel's next widget in the focus chain may lie outside it; only a descendant gets the
    // focus, otherwise the panel itself takes it.
    if (QWidget *first = panel->nextInFocusChain(); first && panel->isAncestorOf(first))
        first->setFocus(Qt::OtherFocusReason);
    else
        panel->setFocus(Qt::OtherFocusReason);
    return sheet;
}

void VQSheet::setEscapeButton(QAbstractButton *button) { m_escapeButton = button; }

void VQSheet::makeDefaultButton(QPushButton *button)
{
    button->setDefault(true);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, VQStyleKit::highlightControlColor());
    palette.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
}

VQSheet *VQSheet::sheetOver(QWidget *host)
{
    if (!host)
        return nullptr;
    // An ending sheet stays a child until deleteLater runs, so it is skipped and a newer sheet is
    // found instead.
    const auto sheets = host->findChildren<VQSheet *>(QString(), Qt::FindDirectChildrenOnly);
    for (VQSheet *sheet : sheets)
        if (!sheet->isEnding())
            return sheet;
    return nullptr;
}

VQSheet::VQSheet(QWidget *panel, QWidget *host) : QWidget(host), m_panel(panel)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The backdrop never holds the focus: the panel's controls do.
    setFocusPolicy(Qt::NoFocus);
    // Taken before the panel is reparented and focused, so end can give the focus back; the
    // QPointer clears itself if that widget is destroyed in the meantime.
    m_previousFocus = host->window()->focusWidget();
    m_clip = new QWidget(this);
    // The panel becomes a grandchild of the sheet through m_clip, so deleting the sheet deletes
    // the panel.
    panel->setParent(m_clip);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, VQStyleKit::presetVCBackgroundColor());
    palette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    panel->setPalette(palette);
    // The host is watched for resizes and the panel for LayoutRequest, so the sheet follows both.
    host->installEventFilter(this);
    panel->installEventFilter(this);
    place();

    if (g_animations) {
        // Built after place(), so the end value is the placed position. Starting at minus the
        // panel's height puts the panel just above the clip's top edge, hidden by it.
        auto *slide = new QPropertyAnimation(panel, "pos", this);
        slide->setDuration(kSlideMs);
        slide->setStartValue(QPoint(panel->x(), -panel->height()));
        slide->setEndValue(panel->pos());
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void VQSheet::place()
{
    QWidget *host = parentWidget();
    setGeometry(host->rect());
    // The clip starts kSheetOffset pixels down; its height is clamped to zero for a host shorter
    // than the offset.
    m_clip->setGeometry(0, kSheetOffset, width(), qMax(0, height() - kSheetOffset));
    if (!m_panel)
        return;
    const QSize size = m_panel->sizeHint().expandedTo(m_panel->minimumSizeHint());
    // Leaves 10 px on each side at most; with a host 500 px wide and a hint of 600, the panel is
    // 480 wide at x = 10. Its height is capped at the clip's height.
    const int w = qMin(size.width(), width() - 20);
    m_panel->resize(w, qMin(size.height(), m_clip->height()));
    m_panel->move((width() - w) / 2, 0);
}

bool VQSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

void VQSheet::end()
{
    // Calls after the first do nothing, so ended is emitted only once and deleteLater is requested
    // only once.
    if (m_ending)
        return;
    m_ending = true;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    emit ended();
    deleteLater();
}

void VQSheet::paintEvent(QPaintEvent *)
{
    // The window below the title bar dims a little while the sheet is up.
    QPainter painter(this);
    QColor shade = VQStyleKit::windowBackgroundColorDark();
    shade.setAlphaF(0.45f);
    // Only the area below the band is shaded, at 45 % alpha; with WA_NoSystemBackground the band
    // stays unpainted, so the title bar shows through.
    painter.fillRect(QRect(0, kSheetOffset, width(), height() - kSheetOffset), shade);
}

void VQSheet::mousePressEvent(QMouseEvent *event)
{
    // The title-bar band moves the window as usual; everything else is held off.
    if (event->position().y() < kSheetOffset)
        event->ignore();
    else
        event->accept();
}

namespace {

// The panel's controls that Tab reaches, in the order of the focus chain.
QList<QWidget *> tabStops(QWidget *panel)
{
    QList<QWidget *> stops;
    // Walks the focus chain once around, from the panel back to the panel; the contains check
    // keeps each widget from being listed twice.
    for (QWidget *w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (!panel->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(panel) && w->isEnabled() && !stops.contains(w))
            stops << w;
    }
    return stops;
}

bool pressIfUsable(QAbstractButton *button)
{
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    // animateClick shows the button pressed briefly and then emits clicked.
    button->animateClick();
    return true;
}

} // namespace

bool VQSheet::focusNextPrevChild(bool next)
{
    // Every Tab from inside the panel ends here (it asks its parents in turn): the cycle
    // wraps within the panel.
    if (!m_panel)
        return true;
    const QList<QWidget *> stops = tabStops(m_panel);
    if (stops.isEmpty()) {
        m_panel->setFocus(Qt::TabFocusReason);
        return true;
    }
    QWidget *current = QApplication::focusWidget();
    // Climbs from the focused widget up to a stop or to the panel, so focus on an inner child of a
    // stop counts as that stop.
    while (current && !stops.contains(current) && current != m_panel)
        current = current->parentWidget();
    const qsizetype at = current ? stops.indexOf(current) : -1;
    qsizetype to;
    // With no current stop, Tab goes to the first stop and Shift+Tab to the last. Otherwise the
    // step wraps: with 3 stops, Tab from 2 gives (2+1)%3 = 0 and Shift+Tab from 0 gives (0+2)%3 =
    // 2.
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void VQSheet::keyPressEvent(QKeyEvent *event)
{
    // Keys that no control of the panel took stop here, away from the window behind; the
    // two that end a sheet are answered first.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        pressIfUsable(m_escapeButton);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A button with the focus is the one meant; else the default one.
        if (auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
            focused && m_panel && m_panel->isAncestorOf(focused) && pressIfUsable(focused))
            break;
        if (m_panel)
            for (QPushButton *button : m_panel->findChildren<QPushButton *>())
                if (button->isDefault() && pressIfUsable(button))
                    break;
        break;
    default:
        break;
    }
    // Accepting in every case stops the key from propagating to the host.
    event->accept();
}

#include "VQWindow.h"

#include "controls/VQStyleKit.h"
#include "VQWindowButton.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The buttons sit centred in the title bar's height, kButtonInset from the window's edge.
constexpr int kTitlebarHeight = 43;
constexpr int kButtonInset = 8;
constexpr int kButtonGap = 4;
constexpr double kCornerRadius = 5;
}

VQWindow::VQWindow(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent)
{
    // Whatever was asked for, the window has no system title bar and no system buttons.
    Q_UNUSED(flags);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Highlight, VQStyleKit::presetVCBackgroundHighlightColor());
    palette.setColor(QPalette::HighlightedText, VQStyleKit::presetVCPrimaryTextColor());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kResizeMargin, 0, kResizeMargin, kResizeMargin);
    layout->setSpacing(0);

    m_close = new VQWindowButton(VQWindowButton::Kind::Close, this);
    m_miniaturize = new VQWindowButton(VQWindowButton::Kind::Miniaturize, this);
    m_zoom = new VQWindowButton(VQWindowButton::Kind::Zoom, this);
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_miniaturize, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(m_zoom, &QAbstractButton::clicked, this, &VQWindow::toggleZoom);
    for (VQWindowButton *button : windowButtons())
        button->installEventFilter(this);
    layoutButtons();
}

QList<VQWindowButton *> VQWindow::windowButtons() const { return {m_miniaturize, m_close, m_zoom}; }

void VQWindow::setContentView(QWidget *view)
{
    if (m_contentView) {
        layout()->removeWidget(m_contentView);
        m_contentView->deleteLater();
    }
    m_contentView = view;
    if (view) {
        // The content leaves the window's own background showing through where it does not
        // paint, so the rounded body stays whole.
        view->setAttribute(Qt::WA_TranslucentBackground, false);
        layout()->addWidget(view);
    }
    for (VQWindowButton *button : windowButtons())
        button->raise();
    layoutButtons();
}

VQWindowButton *VQWindow::button(VQWindowButtonLayout::Button which) const
{
    switch (which) {
    case VQWindowButtonLayout::Button::Minimise: return m_miniaturize;
    case VQWindowButtonLayout::Button::Maximise: return m_zoom;
    case VQWindowButtonLayout::Button::Close: return m_close;
    }
    return nullptr;
}

void VQWindow::setButtonLayout(const VQWindowButtonLayout &layout)
{
    m_buttonLayout = layout;
    layoutButtons();
}

QMargins VQWindow::buttonMargins() const
{
    const auto room = [this](const QList<VQWindowButtonLayout::Button> &side) {
        int width = 0;
        for (auto which : side)
            width += button(which)->width() + kButtonGap;
        return side.isEmpty() ? 0 : width - kButtonGap + kButtonInset;
    };
    return {room(m_buttonLayout.left), 0, room(m_buttonLayout.right), 0};
}

void VQWindow::layoutButtons()
{
    // setTabOrder cannot move the focus chain's first widget; given its parent again, a
    // widget goes to the chain's end.
    for (VQWindowButton *button : windowButtons()) {
        if (nextInFocusChain() == button && m_contentView) {
            button->setParent(nullptr);
            button->setParent(this);
        }
    }
    // Shown ones stay shown (hiding would take the keyboard focus off them).
    const auto shown = m_buttonLayout.left + m_buttonLayout.right;
    for (auto which : {VQWindowButtonLayout::Button::Minimise, VQWindowButtonLayout::Button::Maximise,
                       VQWindowButtonLayout::Button::Close})
        button(which)->setVisible(shown.contains(which));
    const int top = (kTitlebarHeight - m_close->height() + 1) / 2;
    int x = kButtonInset;
    for (auto which : m_buttonLayout.left) {
        VQWindowButton *button = this->button(which);
        button->move(x, top);
        x += button->width() + kButtonGap;
    }
    x = width() - kButtonInset;
    for (auto it = m_buttonLayout.right.crbegin(); it != m_buttonLayout.right.crend(); ++it) {
        VQWindowButton *button = this->button(*it);
        x -= button->width();
        button->move(x, top);
        x -= kButtonGap;
    }
    // Tab goes through them in the order they are shown, after the window's own content,
    // so that the window never opens with the focus on one of them. The chain is a ring
    // through the window: its last widget is the window's previous.
    for (auto which : shown) {
        QWidget *last = previousInFocusChain();
        if (last != button(which))
            setTabOrder(last, button(which));
    }
    emit buttonMarginsChanged();
}

void VQWindow::refreshButtonHighlight()
{
    bool under = false;
    for (VQWindowButton *button : windowButtons())
        under = under || (button->isVisible() && button->rect().contains(button->mapFromGlobal(QCursor::pos())));
    setButtonsHighlighted(under);
}

void VQWindow::setButtonsHighlighted(bool highlighted)
{
    for (VQWindowButton *button : windowButtons())
        button->setHighlighted(highlighted);
}

void VQWindow::toggleZoom()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
    // The window changes size under the pointer: the buttons are lit again only if it is
    // still over one of them.
    setButtonsHighlighted(false);
    QTimer::singleShot(0, this, &VQWindow::refreshButtonHighlight);
}

bool VQWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter)
        setButtonsHighlighted(true);
    else if (event->type() == QEvent::Leave)
        setButtonsHighlighted(false);
    return QWidget::eventFilter(watched, event);
}

Qt::Edges VQWindow::edgesAt(const QPoint &point) const
{
    if (isMaximized() || isFullScreen())
        return {};
    Qt::Edges edges;
    if (point.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    if (point.x() >= width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (point.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    if (point.y() >= height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

void VQWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(body, VQStyleKit::windowBackgroundColorDark());
}

bool VQWindow::movesWindowAt(const QPoint &point) const
{
    if (m_moveArea && m_moveArea->isVisible() && m_moveArea->rect().contains(m_moveArea->mapFrom(this, point)))
        return true;
    // The window's own body (around the content); never the content's parts.
    QWidget *hit = childAt(point);
    return !hit || hit == m_contentView;
}

void VQWindow::mousePressEvent(QMouseEvent *event)
{
    m_movePending = false;
    if (event->button() != Qt::LeftButton || !windowHandle()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (edges) {
        windowHandle()->startSystemResize(edges);
    } else if (movesWindowAt(event->position().toPoint())) {
        // A click or a double-click is not a move: the move waits for the drag distance.
        m_movePending = true;
        m_pressGlobal = event->globalPosition();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void VQWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_movePending = false;
    QWidget::mouseReleaseEvent(event);
}

void VQWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_movePending && (event->buttons() & Qt::LeftButton)) {
        if ((event->globalPosition() - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
            m_movePending = false;
            if (windowHandle())
                windowHandle()->startSystemMove();
        }
        event->accept();
        return;
    }
    // Show where a press would resize.
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    setCursor(shape);
    QWidget::mouseMoveEvent(event);
}

void VQWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_movePending = false;
    if (event->button() != Qt::LeftButton || edgesAt(event->position().toPoint())
        || !movesWindowAt(event->position().toPoint()))
        return;
    switch (m_buttonLayout.doubleClick) {
    case VQWindowButtonLayout::DoubleClick::ToggleMaximise: toggleZoom(); break;
    case VQWindowButtonLayout::DoubleClick::Minimise: showMinimized(); break;
    case VQWindowButtonLayout::DoubleClick::Nothing: break;
    }
}

void VQWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
    emit resized();
}

void VQWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        emit devicePixelRatioChanged();
    if (event->type() == QEvent::WindowStateChange) {
        for (VQWindowButton *button : windowButtons())
            button->setMaximised(isMaximized());
        setButtonsHighlighted(false);
        QTimer::singleShot(0, this, &VQWindow::refreshButtonHighlight);
    }
}

#include "VQWindow.h"

#include "controls/VQStyleKit.h"
#include "VQWindowButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kButtonTop = 15;
constexpr int kButtonLeft = 13;
constexpr int kButtonGap = 7;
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

void VQWindow::layoutButtons()
{
    int x = kButtonLeft;
    for (VQWindowButton *button : {m_close, m_miniaturize, m_zoom}) {
        button->move(x, kButtonTop);
        x += button->width() + kButtonGap;
    }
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
    if (event->button() == Qt::LeftButton && !edgesAt(event->position().toPoint())
        && movesWindowAt(event->position().toPoint()))
        toggleZoom();
}

void VQWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

void VQWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        emit devicePixelRatioChanged();
}

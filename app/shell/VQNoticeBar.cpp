/*
 * Shows a message frame laid over the top of its host widget and follows the host's size. The bar
 * is built hidden and watches the host's resize events through an event filter. showNotice fills
 * the labels, cuts the shown list to kMaxShownLines, then raises and places the frame. dismiss
 * hides it, hands focus back to the host if the bar held it, and emits dismissed.
 */
#include "VQNoticeBar.h"

#include "controls/VQStyleKit.h"
#include "ui_VQNoticeBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace {
// Gap in pixels between the bar and the host's left, top and right edges.
constexpr int kMargin = 12;
}

// The host is parent, filter target and placement reference; it must not be null, since
// installEventFilter is called on it.
VQNoticeBar::VQNoticeBar(QWidget *host) : QFrame(host), m_ui(std::make_unique<Ui::VQNoticeBar>())
{
    m_ui->setupUi(this);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQStyleKit::presetVCBackgroundColor());
    palette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    // Light and Dark are the roles a style may shade a panel frame from; setting both to one
    // colour gives a flat highlight-coloured edge.
    palette.setColor(QPalette::Light, VQStyleKit::highlightControlColor());
    palette.setColor(QPalette::Dark, VQStyleKit::highlightControlColor());
    setPalette(palette);
    QFont bold = m_ui->titleLabel->font();
    bold.setBold(true);
    m_ui->titleLabel->setFont(bold);
    connect(m_ui->closeButton, &QToolButton::clicked, this, &VQNoticeBar::dismiss);
    host->installEventFilter(this);
    hide();
}

VQNoticeBar::~VQNoticeBar() = default;

QLabel *VQNoticeBar::titleLabel() const { return m_ui->titleLabel; }
QLabel *VQNoticeBar::listLabel() const { return m_ui->listLabel; }
QToolButton *VQNoticeBar::closeButton() const { return m_ui->closeButton; }

void VQNoticeBar::showNotice(const QString &title, const QStringList &lines)
{
    m_title = title;
    m_lines = lines;
    m_ui->titleLabel->setText(title);
    // With 12 lines, the first 8 are shown, followed by "and 4 more".
    QStringList shown = lines.mid(0, kMaxShownLines);
    if (lines.size() > kMaxShownLines)
        shown << tr("and %1 more").arg(lines.size() - kMaxShownLines);
    m_ui->listLabel->setText(shown.join(QLatin1Char('\n')));
    // With no lines only the title shows.
    m_ui->listLabel->setVisible(!lines.isEmpty());
    // The tooltip and accessible description carry every line, not the cut list.
    setToolTip(lines.join(QLatin1Char('\n')));
    setAccessibleName(title);
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    show();
    // Raised above its siblings on the host, then placed; place() relies on the bar being shown to
    // size it.
    raise();
    place();
}

void VQNoticeBar::dismiss()
{
    if (isHidden())
        return;
    // Checked before hide(), because hiding moves focus away. The host then takes focus so keys go
    // back to the canvas.
    const bool hadFocus = isAncestorOf(QWidget::focusWidget());
    hide();
    if (hadFocus && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    // Emitted only when the bar was actually shown, so repeated closes emit once.
    emit dismissed();
}

void VQNoticeBar::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    // Example: a host 800 px wide gives a bar 776 px wide; a host narrower than 24 px gives 0.
    const int width = qMax(0, host->width() - 2 * kMargin);
    // Uses heightForWidth when the layout reports one, else the size hint. Either is capped at the
    // host's height less 24 px.
    const int height = qMin(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(),
                            qMax(0, host->height() - 2 * kMargin));
    setGeometry(kMargin, kMargin, width, height);
}

bool VQNoticeBar::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden bars are not placed on resize; showNotice places the bar when it next appears.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

void VQNoticeBar::keyPressEvent(QKeyEvent *event)
{
    // Escape only arrives here while the bar or one of its children has focus.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QFrame::keyPressEvent(event);
}

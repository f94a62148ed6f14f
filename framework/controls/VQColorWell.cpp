/*
 * A colour button whose clicks open one QColorDialog shared by every well in the process. Globals
 * hold the dialog, the well it serves and that well's two connections. activate moves them to the
 * clicked well, so only that well follows the dialog's live colour changes, and a rejected dialog
 * restores the colour the well had when opened. release, called from the destructor, drops the
 * connections only when this well is the active one. paintEvent draws a rounded swatch with a
 * checkerboard under translucent colours and a focus outline.
 */
#include "controls/VQColorWell.h"

#include "controls/VQStyleKit.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

namespace {

// The dialog all wells share, and the well it serves now.
QPointer<QColorDialog> g_dialog;
// A QPointer, so a destroyed well clears to null.
QPointer<VQColorWell> g_activeWell;
QMetaObject::Connection g_colorConnection;
QMetaObject::Connection g_rejectConnection;

// Also clears the active well, so isActive answers false for every well until activate runs again.
void disconnectDialog()
{
    QObject::disconnect(g_colorConnection);
    QObject::disconnect(g_rejectConnection);
    g_activeWell = nullptr;
}

} // namespace

VQColorWell::VQColorWell(QWidget *parent) : QAbstractButton(parent), m_color(QColor::fromRgbF(1, 1, 1))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Colour"));
    setAccessibleDescription(m_color.name(QColor::HexArgb));
    connect(this, &QAbstractButton::clicked, this, &VQColorWell::activate);
}

VQColorWell::~VQColorWell()
{
    release();
}

void VQColorWell::release()
{
    if (g_activeWell == this)
        disconnectDialog();
}

void VQColorWell::setColor(const QColor &color)
{
    // Compared at 16 bits per channel; an equal colour emits nothing, so setting the same value
    // twice signals once.
    if (!color.isValid() || color.rgba64() == m_color.rgba64())
        return;
    m_color = color;
    setAccessibleDescription(m_color.name(QColor::HexArgb));
    update();
    emit colorChanged(m_color);
}

QColorDialog *VQColorWell::sharedDialog()
{
    return g_dialog.data();
}

bool VQColorWell::isActive() const
{
    // Both are needed: when the dialog dies with its window, g_dialog becomes null while
    // g_activeWell may still name this well.
    return g_dialog && g_activeWell == this;
}

void VQColorWell::activate()
{
    // The dialog belongs to the window of the well that opened it last and dies with it.
    QWidget *owner = window();
    if (!g_dialog) {
        g_dialog = new QColorDialog(owner);
        g_dialog->setOption(QColorDialog::ShowAlphaChannel, true);
        // The toolkit's own dialog reports every change as it happens; a desktop's
        // native one may not.
        g_dialog->setOption(QColorDialog::DontUseNativeDialog, true);
        g_dialog->setModal(false);
        g_dialog->setWindowModality(Qt::NonModal);
    } else if (g_dialog->parentWidget() != owner) {
        const Qt::WindowFlags flags = g_dialog->windowFlags();
        g_dialog->setParent(owner, flags);
    }
    // Drops the previous well's connections first, so two wells never follow the dialog at once.
    disconnectDialog();
    m_colorWhenOpened = m_color;
    // Set the colour before listening, so opening does not echo back.
    g_dialog->setCurrentColor(m_color);
    g_activeWell = this;
    g_colorConnection = connect(g_dialog.data(), &QColorDialog::currentColorChanged, this, &VQColorWell::setColor);
    // With this well as the context object, the connection also ends if the well is destroyed.
    g_rejectConnection = connect(g_dialog.data(), &QDialog::rejected, this, [this] {
        setColor(m_colorWhenOpened);
        disconnectDialog();
    });
    g_dialog->show();
    g_dialog->raise();
    g_dialog->activateWindow();
}

QSize VQColorWell::sizeHint() const
{
    return QSize(44, 22);
}

QSize VQColorWell::minimumSizeHint() const
{
    return QSize(12, 12);
}

void VQColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF bounds(rect());
    QPainterPath rounded;
    rounded.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.setClipPath(rounded);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QColor background = VQStyleKit::editorViewBackgroundColor();
    painter.fillRect(bounds, background);
    const QRectF inner = bounds.adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    // Only translucent colours get the checkerboard, which then shows through the colour filled
    // over it.
    if (m_color.alpha() < 255) {
        // Checkerboard squares of a lighter grey over the background, laid from the
        // inner rectangle's corner.
        painter.save();
        painter.setClipRect(inner, Qt::IntersectClip);
        const QColor light = VQStyleKit::windowBackgroundColor();
        // Squares are laid until one would start past the inner edge, and the clip trims the last
        // partial one. Example: 8-pixel squares over a 40-pixel width give columns 0 to 4, and the
        // squares where row plus column is odd are lighter.
        for (int row = 0; inner.top() + row * kCheckerSize < inner.bottom(); ++row) {
            for (int col = 0; inner.left() + col * kCheckerSize < inner.right(); ++col) {
                if ((row + col) % 2 == 1)
                    painter.fillRect(QRectF(inner.left() + col * kCheckerSize, inner.top() + row * kCheckerSize,
                                            kCheckerSize, kCheckerSize),
                                     light);
            }
        }
        painter.restore();
    }
    painter.fillRect(inner, m_color);

    if (hasFocus()) {
        painter.setPen(QPen(VQStyleKit::highlightControlColor(), 1.0));
        painter.setBrush(Qt::NoBrush);
        // Inset half a pixel so the 1-pixel line falls on whole pixels inside the rounded clip.
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    }
}

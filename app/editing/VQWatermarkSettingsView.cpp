/*
 * Builds one row of the watermark list: a title strip of fixed height, then a body that holds the
 * kind's form, added later through setBody(). setBody() looks up the shared controls by object
 * name and wires each one so that an edit writes straight into the watermark. Each edit then calls
 * changed(), which posts the configuration-changed notification. Edits are bracketed by editBegan
 * and editEnded, and a whole slider drag is one pair. setWatermark() loads every control under
 * signal blockers, so loading neither writes back nor counts as an edit. Expansion only mirrors
 * the watermark's isEditable(): the disclosure and a click on the title post a toggle notification
 * and leave the change to whoever receives it.
 */
#include "VQWatermarkSettingsView.h"

#include "controls/VQColorWell.h"
#include "controls/VQEditingNotifications.h"
#include "runtime/VQNotificationCenter.h"
#include "model/VQStrikethroughWatermark.h"
#include "controls/VQStyleKit.h"
#include "model/VQTextWatermark.h"
#include "controls/VQTextLabelCell.h"

#include <QAbstractSlider>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Expanded heights by kind: text, image, strikethrough, shape, arrow, pixellate. Text and
// image include the three rows of their tile settings.
constexpr int kExpandedHeights[] = {421, 372, 219, 253, 212, 103};

// The shared colour well edits the text's colour or the strikethrough's line colour.
QColor wellColorOf(const VQWatermarkPtr &watermark)
{
    // Text is checked first; every other kind gets an invalid QColor, which leaves the well with
    // no colour of its own.
    if (auto text = std::dynamic_pointer_cast<VQTextWatermark>(watermark))
        return text->fontColor();
    if (auto strike = std::dynamic_pointer_cast<VQStrikethroughWatermark>(watermark))
        return strike->color();
    return QColor();
}

// For kinds other than text and strikethrough, a colour picked in the well writes nothing.
void setWellColorOf(const VQWatermarkPtr &watermark, const QColor &color)
{
    if (auto text = std::dynamic_pointer_cast<VQTextWatermark>(watermark))
        text->setFontColor(color);
    else if (auto strike = std::dynamic_pointer_cast<VQStrikethroughWatermark>(watermark))
        strike->setColor(color);
}

} // namespace

VQWatermarkSettingsView::VQWatermarkSettingsView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    // A collapsed row is exactly this strip, which is why rowHeightForWatermark() returns
    // kCollapsedHeight for it.
    m_header->setFixedHeight(kCollapsedHeight);
    auto *strip = new QHBoxLayout(m_header);
    strip->setContentsMargins(8, 4, 8, 4);
    m_disclosure = new QToolButton(m_header);
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setAccessibleName(tr("Show settings"));
    m_disclosure->setToolTip(tr("Show or hide this watermark's settings"));
    m_title = new VQTextLabelCell(m_header);
    m_title->setAccessibleName(tr("Watermark"));
    m_visibility = new QToolButton(m_header);
    m_visibility->setCheckable(true);
    m_visibility->setAutoRaise(true);
    m_visibility->setIcon(VQStyleKit::imageOfVisibilityButton());
    m_visibility->setAccessibleName(tr("Hide watermark"));
    m_visibility->setToolTip(tr("Hide or show this watermark"));
    strip->addWidget(m_disclosure);
    strip->addWidget(m_title, 1);
    strip->addWidget(m_visibility);
    layout->addWidget(m_header);

    // Clicking a checkable button flips it. Resetting it to the watermark's editable state means
    // it only changes once the list acts and updateExpansion() runs; if nobody handles the toggle,
    // it stays as it was.
    connect(m_disclosure, &QToolButton::clicked, this, [this] {
        // The button shows the watermark's state, which the list changes: undo the toggle.
        m_disclosure->setChecked(m_watermark && m_watermark->isEditable());
        disclosureButtonPressed();
    });
    // The button is checked while the watermark is hidden (setWatermark() sets it to
    // !isVisible()), so clicked(true) means hide. The begin/end pair makes the click one undoable
    // edit.
    connect(m_visibility, &QToolButton::clicked, this, [this](bool hidden) {
        if (!m_watermark)
            return;
        emit editBegan();
        m_watermark->setVisible(!hidden);
        changed(false); // hiding is not saved by itself
        emit editEnded();
    });
}

VQWatermarkSettingsView::~VQWatermarkSettingsView() = default;

void VQWatermarkSettingsView::setBody(QWidget *body)
{
    m_body = body;
    layout()->addWidget(body);
    // findChild() searches the form recursively. A name the form lacks gives null, and that
    // control is simply not wired.
    m_alphaSlider = body->findChild<QAbstractSlider *>(QStringLiteral("alphaSlider"));
    m_rotationSlider = body->findChild<QAbstractSlider *>(QStringLiteral("rotationSlider"));
    m_shadowSlider = body->findChild<QAbstractSlider *>(QStringLiteral("shadowSlider"));
    m_colorWell = body->findChild<VQColorWell *>(QStringLiteral("colorWell"));
    if (m_alphaSlider)
        connectSlider(m_alphaSlider, 100.0, [this](double v) { m_watermark->setAlpha(v); });
    if (m_rotationSlider)
        connectSlider(m_rotationSlider, 1.0, [this](double v) {
            // The relative placement describes the turned footprint: it follows the turn, so
            // that a save puts the watermark where the canvas draws it.
            m_watermark->setRotation(v);
            m_watermark->calculateRelativePosition();
        });
    if (m_shadowSlider)
        connectSlider(m_shadowSlider, 100.0, [this](double v) { m_watermark->setShadow(v); });
    if (m_colorWell) {
        connect(m_colorWell, &VQColorWell::colorChanged, this, [this](const QColor &color) {
            if (!m_watermark)
                return;
            emit editBegan();
            setWellColorOf(m_watermark, color);
            changed();
            emit editEnded();
        });
    }
}

void VQWatermarkSettingsView::connectSlider(QAbstractSlider *slider, double scale, std::function<void(double)> write)
{
    // During a drag, pressed and released bracket the whole drag, so every valueChanged in between
    // falls inside one edit.
    connect(slider, &QAbstractSlider::sliderPressed, this, &VQWatermarkSettingsView::editBegan);
    connect(slider, &QAbstractSlider::sliderReleased, this, &VQWatermarkSettingsView::editEnded);
    connect(slider, &QAbstractSlider::valueChanged, this, [this, slider, scale, write](int value) {
        if (!m_watermark)
            return;
        // Keys and clicks on the track change it in single steps, each its own edit.
        const bool alone = !slider->isSliderDown();
        if (alone)
            emit editBegan();
        // The quotient is narrowed to float and widened back, so 33 with a scale of 100 writes
        // float 0.33's value (0.3300000131…), not the double 0.33.
        write(double(float(value / scale)));
        changed();
        if (alone)
            emit editEnded();
    });
}

void VQWatermarkSettingsView::loadSlider(QAbstractSlider *slider, double value, double scale)
{
    if (!slider)
        return;
    // Blocking valueChanged keeps loading from writing back into the watermark or posting edits.
    // lround rounds to nearest: an alpha of 0.756 sets the slider to 76.
    const QSignalBlocker blocker(slider);
    slider->setValue(int(std::lround(value * scale)));
}

void VQWatermarkSettingsView::setWatermark(const VQWatermarkPtr &watermark)
{
    // A null watermark is ignored and the old one stays. A watermark that isEqualToWatermark()
    // reports as equal to the current one leaves the controls untouched, so a reload does not
    // reset what the person is editing.
    if (!watermark || (m_watermark && m_watermark->isEqualToWatermark(watermark)))
        return;
    m_watermark = watermark;
    m_title->setText(watermark->title());
    m_title->setAccessibleName(watermark->title());
    loadSlider(m_rotationSlider, watermark->rotation(), 1.0);
    loadSlider(m_alphaSlider, watermark->alpha(), 100.0);
    loadSlider(m_shadowSlider, watermark->shadow(), 100.0);
    {
        // The block limits the blocker's life, so the visibility button's signals come back before
        // the kind loads its own controls.
        const QSignalBlocker blocker(m_visibility);
        m_visibility->setChecked(!watermark->isVisible());
    }
    if (m_colorWell) {
        const QSignalBlocker blocker(m_colorWell);
        m_colorWell->setColor(wellColorOf(watermark));
    }
    // The kind loads its controls first; the expansion state is applied last.
    loadWatermark();
    updateExpansion();
}

void VQWatermarkSettingsView::updateExpansion()
{
    const bool expanded = m_watermark && m_watermark->isEditable();
    m_disclosure->setChecked(expanded);
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_title->setHighlighted(expanded);
    // Hiding the body also collapses it out of the layout, leaving only the strip's height.
    if (m_body)
        m_body->setVisible(expanded); // collapsed controls leave the tab chain
}

int VQWatermarkSettingsView::rowHeightForWatermark(const VQWatermark *watermark)
{
    // Non-editable watermarks, a null pointer and any kind past pixellate all get the strip's
    // height.
    if (!watermark || !watermark->isEditable() || watermark->type() > VQWatermarkTypePixellate)
        return kCollapsedHeight;
    return kExpandedHeights[watermark->type()];
}

void VQWatermarkSettingsView::changed(bool save)
{
    if (save && m_watermark)
        m_watermark->setShouldSave(true);
    // The notification is posted even when save is false, so visibility changes still redraw.
    VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQWatermarkConfigurationChanged));
}

void VQWatermarkSettingsView::disclosureButtonPressed()
{
    // The row itself rides along as the payload, so the receiver can tell which row asked to
    // toggle. A configuration-changed notification follows.
    VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQWatermarkSettingsToggle),
                                                          std::any(this));
    VQNotificationCenter::defaultCenter().postNotification(QString::fromLatin1(kVQWatermarkConfigurationChanged));
}

void VQWatermarkSettingsView::mousePressEvent(QMouseEvent *event)
{
    // A click on the title acts as the disclosure.
    if (m_title->geometry().translated(m_header->pos()).contains(event->position().toPoint())) {
        disclosureButtonPressed();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VQWatermarkSettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Auto-fill is off, so this fill alone paints the background of the whole row, strip and body
    // alike.
    painter.fillRect(rect(), VQStyleKit::presetVCBackgroundColor());
}

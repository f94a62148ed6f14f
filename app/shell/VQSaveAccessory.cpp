/*
 * Wires the form's two token fields, the example label and two pop-ups around one shared filename
 * pattern. A token change in the pattern field, a new digit count from the increment view or a new
 * date style from the date view each writes into m_pattern and then calls updateExampleFilename,
 * which copies the field's tokens into the pattern and renames a sample name with it. A
 * right-click on a token asks menuForToken for a Configure menu; choosing it fills the matching
 * view from the pattern and shows its pop-up beside the point menuForToken kept.
 */
#include "VQSaveAccessory.h"

#include "VQDatePopoverView.h"
#include "pipeline/VQFilenamePattern.h"
#include "VQIncrementPopoverView.h"
#include "controls/VQStyleKit.h"
#include "VQTokenField.h"
#include "ui_VQSaveAccessory.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

VQSaveAccessory::VQSaveAccessory(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQSaveAccessory>()), m_pattern(std::make_shared<VQFilenamePattern>())
{
    // setupUi creates the form's widgets, so it must run before the lookups below read them from
    // m_ui.
    m_ui->setupUi(this);
    m_optionsField = m_ui->optionsTokenField;
    m_optionsField->setEditable(false);
    m_filenameField = m_ui->filenameTokenField;
    m_example = m_ui->exampleFilenameTextField;
    // The example and the hint in the kit's dimmer text colour.
    QPalette palette = m_example->palette();
    palette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColorDark());
    m_example->setPalette(palette);
    m_ui->hintLabel->setPalette(palette);

    // The two views get no parent here; makePopover places each inside a parentless Qt::Popup
    // window, which the destructor has to delete.
    m_incrementView = new VQIncrementPopoverView;
    m_dateView = new VQDatePopoverView;
    m_incrementPopover = makePopover(m_incrementView);
    m_datePopover = makePopover(m_dateView);
    connect(m_incrementView, &VQIncrementPopoverView::incrementDidChange, this, &VQSaveAccessory::incrementDidChange);
    // Return takes the digits and closes the pop-up, as Escape does.
    connect(m_incrementView->incrementTextField(), &QLineEdit::returnPressed, m_incrementPopover, &QWidget::hide);
    connect(m_dateView, &VQDatePopoverView::dateStyleDidChange, this, &VQSaveAccessory::dateStyleDidChange);

    // The pattern field starts with only the filename token, and the options row offers every
    // token the pattern knows.
    m_filenameField->setTokens({QString::fromLatin1(kVQPatternFilenameKey)});
    m_optionsField->setTokens(VQFilenamePattern::availablePatternOptions());
    connect(m_filenameField, &VQTokenField::tokensChanged, this, &VQSaveAccessory::updateExampleFilename);
    // One handler serves both fields; menuForToken returns null for any token without a menu, so
    // most right-clicks show nothing.
    for (VQTokenField *field : {m_optionsField, m_filenameField}) {
        connect(field, &VQTokenField::tokenMenuRequested, this, [this, field](const QString &token, const QPoint &at) {
            if (QMenu *menu = menuForToken(field, token, at)) {
                // A new menu is built on each right-click, so it deletes itself on close rather
                // than piling up under this widget.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(at);
            }
        });
    }
    updateExampleFilename();
}

// The popups have no parent, so nothing else deletes them; a QPointer already cleared makes the
// delete a no-op.
VQSaveAccessory::~VQSaveAccessory()
{
    delete m_incrementPopover;
    delete m_datePopover;
}

QWidget *VQSaveAccessory::makePopover(QWidget *content)
{
    // A parentless Qt::Popup closes itself on a click outside it, and the zero margins let the
    // content fill it.
    auto *popover = new QWidget(nullptr, Qt::Popup);
    QPalette palette = popover->palette();
    palette.setColor(QPalette::Window, VQStyleKit::presetVCBackgroundColor());
    palette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    popover->setPalette(palette);
    popover->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return popover;
}

void VQSaveAccessory::setExampleFileName(const QString &name)
{
    m_exampleFileName = name;
    updateExampleFilename();
}

bool VQSaveAccessory::hasMenuForToken(const VQTokenField *field, const QString &token) const
{
    if (field != m_optionsField)
        return false;
    return token == QLatin1String(kVQPatternIncrementKey) || token == QLatin1String(kVQPatternDateKey);
}

QMenu *VQSaveAccessory::menuForToken(const VQTokenField *field, const QString &token, const QPoint &globalPosition)
{
    if (!hasMenuForToken(field, token))
        return nullptr;
    auto *menu = new QMenu(this);
    QAction *configure = menu->addAction(tr("Configure"));
    if (token == QLatin1String(kVQPatternIncrementKey))
        connect(configure, &QAction::triggered, this, &VQSaveAccessory::configureIncrementToken);
    else
        connect(configure, &QAction::triggered, this, &VQSaveAccessory::configureDateToken);
    // The click point is kept for showPopover, which runs later when Configure is triggered, so
    // the popup opens beside the token.
    m_popoverPoint = globalPosition;
    return menu;
}

void VQSaveAccessory::showPopover(QWidget *popover)
{
    popover->adjustSize();
    // A null point centres the popup on this widget; otherwise it sits 4 px right of the point,
    // centred on it vertically: a 100 px tall popup for (500, 300) goes to (504, 250).
    QPoint at = m_popoverPoint.isNull() ? mapToGlobal(rect().center()) : m_popoverPoint + QPoint(4, -popover->height() / 2);
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Clamped to the screen's available area: with x from 0 to 1919 and a 300 px wide popup, x
        // stays between 0 and 1619.
        at.setX(qBound(area.left(), at.x(), area.right() - popover->width()));
        at.setY(qBound(area.top(), at.y(), area.bottom() - popover->height()));
    }
    popover->move(at);
    popover->show();
    // The keyboard goes with it: its first control takes the focus.
    popover->activateWindow();
    // The isAncestorOf check keeps focus from landing on a widget outside the popup.
    if (QWidget *first = popover->nextInFocusChain(); first && popover->isAncestorOf(first))
        first->setFocus(Qt::PopupFocusReason);
    if (auto *field = qobject_cast<QLineEdit *>(popover->focusWidget()))
        field->selectAll();
}

void VQSaveAccessory::configureIncrementToken()
{
    // Filled from the pattern each time, so the view shows the value in use, not an earlier edit
    // that was refused.
    m_incrementView->setNumberOfDigits(int(m_pattern->numberOfDigits()));
    showPopover(m_incrementPopover);
}

void VQSaveAccessory::configureDateToken()
{
    m_dateView->setDateStyle(m_pattern->dateStyle());
    showPopover(m_datePopover);
}

void VQSaveAccessory::incrementDidChange()
{
    // A count below one is ignored: the pattern keeps its last count and the example is not
    // redrawn.
    if (m_incrementView->numberOfDigits() >= 1) {
        m_pattern->setNumberOfDigits(unsigned(m_incrementView->numberOfDigits()));
        updateExampleFilename();
    }
}

void VQSaveAccessory::dateStyleDidChange()
{
    m_pattern->setDateStyle(m_dateView->dateStyle());
    updateExampleFilename();
}

void VQSaveAccessory::updateExampleFilename()
{
    // An empty name falls back to image-name.jpeg.
    const QString name = m_exampleFileName.isEmpty() ? QStringLiteral("image-name.jpeg") : m_exampleFileName;
    // The pattern takes the field's tokens on every update, so pattern() reflects the field as of
    // the last update.
    m_pattern->setTokens(m_filenameField->patternTokens());
    m_example->setText(tr("Example: %1").arg(m_pattern->renameWithCurrentPattern(name)));
}

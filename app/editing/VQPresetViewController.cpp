/*
 * Builds the preset sidebar from its form and ties it to one list model of presets and one
 * selection model, whose first selected row is the current preset. Each control handler reads that
 * preset, wraps its change in editBegan and editEnded, and saves through the weakly held preset
 * manager, also telling the main controller when resizing changes. A selection change hands the
 * new preset to the watermark table controller and refreshes name, tips, button highlights and
 * resize controls through configurePresetUI. Model notifications are queued back onto this
 * object's thread. The popover is made on first use and shares the same list and selection.
 */
#include "VQPresetViewController.h"

#include "model/VQArrowWatermark.h"
#include "model/VQImageWatermark.h"
#include "VQMainController.h"
#include "pipeline/VQModel.h"
#include "runtime/VQNotificationCenter.h"
#include "model/VQPixellateWatermark.h"
#include "VQPresetListModel.h"
#include "VQPresetManagementViewController.h"
#include "pipeline/VQPresetManager.h"
#include "controls/VQSegmentedCell.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"
#include "controls/VQStyleKit.h"
#include "controls/VQTextFieldCell.h"
#include "model/VQTextWatermark.h"
#include "VQUserDefaults.h"
#include "VQWatermarkTableView.h"
#include "VQWatermarkTableViewController.h"
#include "ui_VQPresetViewController.h"

#include <QDoubleValidator>
#include <QListView>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kAnimationMs = int(kVQAnimationDuration * 1000);

// The sidebar's background.
class SidebarView : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // A plain QWidget does not fill its own background, so this one paints the sidebar colour over
    // its whole rect.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), VQStyleKit::presetVCBackgroundColor()); }
};

} // namespace

VQPresetViewController::VQPresetViewController(QObject *parent)
    : QObject(parent), m_ui(std::make_unique<Ui::VQPresetViewController>()), m_presets(new VQPresetListModel(this)),
      m_selection(new QItemSelectionModel(m_presets, this))
{
    // Made without a parent: the controller owns it and deletes it in its destructor.
    m_content = new SidebarView;
    m_ui->setupUi(m_content);
    m_content->setAccessibleName(tr("Preset"));
    m_list = new VQWatermarkTableViewController(m_ui->watermarkTableView, this);
    // Edits made in the watermark list are forwarded as this sidebar's own edit signals.
    connect(m_list, &VQWatermarkTableViewController::editBegan, this, &VQPresetViewController::editBegan);
    connect(m_list, &VQWatermarkTableViewController::editEnded, this, &VQPresetViewController::editEnded);
    VQTextFieldCell::apply(m_ui->resizeValueTextField);
    // Accepts 0 to 1e6 with at most two decimals; the validator is parented to the field and goes
    // with it.
    m_ui->resizeValueTextField->setValidator(new QDoubleValidator(0, 1e6, 2, m_ui->resizeValueTextField));
    m_ui->presetPopoverButton->setIcon(VQStyleKit::imageOfPresetPopoverButton());

    // One entry per add button; the square and circle buttons share a type and differ only by
    // circle.
    struct Add {
        QToolButton *button;
        unsigned type;
        bool circle;
        const QIcon &icon;
    };
    const Add adds[] = {
        {m_ui->addImageWatermarkButton, VQWatermarkTypeImage, false, VQStyleKit::imageOfAddImageWatermarkButton()},
        {m_ui->addTextWatermarkButton, VQWatermarkTypeText, false, VQStyleKit::imageOfAddTextWatermarkButton()},
        {m_ui->addStrikeWatermarkButton, VQWatermarkTypeStrikethrough, false,
         VQStyleKit::imageOfAddStrikeWatermarkButton()},
        {m_ui->addSquareWatermarkButton, VQWatermarkTypeShape, false, VQStyleKit::imageOfAddSquareWatermarkButton()},
        {m_ui->addCircleWatermarkButton, VQWatermarkTypeShape, true, VQStyleKit::imageOfAddCircleWatermarkButton()},
        {m_ui->addArrowWatermarkButton, VQWatermarkTypeArrow, false, VQStyleKit::imageOfAddArrowWatermarkButton()},
        {m_ui->addPixellatedWatermarkButton, VQWatermarkTypePixellate, false,
         VQStyleKit::imageOfAddPixellatedWatermarkButton()},
    };
    for (const Add &add : adds) {
        // Keeps the form's tooltip before it is ever replaced, so updateAddButtonTips can restore
        // it; the property also marks these seven as the add buttons.
        add.button->setProperty("readyToolTip", add.button->toolTip());
        add.button->setIcon(add.icon);
        add.button->setIconSize(QSize(29, 17));
        // type and circle are captured by value, so each button keeps its own pair.
        connect(add.button, &QToolButton::clicked, this, [this, type = add.type, circle = add.circle] {
            addWatermark(type, circle);
        });
    }

    // Toggling resize also reconfigures the controls, because the constraint, method and value
    // fields are enabled only while it is on.
    connect(m_ui->shouldResizeCheckbox, &QCheckBox::clicked, this, [this](bool on) {
        if (const VQPresetPtr preset = currentPreset()) {
            emit editBegan();
            preset->setShouldResize(on);
            configurePresetUI();
            presetResizeSettingsDidChange();
            emit editEnded();
        }
    });
    connect(m_ui->resizeConstraintSegmentedControl, &VQSegmentedCell::selectedSegmentChanged, this, [this](int segment) {
        // A negative segment is ignored, so no edit is recorded for it.
        if (const VQPresetPtr preset = currentPreset(); preset && segment >= 0) {
            emit editBegan();
            preset->setResizeConstraint(unsigned(segment));
            presetResizeSettingsDidChange();
            emit editEnded();
        }
    });
    connect(m_ui->resizeValueTextField, &QLineEdit::editingFinished, this, [this] {
        const VQPresetPtr preset = currentPreset();
        // While resize is off the field is disabled and shows the word Resize, so that text is
        // never taken as a value.
        if (!preset || !m_ui->resizeValueTextField->isEnabled())
            return;
        // Typed in the locale's own form ("1.024,5" in German), as the validator accepts.
        bool ok = false;
        const double value = m_ui->resizeValueTextField->locale().toDouble(m_ui->resizeValueTextField->text(), &ok);
        if (!ok)
            return;
        // An unchanged value stops here, so leaving the field without typing records no empty undo
        // step and saves nothing.
        if (value == preset->resizeValue())
            return;
        emit editBegan();
        preset->setResizeValue(value);
        presetResizeSettingsDidChange();
        emit editEnded();
    });
    // activated fires only for the user's choice, not for setCurrentIndex in
    // configureResizeControls; the combo index is stored as the method.
    connect(m_ui->resizeMethodComboBox, &QComboBox::activated, this, [this](int index) {
        if (const VQPresetPtr preset = currentPreset()) {
            emit editBegan();
            preset->setResizeMethod(unsigned(index));
            presetResizeSettingsDidChange();
            emit editEnded();
        }
    });
    // Metadata stripping does not touch resizing, so it saves directly without telling the main
    // controller.
    connect(m_ui->stripMetadataCheckbox, &QCheckBox::clicked, this, [this](bool on) {
        if (const VQPresetPtr preset = currentPreset()) {
            emit editBegan();
            preset->setShouldStripMetadata(on);
            if (auto store = m_store.lock())
                store->savePresets();
            emit editEnded();
        }
    });
    connect(m_ui->presetPopoverButton, &QToolButton::clicked, this, &VQPresetViewController::showPresetPopover);

    // The current preset is the list's selection.
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        // The watermark list follows the new preset, then the sidebar refreshes from it.
        m_list->setPreset(currentPreset());
        configurePresetUI();
    });
    // A rename or reset of the list can change the shown name without any selection change, so the
    // label is refreshed on its own.
    connect(m_presets, &VQPresetListModel::presetRenamed, this, &VQPresetViewController::showPresetName);
    connect(m_presets, &QAbstractItemModel::modelReset, this, &VQPresetViewController::showPresetName);

    // The list grows on a pool thread; the tips follow on the main thread.
    VQNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(kVQModelChanged),
                                                      [this](const VQNotification &) {
                                                          // A zero-delay timer with this as context runs the
                                                          // update on this object's thread, and not at all
                                                          // once this object is destroyed.
                                                          QTimer::singleShot(0, this, [this] { updateAddButtonTips(); });
                                                      });
    VQNotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(kVQWatermarkInsertionEnded),
                                                      [this](const VQNotification &) {
                                                          QTimer::singleShot(0, this, [this] {
                                                              unhighlightAllWatermarkButtons();
                                                          });
                                                      });
}

VQPresetViewController::~VQPresetViewController()
{
    // m_content has no parent, so it is deleted here, taking the popover, its child, with it; if
    // the widget is already gone the QPointer is null and the delete does nothing.
    delete m_content;
}

QWidget *VQPresetViewController::contentView() { return m_content; }

void VQPresetViewController::setModel(const std::shared_ptr<VQModel> &model)
{
    // Refreshing here makes the add-button tips reflect whether the new model has images.
    m_model = model;
    configurePresetUI();
}

void VQPresetViewController::setDelegate(VQMainController *controller) { m_delegate = controller; }

void VQPresetViewController::setPresetManager(const std::shared_ptr<VQPresetManager> &presetManager)
{
    m_store = presetManager;
    m_presets->setPresetManager(presetManager);
    // The preset chosen last, else the first.
    int index = 0;
    // A stored name matching no preset, or a missing manager, leaves row 0; a negative row from
    // rowOfPreset also falls back to 0.
    const QString last = VQUserDefaults::value(QStringLiteral("lastUsedPreset")).toString();
    if (!last.isEmpty() && presetManager)
        if (const VQPresetPtr named = presetManager->presetWithName(last))
            index = std::max(0, m_presets->rowOfPreset(named));
    // An out-of-range row is ignored, so an empty list leaves nothing selected; reloadPresets then
    // refreshes the UI even when the selection did not change.
    selectPresetAtIndex(index);
    reloadPresets();
}

VQPresetPtr VQPresetViewController::currentPreset() const
{
    // Only the first selected row counts; with no selection the result is null and every handler
    // that needs a preset does nothing.
    const QModelIndexList rows = m_selection->selectedRows();
    return rows.isEmpty() ? nullptr : m_presets->presetAt(rows.first().row());
}

void VQPresetViewController::selectPresetAtIndex(int index)
{
    if (index < 0 || index >= m_presets->rowCount())
        return;
    const QModelIndex row = m_presets->index(index, 0);
    // Re-selecting a row that is already selected emits no selectionChanged, so the watermark list
    // is given the preset directly.
    if (m_selection->isSelected(row)) {
        m_list->setPreset(currentPreset());
        return;
    }
    m_selection->select(row, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index to the row without touching the selection just made.
    m_selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
}

void VQPresetViewController::reloadPresets() { configurePresetUI(); }

void VQPresetViewController::configurePresetUI()
{
    showPresetName();
    unhighlightAllWatermarkButtons();
    updateAddButtonTips();
    configureResizeControls();
}

void VQPresetViewController::updateAddButtonTips()
{
    const auto model = m_model.lock();
    const bool images = model && model->count() > 0;
    // findChildren searches every descendant, popover included; the readyToolTip property limits
    // the change to the add buttons. With no images, such as a model count of 0 or an expired
    // model, every add button gets the same hint.
    for (QToolButton *button : m_content->findChildren<QToolButton *>())
        if (button->property("readyToolTip").isValid())
            button->setToolTip(images ? button->property("readyToolTip").toString()
                                      : tr("Open a photo first: watermarks are placed on it"));
}

void VQPresetViewController::showPresetName()
{
    const VQPresetPtr preset = currentPreset();
    m_ui->presetNameLabel->setText(preset ? preset->name() : QString());
}

void VQPresetViewController::configureResizeControls()
{
    const VQPresetPtr preset = currentPreset();
    // Blocking the controls' signals keeps these updates from running the handlers above, which
    // would open edits and save.
    const QSignalBlocker a(m_ui->shouldResizeCheckbox), b(m_ui->resizeConstraintSegmentedControl),
        c(m_ui->resizeMethodComboBox), d(m_ui->resizeValueTextField), e(m_ui->stripMetadataCheckbox);
    const bool on = preset && preset->shouldResize();
    m_ui->shouldResizeCheckbox->setChecked(on);
    m_ui->stripMetadataCheckbox->setChecked(preset && preset->shouldStripMetadata());
    m_ui->resizeConstraintSegmentedControl->setEnabled(on);
    m_ui->resizeMethodComboBox->setEnabled(on);
    m_ui->resizeValueTextField->setEnabled(on);
    // With resize off the value field doubles as a frameless label and the method combo is hidden;
    // returning here also skips telling the controller and saving.
    if (!on) {
        m_ui->resizeValueTextField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_ui->resizeValueTextField->setText(tr("Resize"));
        m_ui->resizeValueTextField->setFrame(false); // a clear background
        m_ui->resizeMethodComboBox->hide();
        return;
    }
    // Stored values above 1 are clamped only for display: a constraint of 3 selects segment 1
    // while the preset keeps 3.
    m_ui->resizeConstraintSegmentedControl->setSelectedSegment(int(std::min(preset->resizeConstraint(), 1u)));
    m_ui->resizeMethodComboBox->setCurrentIndex(int(std::min(preset->resizeMethod(), 1u)));
    m_ui->resizeValueTextField->setFrame(true);
    m_ui->resizeValueTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 0 shows as 1024; the preset keeps 0 until a value is committed.
    const double value = preset->resizeValue() == 0 ? 1024 : preset->resizeValue();
    QLocale locale = m_ui->resizeValueTextField->locale();
    // Without group separators the text reads back through the locale and validator: 1024.25 shows
    // as 1024.25, or 1024,25 in German, never with a thousands mark.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_ui->resizeValueTextField->setText(locale.toString(value, 'g', 7));
    m_ui->resizeMethodComboBox->show();
    // Each reconfiguration with resize on tells the main controller and saves the presets.
    presetResizeSettingsDidChange();
}

void VQPresetViewController::presetResizeSettingsDidChange()
{
    if (m_delegate)
        m_delegate->presetResizeSettingsDidChange();
    if (auto store = m_store.lock())
        store->savePresets();
}

void VQPresetViewController::unhighlightAllWatermarkButtons()
{
    // Only the buttons that arm an insertion are listed; image and strikethrough watermarks are
    // added at once and never stay lit.
    for (QToolButton *button : {m_ui->addTextWatermarkButton, m_ui->addSquareWatermarkButton,
                                m_ui->addCircleWatermarkButton, m_ui->addArrowWatermarkButton,
                                m_ui->addPixellatedWatermarkButton}) {
        const QSignalBlocker blocker(button);
        button->setChecked(false); // the icon's Off state: the plain glyph
    }
}

void VQPresetViewController::addWatermark(unsigned type, bool circle)
{
    const auto model = m_model.lock();
    const VQPresetPtr preset = currentPreset();
    // Looked up first so the button can be unchecked even when nothing is added.
    QToolButton *pressed = qobject_cast<QToolButton *>(addButton(type, circle));
    // An expired model, a model with no images, or no current preset stops here, and any check the
    // click put on the button is cleared.
    if (!model || model->count() == 0 || !preset) {
        // Nothing to place it on yet.
        if (pressed) {
            const QSignalBlocker blocker(pressed);
            pressed->setChecked(false);
        }
        return;
    }
    VQWatermarkPtr watermark;
    switch (type) {
    case VQWatermarkTypeImage: watermark = VQImageWatermark::imageWatermark(); break;
    case VQWatermarkTypeStrikethrough: watermark = VQStrikethroughWatermark::strikethroughWatermark(); break;
    case VQWatermarkTypeText: watermark = VQTextWatermark::textWatermark(); break;
    case VQWatermarkTypeShape:
        watermark = circle ? VQWatermarkPtr(VQShapeWatermark::circleShapeWatermark())
                           : VQWatermarkPtr(VQShapeWatermark::squareShapeWatermark());
        break;
    case VQWatermarkTypeArrow: watermark = VQArrowWatermark::arrowWatermark(); break;
    case VQWatermarkTypePixellate: watermark = VQPixellateWatermark::pixellateWatermark(); break;
    // An unknown type returns before any edit or reload.
    default: return;
    }
    // Image and strikethrough watermarks go straight into the preset as one undoable step.
    if (type == VQWatermarkTypeImage || type == VQWatermarkTypeStrikethrough) {
        emit editBegan();
        preset->addWatermark(watermark);
        emit editEnded();
    } else {
        // Shapes, arrows and pixellation start at 25 by 25; text keeps its own size.
        if (type != VQWatermarkTypeText)
            watermark->setSize(QSizeF(25, 25));
        // These kinds are not added yet: the preset is armed to insert this watermark, so no edit
        // signals are sent here.
        preset->enableInsertionForWatermark(watermark);
        // Clearing every button first leaves only the pressed one lit, until
        // kVQWatermarkInsertionEnded clears it.
        unhighlightAllWatermarkButtons();
        if (pressed) {
            const QSignalBlocker blocker(pressed);
            pressed->setChecked(true); // the icon's On state: the highlighted glyph
        }
    }
    reloadWatermarks();
}

void VQPresetViewController::reloadWatermarks()
{
    m_list->updateRowHeights();
    // Row heights change now and the full reload runs one animation duration later; with m_list as
    // context the reload is dropped if the list is destroyed first.
    QTimer::singleShot(kAnimationMs, m_list, [list = m_list] { list->reload(); });
}

void VQPresetViewController::showConfigurationForWatermark(const VQWatermarkPtr &watermark, int row)
{
    m_list->showConfigurationForWatermark(watermark, row);
}

VQPresetManagementViewController *VQPresetViewController::presetManagementViewController()
{
    if (!m_popover) {
        // Shares this sidebar's list and selection models, so choosing a row there changes the
        // current preset here; as a child of m_content it is destroyed with it.
        m_popover = new VQPresetManagementViewController(m_presets, m_selection, m_content);
        // Qt::Popup makes it a separate window that closes on a click outside it.
        m_popover->setWindowFlags(Qt::Popup);
        // Its changes to the list of presets are forwarded as store edits, kept apart from
        // editBegan and editEnded.
        connect(m_popover, &VQPresetManagementViewController::editBegan, this, &VQPresetViewController::storeEditBegan);
        connect(m_popover, &VQPresetManagementViewController::editEnded, this, &VQPresetViewController::storeEditEnded);
    }
    return m_popover;
}

void VQPresetViewController::showPresetPopover()
{
    VQPresetManagementViewController *popover = presetManagementViewController();
    popover->adjustSize();
    const QPoint below = m_ui->presetPopoverButton->mapToGlobal(QPoint(m_ui->presetPopoverButton->width(),
                                                                         m_ui->presetPopoverButton->height()));
    // Aligns right edges: the popover's top-right corner goes to the button's bottom-right corner.
    popover->move(below - QPoint(popover->width(), 0));
    popover->show();
    // Focus on the list lets the arrow keys change the preset at once.
    popover->tableView()->setFocus();
}

QAbstractButton *VQPresetViewController::addButton(unsigned type, bool circle) const
{
    // Mirrors the switch in addWatermark; an unknown type yields null.
    switch (type) {
    case VQWatermarkTypeImage: return m_ui->addImageWatermarkButton;
    case VQWatermarkTypeStrikethrough: return m_ui->addStrikeWatermarkButton;
    case VQWatermarkTypeText: return m_ui->addTextWatermarkButton;
    case VQWatermarkTypeShape: return circle ? m_ui->addCircleWatermarkButton : m_ui->addSquareWatermarkButton;
    case VQWatermarkTypeArrow: return m_ui->addArrowWatermarkButton;
    case VQWatermarkTypePixellate: return m_ui->addPixellatedWatermarkButton;
    default: return nullptr;
    }
}

QAbstractButton *VQPresetViewController::shouldResizeCheckbox() const { return m_ui->shouldResizeCheckbox; }
QWidget *VQPresetViewController::resizeConstraintControl() const { return m_ui->resizeConstraintSegmentedControl; }
QLineEdit *VQPresetViewController::resizeValueTextField() const { return m_ui->resizeValueTextField; }
QComboBox *VQPresetViewController::resizeMethodComboBox() const { return m_ui->resizeMethodComboBox; }

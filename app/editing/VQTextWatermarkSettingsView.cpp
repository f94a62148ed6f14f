/*
 * Builds the settings panel for a text watermark and turns each control's user edits into changes
 * to the current watermark. The generated form is set up inside a separate body widget, and the
 * tile controls forward their own edit signals through this view. loadWatermark fills every
 * control from the watermark with its signals blocked, so loading never writes back. Each edit is
 * wrapped in editBegan, a change to the watermark, changed() and editEnded. Typing is the
 * exception: it calls changed(false) and leaves the save flag to editingFinished. Every font edit
 * ends in saveFont, which rebuilds the QFont from the family and style pop-ups and the watermark's
 * size.
 */
#include "VQTextWatermarkSettingsView.h"

#include "controls/VQPopUpButtonCell.h"
#include "controls/VQStyleKit.h"
#include "controls/VQTextFieldCell.h"
#include "graphics/VQTextLayout.h"
#include "model/VQTextTokens.h"
#include "model/VQTextWatermark.h"
#include "VQTileSettingsControls.h"
#include "ui_VQTextWatermarkSettingsView.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// Preset sizes listed after the dynamic entry; the box also takes typed sizes through its line
// edit.
const QStringList kFontSizes = {QStringLiteral("9"),  QStringLiteral("12"),  QStringLiteral("18"),
                                QStringLiteral("24"), QStringLiteral("36"),  QStringLiteral("48"),
                                QStringLiteral("64"), QStringLiteral("72"),  QStringLiteral("96"),
                                QStringLiteral("144"), QStringLiteral("200"), QStringLiteral("288")};

} // namespace

VQTextWatermarkSettingsView::VQTextWatermarkSettingsView(QWidget *parent)
    : VQWatermarkSettingsView(parent), m_ui(std::make_unique<Ui::VQTextWatermarkSettingsView>())
{
    auto *body = new QWidget(this);
    m_ui->setupUi(body);
    setBody(body);
    VQTextFieldCell::apply(m_ui->textDisplayTextField);
    m_ui->copyrightButton->setIcon(VQStyleKit::imageOfInsertCopyrightSymbol());
    // The dynamic entry is item 0, ahead of the numeric sizes.
    m_ui->fontSizeComboBox->addItem(QString::fromLatin1(kVQTextWatermarkFontSizeDynamic));
    m_ui->fontSizeComboBox->addItems(kFontSizes);
    // A typed size is applied to the watermark but never added to the list as a new item.
    m_ui->fontSizeComboBox->setInsertPolicy(QComboBox::NoInsert);

    // textEdited fires only for user edits, not for setText, so loading the field does not write
    // it back; insertCopyrightSymbol calls textDidChange itself for the same reason.
    connect(m_ui->textDisplayTextField, &QLineEdit::textEdited, this, &VQTextWatermarkSettingsView::textDidChange);
    // Keystrokes call changed(false), so the watermark is flagged for saving only here, when the
    // field loses focus or Return is pressed.
    connect(m_ui->textDisplayTextField, &QLineEdit::editingFinished, this, [this] {
        if (watermark())
            watermark()->setShouldSave(true);
    });
    connect(m_ui->copyrightButton, &QToolButton::clicked, this, &VQTextWatermarkSettingsView::insertCopyrightSymbol);
    // The values a text can take from each photo.
    m_tokenMenu = new QMenu(this);
    // Each pair is a token name and its menu label; the entry shows the label and, after a tab,
    // the placeholder VQTextTokens builds from the name.
    const QList<std::pair<QString, QString>> tokens{
        {QStringLiteral("filename"), tr("File Name")}, {QStringLiteral("date"), tr("Date Taken")},
        {QStringLiteral("year"), tr("Year Taken")},    {QStringLiteral("camera"), tr("Camera")},
        {QStringLiteral("lens"), tr("Lens")},          {QStringLiteral("artist"), tr("Author")},
        {QStringLiteral("copyright"), tr("Copyright Notice")}};
    for (const auto &[name, label] : tokens) {
        QAction *action = m_tokenMenu->addAction(QStringLiteral("%1\t%2").arg(label, VQTextTokens::placeholder(name)));
        // The name is copied into the lambda so each action keeps its own token after the loop
        // ends.
        connect(action, &QAction::triggered, this, [this, name = name] { insertToken(name); });
    }
    connect(m_ui->tokenButton, &QToolButton::clicked, this, &VQTextWatermarkSettingsView::showTokenMenu);
    connect(m_ui->tileControls, &VQTileSettingsControls::editBegan, this, &VQTextWatermarkSettingsView::editBegan);
    connect(m_ui->tileControls, &VQTileSettingsControls::editEnded, this, &VQTextWatermarkSettingsView::editEnded);
    connect(m_ui->tileControls, &VQTileSettingsControls::edited, this, [this] { changed(); });
    // activated fires only on a user choice, so the programmatic selections in loadWatermark do
    // not reach these handlers.
    connect(m_ui->textFontFamiliesButton, &QComboBox::activated, this,
            &VQTextWatermarkSettingsView::textFontFamilyDidChange);
    connect(m_ui->textFontFamilyMembersButton, &QComboBox::activated, this, &VQTextWatermarkSettingsView::saveFont);
    connect(m_ui->fontSizeComboBox, &QComboBox::activated, this, &VQTextWatermarkSettingsView::fontSizeDidChange);
    // Picking a listed size and confirming a typed one both go to fontSizeDidChange.
    connect(m_ui->fontSizeComboBox->lineEdit(), &QLineEdit::editingFinished, this,
            &VQTextWatermarkSettingsView::fontSizeDidChange);
}

VQTextWatermarkSettingsView::~VQTextWatermarkSettingsView() = default;

void VQTextWatermarkSettingsView::loadWatermark()
{
    // A watermark that is not a text leaves the controls as they are.
    auto text = std::dynamic_pointer_cast<VQTextWatermark>(watermark());
    if (!text)
        return;
    // The blockers last until the function returns, covering every setter below.
    const QSignalBlocker a(m_ui->textDisplayTextField), b(m_ui->textFontFamiliesButton),
        c(m_ui->textFontFamilyMembersButton), d(m_ui->fontSizeComboBox);
    m_ui->textDisplayTextField->setText(text->stringValue());
    if (text->isEditable()) {
        // Ready for typing once the row is in its window, the text selected so that typing
        // replaces it (the placeholder "Text..." above all).
        QTimer::singleShot(0, m_ui->textDisplayTextField, [field = m_ui->textDisplayTextField] {
            field->setFocus();
            field->selectAll();
        });
    }
    m_ui->textFontFamiliesButton->clear();
    m_ui->textFontFamiliesButton->addItems(QFontDatabase::families());
    // A family the font names but this machine lacks ("Helvetica") shows as the face drawn.
    int family = m_ui->textFontFamiliesButton->findText(text->font().family());
    if (family < 0)
        family = m_ui->textFontFamiliesButton->findText(QFontInfo(text->font()).family());
    m_ui->textFontFamiliesButton->setCurrentIndex(family);
    m_ui->textFontFamilyMembersButton->clear();
    // The style list depends on the family selected just above, so the family must be set first.
    m_ui->textFontFamilyMembersButton->addItems(fontFamilyMembersForSelectFamily());
    m_ui->textFontFamilyMembersButton->setCurrentIndex(
        m_ui->textFontFamilyMembersButton->findText(fontStyleForFont(text->font())));
    m_ui->tileControls->setWatermark(text);
    // setEditText shows the text without choosing an item; a size of 12.6 is shown rounded as
    // "13".
    m_ui->fontSizeComboBox->setEditText(text->shouldUseDynamicFontSize()
                                            ? QString::fromLatin1(kVQTextWatermarkFontSizeDynamic)
                                            : QString::asprintf("%.0f", text->fontSize()));
}

QStringList VQTextWatermarkSettingsView::fontFamilyMembersForSelectFamily() const
{
    // Uses the pop-up's current text, so the result follows whatever family is selected at the
    // time of the call.
    return QFontDatabase::styles(m_ui->textFontFamiliesButton->currentText());
}

QString VQTextWatermarkSettingsView::fontStyleForFont(const QFont &font) const
{
    // Tries the layout's own style name first, then the resolved face's style name; if the family
    // has neither, it falls back to the first style, or to an empty string when the family has no
    // styles.
    const QStringList styles = fontFamilyMembersForSelectFamily();
    for (const QString &style : {VQTextLayout::fontStyleName(font), QFontInfo(font).styleName()})
        if (styles.contains(style))
            return style;
    return styles.value(0);
}

void VQTextWatermarkSettingsView::textDidChange(const QString &string)
{
    auto text = std::dynamic_pointer_cast<VQTextWatermark>(watermark());
    if (!text)
        return;
    // The begin/end pair wraps each keystroke so that it counts as one edit.
    emit editBegan();
    text->setStringValue(string);
    changed(false); // saved when editing ends
    emit editEnded();
}

void VQTextWatermarkSettingsView::insertCopyrightSymbol()
{
    // The symbol is always appended at the end of the text, not at the cursor.
    const QString appended = m_ui->textDisplayTextField->text() + QStringLiteral("©");
    m_ui->textDisplayTextField->setText(appended);
    textDidChange(appended);
}

void VQTextWatermarkSettingsView::showTokenMenu()
{
    // Opens the menu just below the button's bottom-left corner, converted to screen coordinates.
    m_tokenMenu->popup(m_ui->tokenButton->mapToGlobal(QPoint(0, m_ui->tokenButton->height())));
}

void VQTextWatermarkSettingsView::insertToken(const QString &name)
{
    auto text = std::dynamic_pointer_cast<VQTextWatermark>(watermark());
    if (!text)
        return;
    emit editBegan();
    // The placeholder replaces any selection at the cursor, and the whole text is then copied into
    // the watermark.
    m_ui->textDisplayTextField->insert(VQTextTokens::placeholder(name));
    text->setUsesTokens(true);
    text->setStringValue(m_ui->textDisplayTextField->text());
    changed();
    emit editEnded();
    // Gives focus back to the field after the menu has taken it.
    m_ui->textDisplayTextField->setFocus();
}

void VQTextWatermarkSettingsView::textFontFamilyDidChange()
{
    {
        // The refill emits no signals; saveFont runs once, explicitly, after the new family's
        // first style is selected.
        const QSignalBlocker blocker(m_ui->textFontFamilyMembersButton);
        m_ui->textFontFamilyMembersButton->clear();
        m_ui->textFontFamilyMembersButton->addItems(fontFamilyMembersForSelectFamily());
        m_ui->textFontFamilyMembersButton->setCurrentIndex(0);
    }
    saveFont();
}

void VQTextWatermarkSettingsView::fontSizeDidChange()
{
    auto text = std::dynamic_pointer_cast<VQTextWatermark>(watermark());
    if (!text)
        return;
    emit editBegan();
    const QString entry = m_ui->fontSizeComboBox->currentText().trimmed();
    // "Dynamic" turns on both dynamic and relative size; any other entry turns both off and sets a
    // fixed size.
    if (entry == QLatin1String(kVQTextWatermarkFontSizeDynamic)) {
        text->setShouldUseDynamicFontSize(true);
        text->setShouldUseRelativeSize(true);
    } else {
        text->setShouldUseDynamicFontSize(false);
        text->setShouldUseRelativeSize(false);
        // In the locale's own form ("12,5"); not a number: 0, which the text treats as it must.
        bool ok = false;
        const double size = m_ui->fontSizeComboBox->locale().toDouble(entry, &ok);
        // For example, "12,5" in a comma-decimal locale gives 12.5, and "big" gives 0.
        text->setFontSize(ok ? size : 0);
    }
    // saveFont emits its own begin/end pair, which nests inside this one.
    saveFont();
    emit editEnded();
}

void VQTextWatermarkSettingsView::saveFont()
{
    auto text = std::dynamic_pointer_cast<VQTextWatermark>(watermark());
    // Only watermarks of the text type get a font; any other kind is left untouched.
    if (!text || text->type() != VQWatermarkTypeText)
        return;
    // The point size of 12 passed here is replaced on the next line.
    QFont font = QFontDatabase::font(m_ui->textFontFamiliesButton->currentText(),
                                     m_ui->textFontFamilyMembersButton->currentText(), 12);
    // A size of 0 (dynamic or an unparsable entry) uses the layout's default size instead.
    font.setPointSizeF(text->fontSize() > 0 ? text->fontSize() : VQTextLayout::kDefaultFontSize);
    emit editBegan();
    text->setFont(font);
    changed();
    emit editEnded();
}

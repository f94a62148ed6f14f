/*
 * Edits the minimum digit count of the running number in a line edit whose validator allows 0 to
 * 12. Typing updates the count and emits incrementDidChange. setNumberOfDigits writes the field
 * with its signals blocked, so a change made by code emits nothing.
 */
#include "VQIncrementPopoverView.h"

#include "ui_VQIncrementPopoverView.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QSignalBlocker>

VQIncrementPopoverView::VQIncrementPopoverView(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQIncrementPopoverView>())
{
    m_ui->setupUi(this);
    m_field = m_ui->incrementTextField;
    m_field->setValidator(new QIntValidator(0, 12, m_field));
    connect(m_field, &QLineEdit::textChanged, this, &VQIncrementPopoverView::incrementChanged);
    setNumberOfDigits(3);
}

VQIncrementPopoverView::~VQIncrementPopoverView() = default;

void VQIncrementPopoverView::setNumberOfDigits(int digits)
{
    m_numberOfDigits = digits;
    const QSignalBlocker quiet(m_field);
    m_field->setText(QString::number(digits));
}

void VQIncrementPopoverView::incrementChanged()
{
    bool ok = false;
    const int value = m_field->text().toInt(&ok);
    // Examples: "0", "1" or an empty field give 1, and "5" gives 5.
    m_numberOfDigits = ok && value >= 2 ? value : 1;
    emit incrementDidChange();
}

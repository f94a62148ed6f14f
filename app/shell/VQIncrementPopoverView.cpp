#include "VQIncrementPopoverView.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSignalBlocker>

VQIncrementPopoverView::VQIncrementPopoverView(QWidget *parent) : QWidget(parent)
{
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("incrementTextField"));
    m_field->setValidator(new QIntValidator(0, 12, m_field));
    m_field->setMaximumWidth(60);
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addRow(tr("Digits:"), m_field);
    connect(m_field, &QLineEdit::textChanged, this, &VQIncrementPopoverView::incrementChanged);
    setNumberOfDigits(3);
}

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
    m_numberOfDigits = ok && value >= 2 ? value : 1;
    emit incrementDidChange();
}

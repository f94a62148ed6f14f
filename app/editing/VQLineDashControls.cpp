/*
 * Keeps a text field and a spin box showing one line-dash value. A finished edit in the field
 * rounds the value into the stepper, and a stepper change rewrites the field. Each path emits
 * valueEdited once, because the stepper's own signal is blocked whenever the field or setValue
 * moves it. setValue updates both widgets without any report.
 */
#include "VQLineDashControls.h"

#include "controls/VQTextFieldCell.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

VQLineDashControls::VQLineDashControls(QLineEdit *field, QSpinBox *stepper, QObject *parent)
    : QObject(parent), m_field(field), m_stepper(stepper)
{
    VQTextFieldCell::apply(field);
    // The field accepts 0 to 1000 with one decimal place.
    field->setValidator(new QDoubleValidator(0, 1000, 1, field));
    // The stepper shows only its arrows: the field beside it shows the value.
    if (auto *own = stepper->findChild<QLineEdit *>())
        own->setVisible(false);
    stepper->setFixedWidth(18);
    connect(field, &QLineEdit::editingFinished, this, [this] {
        // The field is typed in the locale's own form ("2,5"), as its validator accepts.
        bool ok = false;
        double value = m_field->locale().toDouble(m_field->text(), &ok);
        // Text that does not parse counts as 0.
        if (!ok)
            value = 0;
        {
            // Blocked so the stepper's valueChanged does not emit a second valueEdited. The field
            // keeps the unrounded value: "2,5" reports 2.5, while the stepper shows 3.
            const QSignalBlocker blocker(m_stepper);
            m_stepper->setValue(int(std::lround(value)));
        }
        emit valueEdited(value);
    });
    connect(stepper, &QSpinBox::valueChanged, this, [this](int value) {
        // A stepper change reports the integer and writes it into the field in the locale's form.
        m_field->setText(shown(value));
        emit valueEdited(value);
    });
}

void VQLineDashControls::setValue(double value)
{
    const QSignalBlocker blocker(m_stepper);
    m_stepper->setValue(int(std::lround(value)));
    // setText does not emit editingFinished, so nothing is reported.
    m_field->setText(shown(value));
}

QString VQLineDashControls::shown(double value) const
{
    QLocale locale = m_field->locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Up to seven significant digits with no grouping, so 1234 shows as "1234" and 2.5 shows as
    // "2,5" in a comma locale.
    return locale.toString(value, 'g', 7);
}

#pragma once

// The line-dash field and its stepper: one value shown twice. Whichever a person changes,
// the other follows, and valueEdited() reports the value once.
//
// Threads: main thread only.

#include <QObject>

class QLineEdit;
class QSpinBox;

class VQLineDashControls : public QObject
{
    Q_OBJECT

public:
    VQLineDashControls(QLineEdit *field, QSpinBox *stepper, QObject *parent);

    // Shows a value without reporting it.
    void setValue(double value);

signals:
    void valueEdited(double value);

private:
    // The value in the field's locale, without group separators.
    QString shown(double value) const;
    QLineEdit *m_field;
    QSpinBox *m_stepper;
};

#pragma once

// The running number's settings: how many digits it has at least. A value below 2 (or
// one that is not a number) means 1 digit.
//
// Threads: main thread only.

#include <QWidget>

#include <memory>

class QLineEdit;

namespace Ui {
class VQIncrementPopoverView;
}

class VQIncrementPopoverView : public QWidget
{
    Q_OBJECT

public:
    explicit VQIncrementPopoverView(QWidget *parent = nullptr);
    ~VQIncrementPopoverView() override;

    int numberOfDigits() const { return m_numberOfDigits; }
    void setNumberOfDigits(int digits);
    QLineEdit *incrementTextField() const { return m_field; }

    // Reads the field: 2 or more is taken as it is, anything else is 1.
    void incrementChanged();

signals:
    void incrementDidChange();

private:
    std::unique_ptr<Ui::VQIncrementPopoverView> m_ui; // the form: VQIncrementPopoverView.ui
    QLineEdit *m_field = nullptr;
    int m_numberOfDigits = 3;
};

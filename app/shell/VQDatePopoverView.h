#pragma once

// The date token's settings: one of three styles (0 short, 1 medium, 2 long with the time).
//
// Threads: main thread only.

#include <QWidget>

#include <memory>

class QButtonGroup;

namespace Ui {
class VQDatePopoverView;
}

class VQDatePopoverView : public QWidget
{
    Q_OBJECT

public:
    explicit VQDatePopoverView(QWidget *parent = nullptr);
    ~VQDatePopoverView() override;

    unsigned dateStyle() const { return m_dateStyle; }
    // Values other than 0, 1 and 2 leave the choice as it is.
    void setDateStyle(unsigned style);
    QButtonGroup *dateStyleMatrix() const { return m_group; }

signals:
    void dateStyleDidChange();

private:
    std::unique_ptr<Ui::VQDatePopoverView> m_ui; // the form: VQDatePopoverView.ui
    QButtonGroup *m_group = nullptr;
    unsigned m_dateStyle = 0;
};

#include "VQDatePopoverView.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

VQDatePopoverView::VQDatePopoverView(QWidget *parent) : QWidget(parent)
{
    m_group = new QButtonGroup(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    const QStringList titles = {tr("Short date"), tr("Medium date"), tr("Long date and time")};
    for (int row = 0; row < titles.size(); ++row) {
        auto *button = new QRadioButton(titles[row], this);
        m_group->addButton(button, row);
        layout->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int row) {
        m_dateStyle = unsigned(row);
        emit dateStyleDidChange();
    });
    setDateStyle(0);
}

void VQDatePopoverView::setDateStyle(unsigned style)
{
    if (style > 2)
        return;
    m_dateStyle = style;
    if (QAbstractButton *button = m_group->button(int(style)))
        button->setChecked(true);
}

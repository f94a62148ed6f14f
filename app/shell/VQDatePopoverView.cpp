/*
 * Builds the date-style chooser from its form and keeps m_dateStyle in step with the button group.
 * A click stores the button's id and emits dateStyleDidChange. setDateStyle checks the matching
 * button without emitting, because checking a button in code raises no click.
 */
#include "VQDatePopoverView.h"

#include "ui_VQDatePopoverView.h"

#include <QButtonGroup>
#include <QRadioButton>

VQDatePopoverView::VQDatePopoverView(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VQDatePopoverView>())
{
    m_ui->setupUi(this);
    m_group = m_ui->dateStyleMatrix;
    // Rows are the date styles 0 to 2.
    m_group->setId(m_ui->shortDateButton, 0);
    m_group->setId(m_ui->mediumDateButton, 1);
    m_group->setId(m_ui->longDateButton, 2);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int row) {
        m_dateStyle = unsigned(row);
        emit dateStyleDidChange();
    });
    // Starts on the short style; no change is signalled during construction.
    setDateStyle(0);
}

VQDatePopoverView::~VQDatePopoverView() = default;

void VQDatePopoverView::setDateStyle(unsigned style)
{
    if (style > 2)
        return;
    m_dateStyle = style;
    if (QAbstractButton *button = m_group->button(int(style)))
        button->setChecked(true);
}

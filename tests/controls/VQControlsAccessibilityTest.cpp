/*
 * Checks through QAccessible that the segmented control shows up as one named group with two
 * radio-button children. The children carry the segment labels, mark only the selected segment as
 * checked and each cover their own screen area. A press action on a child selects that segment,
 * unless the control is disabled.
 */
#include "controls/VQSegmentedCell.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

// The Width/Height control reads as a pair of radio buttons: named by their labels, the
// selected one checked, and pressing one selects it.
TEST(ControlsAccessibility, SegmentedControlIsAPairOfRadioButtons)
{
    VQSegmentedCell cell;
    cell.resize(160, 22);
    // The control is shown before the query, because the checks below need each segment rectangle
    // to be non-empty and different from the other.
    cell.show();
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(&cell);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Resize constraint"));
    ASSERT_EQ(group->childCount(), 2);

    cell.setSelectedSegment(0);
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *segment = group->child(i);
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->role(), QAccessible::RadioButton);
        EXPECT_EQ(segment->text(QAccessible::Name), VQSegmentedCell::labelForSegment(i));
        EXPECT_EQ(segment->parent(), group);
        EXPECT_EQ(group->indexOfChild(segment), i);
        EXPECT_EQ(bool(segment->state().checked), i == 0);
        EXPECT_FALSE(segment->rect().isEmpty());
        // child(i) must give back the same pointer on every call; the parent and indexOfChild
        // checks above depend on that.
        EXPECT_EQ(group->child(i), segment) << "the same interface each time";
    }
    EXPECT_NE(group->child(0)->rect(), group->child(1)->rect());

    QAccessibleActionInterface *press = group->child(1)->actionInterface();
    ASSERT_TRUE(press);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(cell.selectedSegment(), 1);
    EXPECT_TRUE(group->child(1)->state().checked);
    EXPECT_FALSE(group->child(0)->state().checked);

    // After disabling, pressing segment 0 through its action interface must leave segment 1
    // selected.
    cell.setEnabled(false);
    group->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(cell.selectedSegment(), 1) << "a disabled control ignores a press";
}

} // namespace

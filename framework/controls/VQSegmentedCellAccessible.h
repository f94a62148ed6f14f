#pragma once

// The segmented control as screen readers know such a thing: a group of radio buttons, one
// per segment, named by its label, checked when selected, and pressed to select it.
//
// Threads: main thread only.

#include <QAccessibleWidget>
#include <QList>

class VQSegmentedCell;

class VQSegmentedCellAccessible : public QAccessibleWidget
{
public:
    explicit VQSegmentedCellAccessible(VQSegmentedCell *cell);
    ~VQSegmentedCellAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    // Installs the interface for every VQSegmentedCell (once per process).
    static void installFactory();
    // Tells screen readers that the selection moved from one segment to another.
    static void selectionChanged(VQSegmentedCell *cell, int previous, int current);

private:
    mutable QList<QAccessible::Id> m_segments;
};

/*
 * Exposes the segmented control to assistive technology. A factory, installed once, gives each
 * VQSegmentedCell a grouping interface whose children are per-segment radio-button interfaces. The
 * children are made on first request, registered with Qt's accessibility cache by id, and deleted
 * with the group. Each child holds the cell through a QPointer, so it reports itself invalid once
 * the widget is gone. selectionChanged() sends state-change events when the selection moves.
 */
#include "controls/VQSegmentedCellAccessible.h"

#include "controls/VQSegmentedCell.h"

#include <QPointer>

namespace {

class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    SegmentAccessible(VQSegmentedCell *cell, int segment) : m_cell(cell), m_segment(segment) {}

    bool isValid() const override { return !m_cell.isNull(); }
    // No object of its own: the cell's object belongs to the group.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_cell ? m_cell->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_cell.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? VQSegmentedCell::labelForSegment(m_segment) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_cell)
            return {};
        // The widget-local frame is rounded outward to whole pixels, then its corner is moved to
        // screen coordinates.
        const QRect local = m_cell->frameForSegment(m_segment).toAlignedRect();
        return QRect(m_cell->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_cell) {
            s.invalid = true;
            return s;
        }
        s.checkable = true;
        s.checked = m_cell->selectedSegment() == m_segment;
        s.disabled = !m_cell->isEnabled();
        s.invisible = !m_cell->isVisible();
        s.focusable = m_cell->focusPolicy() != Qt::NoFocus;
        // A segment is focused only while the widget has keyboard focus and the arrows point at
        // that segment.
        s.focused = m_cell->hasFocus() && m_cell->focusedSegment() == m_segment;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Pressing goes through setSelectedSegment, so the signal and state events follow just as
        // for a click. A disabled cell ignores the press.
        if (name == pressAction() && m_cell && m_cell->isEnabled())
            m_cell->setSelectedSegment(m_segment);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<VQSegmentedCell> m_cell;
    int m_segment;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Any other class gets null, which leaves Qt to try its other factories.
    if (className == QLatin1String("VQSegmentedCell") && object && object->isWidgetType())
        return new VQSegmentedCellAccessible(static_cast<VQSegmentedCell *>(object));
    return nullptr;
}

} // namespace

VQSegmentedCellAccessible::VQSegmentedCellAccessible(VQSegmentedCell *cell) : QAccessibleWidget(cell, QAccessible::Grouping) {}

VQSegmentedCellAccessible::~VQSegmentedCellAccessible()
{
    for (QAccessible::Id id : std::as_const(m_segments))
        QAccessible::deleteAccessibleInterface(id);
}

int VQSegmentedCellAccessible::childCount() const { return VQSegmentedCell::kSegmentCount; }

QAccessibleInterface *VQSegmentedCellAccessible::child(int index) const
{
    if (index < 0 || index >= VQSegmentedCell::kSegmentCount)
        return nullptr;
    // Every missing child up to index is created, so ids stay in segment order: a first request
    // for index 1 makes both 0 and 1. m_segments is mutable because child() is const.
    while (m_segments.size() <= index) {
        auto *segment = new SegmentAccessible(static_cast<VQSegmentedCell *>(widget()), int(m_segments.size()));
        m_segments << QAccessible::registerAccessibleInterface(segment);
    }
    return QAccessible::accessibleInterface(m_segments.at(index));
}

int VQSegmentedCellAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int i = 0; i < m_segments.size(); ++i)
        if (QAccessible::accessibleInterface(m_segments.at(i)) == child)
            return i;
    return -1;
}

void VQSegmentedCellAccessible::installFactory()
{
    // A function-local static runs its initialiser once, so repeated construction installs the
    // factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void VQSegmentedCellAccessible::selectionChanged(VQSegmentedCell *cell, int previous, int current)
{
    // All work is skipped when no assistive technology is listening.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(cell);
    if (!group)
        return;
    QAccessible::State changed;
    // The event names only the checked flag as changed.
    changed.checked = true;
    for (int segment : {previous, current}) {
        // child() returns null for -1, so clearing the selection or making a first one sends one
        // event instead of two.
        if (QAccessibleInterface *child = group->child(segment)) {
            QAccessibleStateChangeEvent event(child, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

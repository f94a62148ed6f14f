#pragma once

// A two-segment control ("Width" | "Height"), the resize constraint chooser of the
// sidebar, painted in the kit's look.
//
// Behaviour: a click on a segment selects it; with keyboard focus (Tab), Left and Right
// move the focused segment and Space or Return selects it. selectedSegment is -1 (none),
// 0 or 1; selectedSegmentChanged fires on every change, whoever makes it. A disabled
// control ignores input.
//
// Painting, per segment frame F (the control's width split in two, with a 2-pixel
// divider between the frames): the label starts in presetVCBackgroundColor; the selected
// segment's label is white, and when enabled its selection is painted in
// highlightControlColor over F inset 2.0 vertically, made 2.0 wider and (except for the
// first segment) moved 2.0 to the left, rounded 2.5, so that it covers the divider; a
// disabled control paints no selection and draws both labels in the disabled text
// colour. Labels are centred across F, 3.0 below its top.
//
// Coordinates: widget coordinates, y down. Threads: main thread only.

#include "base/VQExport.h"

#include <QWidget>

class QUILLCORE_EXPORT VQSegmentedCell : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int selectedSegment READ selectedSegment WRITE setSelectedSegment NOTIFY selectedSegmentChanged)

public:
    static constexpr int kSegmentCount = 2;
    static constexpr double kDivider = 2.0;

    explicit VQSegmentedCell(QWidget *parent = nullptr);

    int selectedSegment() const { return m_selected; }
    // Values outside -1 … kSegmentCount - 1 are ignored.
    void setSelectedSegment(int segment);

    // The segment under the keyboard focus (the selected one when focus arrives).
    int focusedSegment() const { return m_focused; }

    static QString labelForSegment(int segment);
    QRectF frameForSegment(int segment) const;
    // The rectangle that holds a selected segment's paint.
    QRectF selectionRectForSegment(int segment) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectedSegmentChanged(int segment);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int segmentAt(const QPointF &point) const;
    void updateAccessibleDescription();

    int m_selected = 0;
    int m_focused = 0;
};

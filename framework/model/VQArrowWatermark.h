#pragma once

// A straight arrow from a begin point to an end point, with a two-stroke head at the end.
//
// The ends live in the base's origin and size (the rectangle they span) plus two flags
// saying which corner each end is. The arrow is edited by its ends: it has two handles,
// one per end, and dragging one moves that end alone. Instead of the base's relative
// placement it keeps both ends as fractions of the image's width and height, so it
// stretches with the image when a preset is applied to another size. It draws no
// selection frame and no rotation.
//
// Points named begin/end are measured from the lower-left corner of bounds, like origin;
// the translated ones are in drawing space.

#include "graphics/VQBezierPath.h"
#include "base/VQExport.h"
#include "model/VQWatermark.h"

#include "archive/VQArchivedColor.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <memory>

inline constexpr char kVQArrowShapeBeginPointKey[] = "beginPoint";
inline constexpr char kVQArrowShapeEndPointKey[] = "endPoint";
inline constexpr char kVQArrowShapeRelativeBeginKey[] = "relative-beginning";
inline constexpr char kVQArrowShapeRelativeEndKey[] = "relative-ending";
inline constexpr char kVQArrowStrokeColorKey[] = "strokeColor";
inline constexpr char kVQArrowStrokeThickness[] = "strokeThickness";

class QUILLCORE_EXPORT VQArrowWatermark : public VQWatermark
{
public:
    // Everything zero or off, no colour: the starting point of copies and of decoding.
    VQArrowWatermark();
    ~VQArrowWatermark() override;

    // "Arrow", 200 × 200, black, 10 units thick, relative placement off, visible; with
    // origin (0, 0) it runs from (0, 200) to (200, 0).
    static std::shared_ptr<VQArrowWatermark> arrowWatermark();

    double strokeThickness() const { return m_strokeThickness; }
    void setStrokeThickness(double thickness) { m_strokeThickness = thickness; }
    // An invalid colour draws nothing.
    // In sRGB. Setting the colour it already has keeps its archived form.
    QColor strokeColor() const { return m_strokeColor.color(); }
    void setStrokeColor(const QColor &color) { m_strokeColor = m_strokeColor.edited(color); }
    VQArchivedColor archivedStrokeColor() const { return m_strokeColor; }
    bool pointsRight() const { return m_pointsRight; }
    void setPointsRight(bool on) { m_pointsRight = on; }
    // Whether the end lies above the begin (y up).
    bool pointsDown() const { return m_pointsDown; }
    void setPointsDown(bool on) { m_pointsDown = on; }
    // The ends as fractions of the bounds (width field: x ÷ width, height field: y ÷ height).
    QSizeF relativeBeginning() const { return m_relativeBeginning; }
    void setRelativeBeginning(const QSizeF &fractions) { m_relativeBeginning = fractions; }
    QSizeF relativeEnding() const { return m_relativeEnding; }
    void setRelativeEnding(const QSizeF &fractions) { m_relativeEnding = fractions; }

    QPointF beginPoint() const;
    QPointF endPoint() const;
    QPointF translatedBeginPoint() const;
    QPointF translatedEndPoint() const;
    void setBeginPoint(const QPointF &point) { setBeginPoint(point, true); }
    void setEndPoint(const QPointF &point) { setEndPoint(point, true); }
    void setBeginPoint(const QPointF &point, bool shouldUpdateRelativePosition);
    void setEndPoint(const QPointF &point, bool shouldUpdateRelativePosition);
    // Origin and size from two ends; the direction flags are written where given.
    void setFrameWithBeginPoint(const QPointF &begin, const QPointF &end, bool *right, bool *down);
    QPointF translatePointByBoundsOrigin(const QPointF &point) const;
    // p turned about c by angle radians (counter-clockwise in y-up space).
    static QPointF rotatePoint(const QPointF &p, const QPointF &c, double angle);

    // Shaft and head in drawing space: begin, end, one wing, end, the other wing, end.
    VQBezierPath bezierPathForDrawing() const;

    // Relative ends.
    void updateRelativePosition();
    void dynamicallyPositionArrow();
    bool hasRelativePosition() const;

    void initWithCoder(VQKeyedUnarchiver &coder) override;
    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;
    std::shared_ptr<VQWatermark> copy() const override;

    QRectF bounds() const override { return m_arrowBounds; }
    void setBounds(const QRectF &bounds) override;
    void setRecordedBounds(const QRectF &bounds) override { m_arrowBounds = bounds; }
    // Like the base's, without rounding the size.
    QRectF drawRect() const override;

    void offsetOriginBy(double dx, double dy) override;
    using VQWatermark::resizeByMovingHandle;
    // Handle 1 moves the begin, handle 4 the end; others do nothing.
    void resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point) override;
    // 1 on the begin's handle, else 4 on the end's, else 0.
    VQWatermarkHandle handleUnderPoint(const QPointF &point, double scale) const override;
    // In the spanned rectangle, on an end's handle, or on the stroked outline.
    bool containsPoint(const QPointF &point, double scale) const override;

    void renderInContext(VQGraphicsContext &context) override;
    void drawHandlesInContext(VQGraphicsContext &context) const override;

private:
    double m_strokeThickness = 0;
    VQArchivedColor m_strokeColor;
    bool m_pointsRight = false;
    bool m_pointsDown = false;
    QSizeF m_relativeBeginning;
    QSizeF m_relativeEnding;
    QRectF m_arrowBounds;
};

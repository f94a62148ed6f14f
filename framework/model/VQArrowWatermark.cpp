/*
 * Implements an arrow watermark as a straight line from a begin point to an end point. The line is
 * stored as the base class's origin and size, plus two direction flags that say which corner of
 * that frame each end sits in. The ends are relative to a bounds rectangle set by the caller, and
 * drawing, handles and hit tests shift them by the bounds' origin. Once relative ends are known,
 * new bounds move both ends to the same fractions of the bounds' width and height, and edits
 * refresh those fractions. The class registers itself with the unarchiver by name and round-trips
 * its stroke, ends and relative ends through keyed archives.
 */
#include "model/VQArrowWatermark.h"

#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"

#include <cmath>

namespace {

// Registers during this file's static initialisation; each decoded entry becomes a fresh arrow
// filled in by initWithCoder().
[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQArrowWatermark"), [](VQKeyedUnarchiver &coder) {
        auto watermark = std::make_shared<VQArrowWatermark>();
        watermark->initWithCoder(coder);
        return std::static_pointer_cast<VQCoding>(watermark);
    });
    return true;
}();

// The head's strokes reach this far back from the tip and this far sideways.
constexpr double kHeadReach = 40.0;
// The head's angle is measured from this constant, a little short of a right angle.
constexpr double kHeadAngleBase = 1.56666;

} // namespace

VQArrowWatermark::VQArrowWatermark() = default;
VQArrowWatermark::~VQArrowWatermark() = default;

std::shared_ptr<VQArrowWatermark> VQArrowWatermark::arrowWatermark()
{
    auto watermark = std::make_shared<VQArrowWatermark>();
    // The default arrow has a 200 by 200 frame, with its begin at (x, y + 200) and its end at (x +
    // 200, y) relative to its origin, a black stroke 10 units thick and absolute size and
    // position.
    watermark->initWatermarkWithOptions({{QLatin1String(kVQWatermarkTypeKey), unsigned(VQWatermarkTypeArrow)},
                                         {QLatin1String(kVQWatermarkTitleKey), QStringLiteral("Arrow")},
                                         {QLatin1String(kVQWatermarkSizeKey), QSizeF(200, 200)},
                                         {QLatin1String(kVQWatermarkProportionalKey), false}});
    watermark->m_strokeColor = QColor(Qt::black);
    watermark->m_strokeThickness = 10.0;
    watermark->setShouldResizeProportionally(false);
    watermark->setShouldUseRelativeSize(false);
    watermark->setShouldUseRelativePosition(false);
    watermark->setVisible(true);
    watermark->m_pointsDown = false;
    watermark->m_pointsRight = true;
    return watermark;
}

// MARK: Ends

QPointF VQArrowWatermark::beginPoint() const
{
    // The flags pick the corners. The begin takes the left edge when pointsRight and the low-y
    // edge when pointsDown, and endPoint() takes the opposite edges. Example: origin (10, 20),
    // size (30, 40), right and not down gives a begin of (10, 60) and an end of (40, 20).
    const QPointF o = origin();
    const QSizeF s = size();
    return QPointF(m_pointsRight ? o.x() : o.x() + s.width(), m_pointsDown ? o.y() : o.y() + s.height());
}

QPointF VQArrowWatermark::endPoint() const
{
    const QPointF o = origin();
    const QSizeF s = size();
    return QPointF(m_pointsRight ? o.x() + s.width() : o.x(), m_pointsDown ? o.y() + s.height() : o.y());
}

QPointF VQArrowWatermark::translatedBeginPoint() const
{
    return translatePointByBoundsOrigin(beginPoint());
}

QPointF VQArrowWatermark::translatedEndPoint() const
{
    return translatePointByBoundsOrigin(endPoint());
}

QPointF VQArrowWatermark::translatePointByBoundsOrigin(const QPointF &point) const
{
    // Only the bounds' origin is added; the size of the bounds plays no part in this mapping.
    return point + QPointF(m_arrowBounds.x(), m_arrowBounds.y());
}

void VQArrowWatermark::setBeginPoint(const QPointF &point, bool shouldUpdateRelativePosition)
{
    // The frame is rebuilt from the new begin and the current end, so both flags can flip when the
    // begin crosses over the end.
    setFrameWithBeginPoint(point, endPoint(), &m_pointsRight, &m_pointsDown);
    if (shouldUpdateRelativePosition)
        updateRelativePosition();
}

void VQArrowWatermark::setEndPoint(const QPointF &point, bool shouldUpdateRelativePosition)
{
    setFrameWithBeginPoint(beginPoint(), point, &m_pointsRight, &m_pointsDown);
    if (shouldUpdateRelativePosition)
        updateRelativePosition();
}

void VQArrowWatermark::setFrameWithBeginPoint(const QPointF &begin, const QPointF &end, bool *right, bool *down)
{
    // Turns two ends into a frame with non-negative size: the origin is at the smaller coordinates
    // and the size is the absolute difference. Example: begin (50, 10) and end (20, 30) give
    // origin (20, 10), size (30, 20), right false and down true. Equal coordinates give a zero
    // extent and a false flag.
    if (right)
        *right = end.x() > begin.x();
    if (down)
        *down = end.y() > begin.y();
    setOrigin(QPointF(std::min(begin.x(), end.x()), std::min(begin.y(), end.y())));
    setSize(QSizeF(std::fabs(end.x() - begin.x()), std::fabs(end.y() - begin.y())));
}

QPointF VQArrowWatermark::rotatePoint(const QPointF &p, const QPointF &c, double angle)
{
    // Applies the standard rotation about c; in y-up space a positive angle turns
    // counter-clockwise.
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const double dx = p.x() - c.x(), dy = p.y() - c.y();
    return QPointF(c.x() + dx * cosA - dy * sinA, c.y() + dy * cosA + dx * sinA);
}

VQBezierPath VQArrowWatermark::bezierPathForDrawing() const
{
    const QPointF b = translatedBeginPoint();
    const QPointF e = translatedEndPoint();
    // atan2f is given x before y, so the result is the shaft's angle measured from the y axis.
    // Subtracting it from the base gives the turn applied to both barbs. The calculation runs in
    // float precision.
    const double theta = kHeadAngleBase - double(::atan2f(float(e.x() - b.x()), float(e.y() - b.y())));
    VQBezierPath path;
    path.moveToPoint(b);
    path.lineToPoint(e);
    // Each barb starts kHeadReach back along x and kHeadReach up or down from the tip, is then
    // turned by theta about the tip, and the path returns to the tip after each barb.
    path.lineToPoint(rotatePoint(QPointF(e.x() - kHeadReach, e.y() + kHeadReach), e, theta));
    path.lineToPoint(e);
    path.lineToPoint(rotatePoint(QPointF(e.x() - kHeadReach, e.y() - kHeadReach), e, theta));
    path.lineToPoint(e);
    return path;
}

// MARK: Relative ends

void VQArrowWatermark::updateRelativePosition()
{
    // Records each end as a fraction of the bounds' size; with zero width or height nothing is
    // recorded. Example: bounds of 400 by 200 and a begin at (100, 50) give a relative begin of
    // (0.25, 0.25).
    const double w = m_arrowBounds.width(), h = m_arrowBounds.height();
    if (w == 0 || h == 0)
        return;
    const QPointF b = beginPoint(), e = endPoint();
    m_relativeBeginning = QSizeF(b.x() / w, b.y() / h);
    m_relativeEnding = QSizeF(e.x() / w, e.y() / h);
}

bool VQArrowWatermark::hasRelativePosition() const
{
    // All four fractions must be positive, so an end lying at zero on either axis counts as having
    // no relative position.
    return m_relativeBeginning.width() > 0 && m_relativeBeginning.height() > 0 && m_relativeEnding.width() > 0
           && m_relativeEnding.height() > 0;
}

void VQArrowWatermark::dynamicallyPositionArrow()
{
    const double w = m_arrowBounds.width(), h = m_arrowBounds.height();
    if (w == 0 || h == 0)
        return;
    // Passing false rebuilds the ends from the stored fractions without overwriting those
    // fractions; the begin is set before the end.
    setBeginPoint(QPointF(m_relativeBeginning.width() * w, m_relativeBeginning.height() * h), false);
    setEndPoint(QPointF(m_relativeEnding.width() * w, m_relativeEnding.height() * h), false);
}

void VQArrowWatermark::setBounds(const QRectF &newBounds)
{
    // Unchanged bounds are a no-op, so setting the same rectangle again before each paint never
    // repositions the arrow.
    if (VQRectEqualToRect(newBounds, m_arrowBounds))
        return;
    m_arrowBounds = newBounds;
    if (hasRelativePosition())
        dynamicallyPositionArrow();
}

QRectF VQArrowWatermark::drawRect() const
{
    const QPointF o = origin();
    const QSizeF s = size();
    // The frame is shifted by the bounds' origin, the same offset that the drawn ends get.
    return QRectF(o.x() + m_arrowBounds.x(), o.y() + m_arrowBounds.y(), s.width(), s.height());
}

// MARK: Archiving and copying

void VQArrowWatermark::initWithCoder(VQKeyedUnarchiver &coder)
{
    VQWatermark::initWithCoder(coder);
    // Zero bounds make updateRelativePosition() return early during the setter calls below.
    m_arrowBounds = QRectF();
    m_strokeThickness = coder.decodeFloat(kVQArrowStrokeThickness);
    m_strokeColor = coder.decodeObject(kVQArrowStrokeColorKey, {QStringLiteral("NSColor")}).value<VQArchivedColor>();
    m_relativeBeginning = coder.decodeSize(kVQArrowShapeRelativeBeginKey);
    m_relativeEnding = coder.decodeSize(kVQArrowShapeRelativeEndKey);
    // Without bounds the setters leave the decoded relative ends alone; setting the begin
    // and then the end restores both whatever the direction flags were.
    setBeginPoint(coder.decodePoint(kVQArrowShapeBeginPointKey));
    setEndPoint(coder.decodePoint(kVQArrowShapeEndPointKey));
}

void VQArrowWatermark::encodeWithCoder(VQKeyedArchiver &coder) const
{
    // The ends are written as computed from the frame and the flags, so a decoder recovers the
    // same direction.
    VQWatermark::encodeWithCoder(coder);
    coder.encodeFloat(kVQArrowStrokeThickness, float(m_strokeThickness));
    coder.encodeObject(kVQArrowStrokeColorKey, QVariant::fromValue(m_strokeColor));
    coder.encodePoint(kVQArrowShapeBeginPointKey, beginPoint());
    coder.encodePoint(kVQArrowShapeEndPointKey, endPoint());
    coder.encodeSize(kVQArrowShapeRelativeBeginKey, m_relativeBeginning);
    coder.encodeSize(kVQArrowShapeRelativeEndKey, m_relativeEnding);
}

QString VQArrowWatermark::archiveClassName() const
{
    return QStringLiteral("VQArrowWatermark");
}

QStringList VQArrowWatermark::archiveClassHierarchy() const
{
    return {QStringLiteral("VQArrowWatermark"), QStringLiteral("VQWatermark"), QStringLiteral("NSObject")};
}

std::shared_ptr<VQWatermark> VQArrowWatermark::copy() const
{
    auto watermark = std::make_shared<VQArrowWatermark>();
    copyBaseInto(*watermark);
    watermark->m_strokeColor = m_strokeColor;
    watermark->m_strokeThickness = m_strokeThickness;
    // The ends are set first and the relative fractions are then assigned from this arrow, so they
    // match this arrow's whatever the setters computed; bounds are not copied.
    watermark->setBeginPoint(beginPoint());
    watermark->setEndPoint(endPoint());
    watermark->m_relativeBeginning = m_relativeBeginning;
    watermark->m_relativeEnding = m_relativeEnding;
    return watermark;
}

// MARK: Editing

void VQArrowWatermark::offsetOriginBy(double dx, double dy)
{
    VQWatermark::offsetOriginBy(dx, dy);
    // Refreshing the fractions after a move keeps the arrow where it was dragged when the bounds
    // change later.
    updateRelativePosition();
}

void VQArrowWatermark::resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point)
{
    // Only two handles exist: top-left stands for the begin and bottom-right for the end, and any
    // other handle is ignored.
    if (handle == VQWatermarkHandleBottomRight)
        setEndPoint(point);
    else if (handle == VQWatermarkHandleTopLeft)
        setBeginPoint(point);
}

VQWatermarkHandle VQArrowWatermark::handleUnderPoint(const QPointF &point, double scale) const
{
    // The begin is tested first, so when both ends are within reach of the point, the begin handle
    // wins.
    if (isHandleAtPoint(translatedBeginPoint(), point, scale))
        return VQWatermarkHandleTopLeft;
    if (isHandleAtPoint(translatedEndPoint(), point, scale))
        return VQWatermarkHandleBottomRight;
    return VQWatermarkHandleNone;
}

bool VQArrowWatermark::containsPoint(const QPointF &point, double scale) const
{
    if (VQWatermark::containsPoint(point, scale))
        return true;
    // Outside the base test, the point must lie on the drawn path widened by the stroke thickness
    // with round caps; a non-finite or non-positive thickness matches nothing further.
    const std::unique_ptr<VQPath> outline = bezierPathForDrawing().copyQuartzPath();
    if (!outline || !std::isfinite(m_strokeThickness) || m_strokeThickness <= 0)
        return false;
    return outline->strokedPath(m_strokeThickness, Qt::RoundCap, Qt::RoundJoin, 1.0).containsPoint(point);
}

// MARK: Drawing

void VQArrowWatermark::renderInContext(VQGraphicsContext &context)
{
    // Nothing is drawn while the bounds have zero size, so an arrow stays invisible until a caller
    // gives it bounds.
    if (!isVisible() || VQSizeEqualToSize(m_arrowBounds.size(), QSizeF(0, 0)))
        return;
    CGContextSaveStateWithCompletion(context, [&] {
        applyShadow(context);
        // An invalid colour skips the stroke, but the handles below are still drawn when the arrow
        // is editable.
        if (!m_strokeColor.isValid())
            return;
        context.setStrokeColor(m_strokeColor.color());
        context.setFillColor(m_strokeColor.color());
        context.setLineWidth(m_strokeThickness);
        context.setAlpha(alpha());
        context.setLineCap(Qt::RoundCap);
        context.setLineJoin(Qt::RoundJoin);
        const std::unique_ptr<VQPath> outline = bezierPathForDrawing().copyQuartzPath();
        if (!outline)
            return;
        context.addPath(*outline);
        context.strokePath();
        context.addPath(*outline);
        context.fillPath(VQGraphicsContext::NonZero);
    });
    // Handles are drawn outside the saved state, so neither the shadow nor the alpha applies to
    // them.
    if (isEditable())
        drawHandlesInContext(context);
}

void VQArrowWatermark::drawHandlesInContext(VQGraphicsContext &context) const
{
    // Handle size follows the context's scale, and one handle is drawn at each translated end.
    const double scale = VQContextGetScale(context);
    drawHandleInContext(context, translatedBeginPoint(), scale);
    drawHandleInContext(context, translatedEndPoint(), scale);
}

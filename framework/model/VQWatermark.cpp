/*
 * Implements the shared behaviour of every watermark kind: building one from creation options or
 * an archive, copying it, and keeping its placement on the image it is drawn over. Absolute
 * placement is origin and size inside bounds. calculateRelativePosition turns that into the
 * nearest corner (the quadrant), two gaps and a size, all as fractions of bounds, and setBounds
 * with adjustOrigin turns those fractions back into an origin and size when the image changes.
 * drawRect, rotatedDrawRect, frame and the transforms are derived from origin, size, bounds and
 * rotation on every call, so they follow any change at once. The editing calls offsetOriginBy and
 * resizeByMovingHandle mark the watermark for saving and then recompute the relative placement,
 * while hit-testing and handle drawing work on frame().
 */
#include "model/VQWatermark.h"

#include "graphics/VQGradient.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "base/VQScreen.h"

#include <QColor>

#include <cmath>

namespace {

// Smallest width and height a handle drag can produce, in the same units as size; both the
// proportional and the free resize raise smaller results to it.
constexpr double kMinimumHandleSize = 25.0;

// Returns the option under key when it is present and convertible to a size, otherwise the
// fallback; optionPoint below follows the same rule for points.
QSizeF optionSize(const QVariantMap &options, const char *key, const QSizeF &fallback)
{
    const auto it = options.constFind(QLatin1String(key));
    return it != options.constEnd() && it->canConvert<QSizeF>() ? it->toSizeF() : fallback;
}

QPointF optionPoint(const QVariantMap &options, const char *key, const QPointF &fallback)
{
    const auto it = options.constFind(QLatin1String(key));
    return it != options.constEnd() && it->canConvert<QPointF>() ? it->toPointF() : fallback;
}

// Unlike the size and point helpers, this one and the two below convert whatever value is present,
// so a present key whose value QVariant cannot convert yields 0 or false rather than the fallback;
// the float helper also narrows the value through float.
double optionFloat(const QVariantMap &options, const char *key, double fallback)
{
    const auto it = options.constFind(QLatin1String(key));
    return it != options.constEnd() ? double(it->toFloat()) : fallback;
}

qint64 optionInteger(const QVariantMap &options, const char *key, qint64 fallback)
{
    const auto it = options.constFind(QLatin1String(key));
    return it != options.constEnd() ? it->toLongLong() : fallback;
}

bool optionBool(const QVariantMap &options, const char *key, bool fallback)
{
    const auto it = options.constFind(QLatin1String(key));
    return it != options.constEnd() ? it->toBool() : fallback;
}

// Runs during static initialisation of this file and registers a factory under the archive name,
// so an unarchiver meeting that name builds a default-constructed watermark and fills it with
// initWithCoder; the flag itself is never read.
[[maybe_unused]] const bool registered = [] {
    VQKeyedUnarchiver::registerClass(QStringLiteral("VQWatermark"), [](VQKeyedUnarchiver &coder) {
        auto watermark = std::make_shared<VQWatermark>();
        watermark->initWithCoder(coder);
        return std::static_pointer_cast<VQCoding>(watermark);
    });
    return true;
}();

} // namespace

// Leaves every member at its in-class initialiser: null uuid, zero size and alpha, all flags off;
// copy() and the unarchiving factory fill it in afterwards.
VQWatermark::VQWatermark() = default;

// Unlike the default constructor, this gives a fresh uuid, a 200 by 200 size, full opacity and
// relative size (1, 1), which setBounds treats as not yet computed.
VQWatermark::VQWatermark(unsigned type)
    : m_uuid(QUuid::createUuid()),
      m_type(type),
      m_title(QStringLiteral("Watermark")),
      m_size(200, 200),
      m_alpha(1.0),
      m_shouldResizeProportionally(true),
      m_shouldUseRelativePosition(true),
      m_shouldUseRelativeSize(true),
      m_relativeSize(1.0, 1.0),
      m_visible(true)
{
}

VQWatermark::~VQWatermark() = default;

// Each option falls back to the same default as the typed constructor when its key is absent; the
// relative quadrant defaults to 0, the bottom-left corner.
void VQWatermark::initWatermarkWithOptions(const QVariantMap &options)
{
    m_uuid = QUuid::createUuid();
    m_origin = QPointF(0, 0);
    m_type = unsigned(optionInteger(options, kVQWatermarkTypeKey, 0));
    // The title is taken as a string whenever the key exists, even if that string is empty; only
    // an absent key gives the default title.
    const auto title = options.constFind(QLatin1String(kVQWatermarkTitleKey));
    m_title = title != options.constEnd() ? title->toString() : QStringLiteral("Watermark");
    m_size = optionSize(options, kVQWatermarkSizeKey, QSizeF(200, 200));
    m_alpha = optionFloat(options, kVQWatermarkAlphaKey, 1.0);
    m_rotation = optionFloat(options, kVQWatermarkRotationKey, 0);
    m_relativeSize = optionSize(options, kVQWatermarkRelativeSizeKey, QSizeF(1.0, 1.0));
    m_relativePosition = optionPoint(options, kVQWatermarkRelativePositionKey, QPointF(0, 0));
    m_shouldResizeProportionally = optionBool(options, kVQWatermarkProportionalKey, true);
    m_shouldUseRelativePosition = optionBool(options, kVQWatermarkShouldUseRelativePositionKey, true);
    m_shouldUseRelativeSize = optionBool(options, kVQWatermarkShouldUseRelativeSizeKey, true);
    m_relativeQuadrant = unsigned(optionInteger(options, kVQWatermarkRelativeQuadrantKey, 0));
    m_shadow = optionFloat(options, kVQWatermarkShadowKey, 0);
    m_visible = false;
    m_hasMaxSize = false;
    m_maxSize = QSizeF(0, 0);
}

// MARK: Archiving and copying

void VQWatermark::initWithCoder(VQKeyedUnarchiver &coder)
{
    // Reads the same keys that encodeWithCoder writes; the three flags and hasMaxSize are stored
    // as number objects and read back through toBool.
    m_origin = coder.decodePoint(kVQWatermarkOriginKey);
    m_size = coder.decodeSize(kVQWatermarkSizeKey);
    m_type = unsigned(coder.decodeInteger(kVQWatermarkTypeKey));
    m_uuid = coder.decodeObject(kVQWatermarkIDKey, {QStringLiteral("NSUUID")}).value<QUuid>();
    // A watermark without identity would equal no other watermark and name no picture
    // file; it gets a fresh one.
    if (m_uuid.isNull())
        m_uuid = QUuid::createUuid();
    m_title = coder.decodeObject(kVQWatermarkTitleKey, {QStringLiteral("NSString")}).toString();
    m_alpha = coder.decodeFloat(kVQWatermarkAlphaKey);
    m_rotation = coder.decodeFloat(kVQWatermarkRotationKey);
    m_shadow = coder.decodeFloat(kVQWatermarkShadowKey);
    m_relativePosition = coder.decodePoint(kVQWatermarkRelativePositionKey);
    m_relativeSize = coder.decodeSize(kVQWatermarkRelativeSizeKey);
    const QStringList number{QStringLiteral("NSNumber")};
    m_shouldResizeProportionally = coder.decodeObject(kVQWatermarkProportionalKey, number).toBool();
    m_shouldUseRelativePosition = coder.decodeObject(kVQWatermarkShouldUseRelativePositionKey, number).toBool();
    m_shouldUseRelativeSize = coder.decodeObject(kVQWatermarkShouldUseRelativeSizeKey, number).toBool();
    m_relativeQuadrant = unsigned(coder.decodeInteger(kVQWatermarkRelativeQuadrantKey));
    m_hasMaxSize = coder.decodeObject(kVQWatermarkHasMaxSizeKey, number).toBool();
    m_maxSize = coder.decodeSize(kVQWatermarkMaxSizeKey);
    // State that encodeWithCoder does not write is reset here. The decoded watermark is visible,
    // not editable and not pending a save, and its bounds stay empty until the first setBounds,
    // whose equality check then sees any real rectangle as a change.
    m_visible = true;
    m_editable = false;
    m_shouldSave = false;
    m_bounds = QRectF();
}

void VQWatermark::encodeWithCoder(VQKeyedArchiver &coder) const
{
    // Writes every persisted property except bounds, visibility, editable and shouldSave. Floating
    // values are narrowed to float, so an alpha, rotation or shadow that float cannot hold exactly
    // comes back slightly different.
    coder.encodePoint(kVQWatermarkOriginKey, m_origin);
    coder.encodeSize(kVQWatermarkSizeKey, m_size);
    coder.encodeInteger(kVQWatermarkTypeKey, m_type);
    coder.encodeObject(kVQWatermarkIDKey, QVariant::fromValue(m_uuid));
    coder.encodeObject(kVQWatermarkTitleKey, m_title);
    coder.encodeFloat(kVQWatermarkAlphaKey, float(m_alpha));
    coder.encodeFloat(kVQWatermarkRotationKey, float(m_rotation));
    coder.encodeFloat(kVQWatermarkShadowKey, float(m_shadow));
    coder.encodePoint(kVQWatermarkRelativePositionKey, m_relativePosition);
    coder.encodeSize(kVQWatermarkRelativeSizeKey, m_relativeSize);
    coder.encodeObject(kVQWatermarkProportionalKey, m_shouldResizeProportionally);
    coder.encodeObject(kVQWatermarkShouldUseRelativePositionKey, m_shouldUseRelativePosition);
    coder.encodeObject(kVQWatermarkShouldUseRelativeSizeKey, m_shouldUseRelativeSize);
    coder.encodeInteger(kVQWatermarkRelativeQuadrantKey, m_relativeQuadrant);
    // hasMaxSize is read through its atomic accessor, as copyBaseInto does.
    coder.encodeObject(kVQWatermarkHasMaxSizeKey, hasMaxSize());
    coder.encodeSize(kVQWatermarkMaxSizeKey, m_maxSize);
}

QString VQWatermark::archiveClassName() const
{
    return QStringLiteral("VQWatermark");
}

QStringList VQWatermark::archiveClassHierarchy() const
{
    return {QStringLiteral("VQWatermark"), QStringLiteral("NSObject")};
}

// Static list of the base name and the six kind names; it does not depend on any instance.
QStringList VQWatermark::archiveClassNames()
{
    return {QStringLiteral("VQWatermark"),       QStringLiteral("VQTextWatermark"),
            QStringLiteral("VQImageWatermark"),  QStringLiteral("VQStrikethroughWatermark"),
            QStringLiteral("VQShapeWatermark"),  QStringLiteral("VQArrowWatermark"),
            QStringLiteral("VQPixellateWatermark")};
}

// Builds a plain base object and lets copyBaseInto supply the properties.
std::shared_ptr<VQWatermark> VQWatermark::copy() const
{
    auto watermark = std::make_shared<VQWatermark>();
    copyBaseInto(*watermark);
    return watermark;
}

// The base has nothing decoded to share, so a rendering copy is an ordinary copy.
std::shared_ptr<VQWatermark> VQWatermark::renderingCopy() const
{
    return copy();
}

// Copies the uuid, so the target compares equal to the source. Bounds, editable and shouldSave are
// not copied: the target keeps its own values, which for a freshly constructed object are empty
// bounds, not editable and not pending a save.
void VQWatermark::copyBaseInto(VQWatermark &target) const
{
    target.m_origin = m_origin;
    target.m_size = m_size;
    target.m_type = m_type;
    target.m_uuid = m_uuid;
    target.m_title = m_title;
    target.m_alpha = m_alpha;
    target.m_rotation = m_rotation;
    target.m_shadow = m_shadow;
    target.m_relativePosition = m_relativePosition;
    target.m_relativeSize = m_relativeSize;
    target.m_shouldResizeProportionally = m_shouldResizeProportionally;
    target.m_shouldUseRelativePosition = m_shouldUseRelativePosition;
    target.m_shouldUseRelativeSize = m_shouldUseRelativeSize;
    target.m_relativeQuadrant = m_relativeQuadrant;
    target.m_visible = m_visible;
    target.m_maxSize = m_maxSize;
    target.m_hasMaxSize = hasMaxSize();
}

// Identity rests on the uuid alone. Two watermarks with different positions or titles are equal
// when their uuids match, and a null other is never equal.
bool VQWatermark::isEqualToWatermark(const VQWatermark *other) const
{
    return other && other->m_uuid == m_uuid;
}

// Gives the uuid in its dashed form, with no braces and upper-case hex digits.
QString VQWatermark::uuidString() const
{
    return m_uuid.toString(QUuid::WithoutBraces).toUpper();
}

// MARK: Geometry

void VQWatermark::setSize(const QSizeF &size)
{
    // An unchanged size returns before any capping is applied.
    if (VQSizeEqualToSize(size, m_size))
        return;
    // With a maximum, each side is capped separately and then made non-negative; against a 300 by
    // 300 maximum, 500 by 200 becomes 300 by 200. Without a maximum the size is stored as given,
    // negative sides included.
    if (hasMaxSize()) {
        const double w = size.width() < m_maxSize.width() ? size.width() : m_maxSize.width();
        const double h = size.height() < m_maxSize.height() ? size.height() : m_maxSize.height();
        m_size = QSizeF(std::fabs(w), std::fabs(h));
    } else {
        m_size = size;
    }
}

// Adds the bounds position to origin, so the rectangle is in the drawer's space, and rounds width
// and height to whole units through float; a 200.4 by 99.6 size draws as 200 by 100.
QRectF VQWatermark::drawRect() const
{
    const QRectF b = bounds();
    return QRectF(m_origin.x() + b.x(), m_origin.y() + b.y(), std::roundf(float(m_size.width())),
                  std::roundf(float(m_size.height())));
}

// Passes the draw rectangle through a rotation by m_rotation about its own centre, as built by
// VQAffineTransformRotateOnPoint.
QRectF VQWatermark::rotatedDrawRect() const
{
    const QRectF rect = drawRect();
    const QPointF centre = VQRectCenter(rect);
    return VQRectApplyAffineTransform(rect, VQAffineTransformRotateOnPoint(m_rotation, centre.x(), centre.y()));
}

// Offset from the rotated rectangle's lower-left corner to the draw rectangle's; rotationTransform
// appends it so the rotated content lines up with frame().
QPointF VQWatermark::translateContext() const
{
    const QRectF rect = drawRect();
    const QRectF rotated = rotatedDrawRect();
    return QPointF(rect.x() - rotated.x(), rect.y() - rotated.y());
}

// Keeps the draw rectangle's corner but takes the rotated rectangle's width and height, so
// hit-testing, handles and the selection frame cover the turned extent; at rotation 0 it is the
// draw rectangle itself.
QRectF VQWatermark::frame() const
{
    const QRectF rect = drawRect();
    if (m_rotation == 0)
        return rect;
    const QRectF rotated = rotatedDrawRect();
    return QRectF(rect.x(), rect.y(), rotated.width(), rotated.height());
}

// Rotation about the draw rectangle's centre, followed by the translateContext shift; at rotation
// 0 or 180 the shift is left out.
QTransform VQWatermark::rotationTransform() const
{
    const QPointF centre = VQRectCenter(drawRect());
    const QTransform rotation = VQAffineTransformRotateOnPoint(m_rotation, centre.x(), centre.y());
    if (m_rotation == 0 || m_rotation == 180)
        return rotation;
    const QPointF shift = translateContext();
    return rotation * QTransform::fromTranslate(shift.x(), shift.y());
}

// MARK: Placement

void VQWatermark::offsetOriginBy(double dx, double dy)
{
    // Marking for save and recomputing the relative placement after the move stop the next
    // setBounds from putting the watermark back where it was before the drag.
    m_origin += QPointF(dx, dy);
    setShouldSave(true);
    calculateRelativePosition();
}

// Derives placement relative to bounds from the current frame. It measures the frame's gaps to the
// four sides, picks the corner with the shortest diagonal distance, and stores the two gaps to
// that corner as fractions of the bounds size. For bounds 1000 by 800 and a 50 by 50 frame at
// (900, 700), the right and top gaps are both 50, top-right wins, and the relative position is
// (0.05, 0.0625).
void VQWatermark::calculateRelativePosition()
{
    const QRectF b = bounds();
    // Without bounds there is nothing to divide by, so the stored relative placement is kept.
    if (VQRectEqualToRect(b, QRectF(0, 0, 0, 0)))
        return;
    const double bw = b.width(), bh = b.height();
    // Moves the frame into bounds-local space; y is up, so f.y() is the gap to the bottom edge.
    const QRectF f = frame().translated(-b.x(), -b.y());
    const double left = f.x(), bottom = f.y();
    const double right = bw - (f.x() + f.width());
    const double top = bh - (f.y() + f.height());

    const float dBL = std::hypotf(float(left), float(bottom));
    const float dTL = std::hypotf(float(left), float(top));
    const float dBR = std::hypotf(float(right), float(bottom));
    const float dTR = std::hypotf(float(right), float(top));

    unsigned quadrant;
    double horizontal, vertical;
    // A corner wins only when it is strictly nearer than all three others; any tie, such as a
    // frame centred exactly, falls through to bottom-left.
    if (dTL < dTR && dTL < dBL && dTL < dBR) {
        quadrant = VQRelativeQuadrantTopLeft;
        horizontal = left;
        vertical = top;
    } else if (dTR < dTL && dTR < dBL && dTR < dBR) {
        quadrant = VQRelativeQuadrantTopRight;
        horizontal = right;
        vertical = top;
    } else if (dBR < dBL && dBR < dTL && dBR < dTR) {
        quadrant = VQRelativeQuadrantBottomRight;
        horizontal = right;
        vertical = bottom;
    } else {
        quadrant = VQRelativeQuadrantBottomLeft;
        horizontal = left;
        vertical = bottom;
    }
    m_relativeQuadrant = quadrant;
    m_relativePosition = QPointF(horizontal / bw, vertical / bh);
    const QRectF rect = drawRect();
    // Relative size uses the rounded, unrotated draw size, while the relative position uses the
    // rotated frame.
    m_relativeSize = QSizeF(rect.width() / bw, rect.height() / bh);
}

// Inverts calculateRelativePosition for the current bounds and frame size: the gaps are scaled
// back by the bounds size and measured from the stored corner. With the numbers above and new
// bounds of 2000 by 1600, a 50 by 50 frame gets origin (2000 - 50 - 100, 1600 - 50 - 100) = (1850,
// 1450). An unknown quadrant value gives (0, 0).
QPointF VQWatermark::adjustOrigin() const
{
    const QRectF b = bounds();
    const double bw = b.width(), bh = b.height();
    const QRectF f = frame();
    const double fw = f.width(), fh = f.height();
    const double rx = m_relativePosition.x(), ry = m_relativePosition.y();
    switch (m_relativeQuadrant) {
    case VQRelativeQuadrantBottomLeft: return QPointF(rx * bw, ry * bh);
    case VQRelativeQuadrantBottomRight: return QPointF(bw - fw - rx * bw, ry * bh);
    case VQRelativeQuadrantTopLeft: return QPointF(rx * bw, bh - fh - ry * bh);
    case VQRelativeQuadrantTopRight: return QPointF(bw - fw - rx * bw, bh - fh - ry * bh);
    default: return QPointF(0, 0);
    }
}

// Equal bounds return at once, so repeated calls with the same image do no work and leave the
// origin alone.
void VQWatermark::setBounds(const QRectF &newBounds)
{
    if (VQRectEqualToRect(newBounds, m_bounds))
        return;
    // Stored before anything else, because calculateRelativePosition and adjustOrigin read
    // bounds().
    m_bounds = newBounds;
    if (m_shouldUseRelativeSize) {
        // A relative size of (0, 0) or exactly (1, 1) is treated as never computed, so it is
        // derived from the current size instead of being applied; a watermark whose relative size
        // really is (1, 1) is therefore not rescaled here.
        const bool uncomputed = VQSizeEqualToSize(m_relativeSize, QSizeF(0, 0))
                                || VQSizeEqualToSize(m_relativeSize, QSizeF(1.0, 1.0));
        if (uncomputed) {
            calculateRelativePosition();
        } else {
            // Otherwise the width follows the bounds width and the height follows from the current
            // aspect ratio: size 200 by 100 with relative width 0.2 on bounds 1500 wide becomes
            // 300 by 150. The relative height is not used.
            const double aspect = m_size.width() / m_size.height();
            const double w = std::fabs(m_relativeSize.width() * newBounds.width());
            const double h = std::fabs(w / aspect);
            if (!VQSizeEqualToSize(QSizeF(w, h), m_size))
                setSize(QSizeF(w, h));
        }
    }
    // Moves the origin only for a finite, non-zero relative position; a relative position of
    // exactly (0, 0) leaves the origin where it is.
    if (m_shouldUseRelativePosition && std::isfinite(m_relativePosition.x())
        && std::isfinite(m_relativePosition.y()) && !VQPointEqualToPoint(m_relativePosition, QPointF(0, 0))) {
        m_origin = adjustOrigin();
    }
}

// Uses the stored proportional setting; the three-argument form takes the choice explicitly.
void VQWatermark::resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point)
{
    resizeByMovingHandle(handle, point, m_shouldResizeProportionally);
}

// Coordinates are y-up, so top is origin y plus height. Proportional mode uses only the pointer's
// x: the width follows the dragged side, the height follows from the current aspect ratio, and
// bottom handles move y so the top edge stays put. Example: origin (10, 10), size 200 by 100,
// bottom-right handle dragged to x 310 gives width 300, height 150 and y 110 - 150 = -40.
void VQWatermark::resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point, bool proportionally)
{
    const double ox = m_origin.x(), oy = m_origin.y();
    const double w = m_size.width(), h = m_size.height();
    const double ratio = w / h;
    const double top = oy + h, right = ox + w;
    const double px = point.x(), py = point.y();
    double x = ox, y = oy, newW = w, newH = h;

    if (proportionally) {
        switch (handle) {
        case VQWatermarkHandleTopRight:
        case VQWatermarkHandleBottomRight:
            newW = px - ox;
            break;
        case VQWatermarkHandleTopLeft:
        case VQWatermarkHandleBottomLeft:
            newW = right - px;
            // Left handles keep the right edge as the anchor; x follows the pointer only when the
            // width actually changes.
            if (hasMaxSize() && !(newW < m_maxSize.width()))
                newW = m_maxSize.width();
            if (newW != w)
                x = px;
            break;
        default:
            break;
        }
        // The minimum applies to the width before the height is derived, so a wide mark can still
        // end up lower than 25; at ratio 4, the height is 25 / 4 = 6.25.
        newW = std::max(newW, kMinimumHandleSize);
        newH = newW / ratio;
        if (hasMaxSize() && !(newH < m_maxSize.height()))
            newH = m_maxSize.height();
        if (handle == VQWatermarkHandleBottomLeft || handle == VQWatermarkHandleBottomRight)
            y = top - newH;
    } else {
        // Free mode uses both pointer coordinates: each handle moves its own two sides against the
        // opposite corner, and each side is raised to the minimum separately.
        switch (handle) {
        case VQWatermarkHandleTopLeft:
            x = px, newW = right - px, newH = py - oy;
            break;
        case VQWatermarkHandleTopRight:
            newW = px - ox, newH = py - oy;
            break;
        case VQWatermarkHandleBottomLeft:
            x = px, newW = right - px, y = py, newH = top - py;
            break;
        case VQWatermarkHandleBottomRight:
            newW = px - ox, y = py, newH = top - py;
            break;
        default:
            break;
        }
        newW = std::max(newW, kMinimumHandleSize);
        newH = std::max(newH, kMinimumHandleSize);
    }
    // setSize applies any maximum size before the origin is set; marking for save and recomputing
    // the relative placement let the new size survive the next setBounds.
    setSize(QSizeF(newW, newH));
    setOrigin(QPointF(x, y));
    setShouldSave(true);
    calculateRelativePosition();
}

// MARK: Hit-testing

VQWatermarkHandle VQWatermark::handleUnderPoint(const QPointF &point, double scale) const
{
    // Tests the frame's corners in the order bottom-left, bottom-right, top-left, top-right and
    // returns the first hit, so when the handle squares of a small frame overlap, the earlier
    // corner wins.
    const QRectF f = frame();
    const std::pair<QPointF, VQWatermarkHandle> corners[] = {
        {QPointF(minX(f), minY(f)), VQWatermarkHandleBottomLeft},
        {QPointF(maxX(f), minY(f)), VQWatermarkHandleBottomRight},
        {QPointF(minX(f), maxY(f)), VQWatermarkHandleTopLeft},
        {QPointF(maxX(f), maxY(f)), VQWatermarkHandleTopRight},
    };
    for (const auto &[centre, handle] : corners)
        if (isHandleAtPoint(centre, point, scale))
            return handle;
    return VQWatermarkHandleNone;
}

bool VQWatermark::isHandleAtPoint(const QPointF &handleCentre, const QPointF &point, double scale) const
{
    // The square comes from unscaledHandleBoundsAtPoint with the editor scale, the same square
    // that drawHandleInContext draws, so the area that is hit matches the one that is shown.
    return VQPointInRect(point, unscaledHandleBoundsAtPoint(handleCentre, scale));
}

bool VQWatermark::containsPoint(const QPointF &point, double scale) const
{
    // A point on a handle counts even when it lies outside the frame.
    return VQPointInRect(point, frame()) || handleUnderPoint(point, scale) != VQWatermarkHandleNone;
}

// MARK: Drawing

void VQWatermark::renderInContext(VQGraphicsContext &context)
{
    // The base draws no content of its own, only the selection frame while editable.
    if (m_editable)
        drawEditableIndicationFrameInContext(context);
}

void VQWatermark::drawEditableIndicationFrameInContext(VQGraphicsContext &context) const
{
    // Line width and dash are divided by the context scale so they keep their on-screen size at
    // any zoom, and the dash is also multiplied by the screen's backing scale factor; the wrapper
    // restores the state after stroking.
    CGContextSaveStateWithCompletion(context, [&] {
        const double scale = VQContextGetScale(context);
        const double bsf = VQScreen::backingScaleFactor();
        const double dash = 3.0 / scale * bsf;
        context.setStrokeColor(QColor::fromRgbF(0, 0.737f, 0.952f, 1.0f));
        context.setLineWidth(2.0 / scale);
        context.setLineDash(0, {dash, dash, dash, dash});
        context.strokeRect(frame());
    });
}

void VQWatermark::drawHandlesInContext(VQGraphicsContext &context) const
{
    // Handles sit on the four corners of frame(), the rotated extent, in the same order that
    // handleUnderPoint tests them.
    const double scale = VQContextGetScale(context);
    const QRectF f = frame();
    for (const QPointF &centre : {QPointF(minX(f), minY(f)), QPointF(maxX(f), minY(f)),
                                  QPointF(minX(f), maxY(f)), QPointF(maxX(f), maxY(f))})
        drawHandleInContext(context, centre, scale);
}

void VQWatermark::drawHandleInContext(VQGraphicsContext &context, const QPointF &centre, double scale) const
{
    const QRectF square = unscaledHandleBoundsAtPoint(centre, scale);
    // The clip lives in its own saved state, so the outline stroked next is not clipped to the
    // square. With y up, the gradient runs from light grey at the bottom to white at the top.
    CGContextSaveStateWithCompletion(context, [&] {
        context.clipToRect(square);
        const VQGradient gradient({QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1.0f), QColor::fromRgbF(1, 1, 1, 1)},
                                  {0.0, 1.0});
        context.drawLinearGradient(gradient, QPointF(midX(square), minY(square)),
                                   QPointF(midX(square), maxY(square)));
    });
    CGContextSaveStateWithCompletion(context, [&] {
        context.setStrokeColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f));
        context.strokeRect(square);
    });
}

void VQWatermark::applyShadow(VQGraphicsContext &context) const
{
    // A zero shadow sets nothing and leaves whatever shadow the context already has; otherwise the
    // shadow is black with the shadow value as opacity, no offset and blur 7.
    if (m_shadow != 0)
        context.setShadow(QSizeF(0, 0), 7.0, QColor::fromRgbF(0, 0, 0, float(m_shadow)));
}

// In the base these do nothing, so a preset may call them on any kind.
void VQWatermark::setShouldUseDynamicFontSize(bool) {}
void VQWatermark::removeImage() {}
void VQWatermark::setPixellateImageSource(const QImage &) {}

#pragma once

// The common base of every watermark kind: identity and title, the absolute placement on
// the current image and the relative placement that carries it to images of other sizes,
// rotation, opacity and shadow, the selection frame and handles of the editor,
// hit-testing, resizing by a handle, archiving and copying.
//
// Coordinates are y-up. bounds is the rectangle of the image the watermark sits on, in the
// space of whoever draws it; origin is measured from the lower-left corner of bounds.
//
// Threads: edited and drawn on one thread at a time (the main thread, or the save queue
// for a rendering copy). shouldSave and hasMaxSize are atomic because the preset's save
// check reads them from a background thread.

#include "archive/VQCoding.h"
#include "base/VQExport.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QUuid>
#include <QVariantMap>

#include <atomic>
#include <memory>

class VQGraphicsContext;
class VQKeyedArchiver;
class VQKeyedUnarchiver;

enum VQWatermarkType : unsigned {
    VQWatermarkTypeText = 0,
    VQWatermarkTypeImage = 1,
    VQWatermarkTypeStrikethrough = 2,
    VQWatermarkTypeShape = 3,
    VQWatermarkTypeArrow = 4,
    VQWatermarkTypePixellate = 5,
};

enum VQWatermarkHandle : unsigned {
    VQWatermarkHandleNone = 0,
    VQWatermarkHandleTopLeft = 1,
    VQWatermarkHandleTopRight = 2,
    VQWatermarkHandleBottomLeft = 3,
    VQWatermarkHandleBottomRight = 4,
};

enum VQRelativeQuadrant : unsigned {
    VQRelativeQuadrantBottomLeft = 0,
    VQRelativeQuadrantBottomRight = 1,
    VQRelativeQuadrantTopLeft = 2,
    VQRelativeQuadrantTopRight = 3,
};

// Archive keys, also the keys of the creation options.
inline constexpr char kVQWatermarkOriginKey[] = "origin";
inline constexpr char kVQWatermarkSizeKey[] = "size";
inline constexpr char kVQWatermarkFrameKey[] = "frame";
inline constexpr char kVQWatermarkTypeKey[] = "type";
inline constexpr char kVQWatermarkIDKey[] = "uuid";
inline constexpr char kVQWatermarkTitleKey[] = "title";
inline constexpr char kVQWatermarkProportionalKey[] = "proportional";
inline constexpr char kVQWatermarkAlphaKey[] = "alpha";
inline constexpr char kVQWatermarkRotationKey[] = "rotation";
inline constexpr char kVQWatermarkShadowKey[] = "shadow";
inline constexpr char kVQWatermarkShouldUseRelativePositionKey[] = "shouldUseRelativePostion";
inline constexpr char kVQWatermarkShouldUseRelativeSizeKey[] = "shouldUseRelativeSize";
inline constexpr char kVQWatermarkRelativePositionKey[] = "relativePostion";
inline constexpr char kVQWatermarkRelativeSizeKey[] = "relativeSize";
inline constexpr char kVQWatermarkRelativeQuadrantKey[] = "relativeQuadrant";
inline constexpr char kVQWatermarkMaxSizeKey[] = "maxSize";
inline constexpr char kVQWatermarkHasMaxSizeKey[] = "hasMaxSize";

class QUILLCORE_EXPORT VQWatermark : public VQCoding
{
public:
    // Everything zero or off: the starting point of copies.
    VQWatermark();
    // Every property at its default, with the given kind.
    explicit VQWatermark(unsigned type);
    ~VQWatermark() override;

    // Resets the properties from creation options (the keys above); a new uuid, origin
    // (0, 0), visible off, no maximum size. Every kind's factory starts here.
    void initWatermarkWithOptions(const QVariantMap &options);

    // Archiving. initWithCoder() fills a freshly made object.
    virtual void initWithCoder(VQKeyedUnarchiver &coder);
    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;
    // The archive class names of the base and of every kind.
    static QStringList archiveClassNames();

    // A watermark of the receiver's own class with the same uuid (so equal to it).
    virtual std::shared_ptr<VQWatermark> copy() const;
    // A copy made only to render with (a batch renders every image with one): like copy(),
    // but it shares whatever the receiver has decoded and writes no files.
    virtual std::shared_ptr<VQWatermark> renderingCopy() const;
    bool isEqualToWatermark(const VQWatermark *other) const;
    bool isEqualToWatermark(const std::shared_ptr<VQWatermark> &other) const { return isEqualToWatermark(other.get()); }

    // Stored properties.
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { m_uuid = uuid; }
    QString uuidString() const;
    unsigned type() const { return m_type; }
    void setType(unsigned type) { m_type = type; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QPointF origin() const { return m_origin; }
    void setOrigin(const QPointF &origin) { m_origin = origin; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size);
    virtual QRectF bounds() const { return m_bounds; }
    virtual void setBounds(const QRectF &bounds);
    // Puts back bounds recorded together with the placement derived from them, deriving
    // nothing: what undo restores, so that drawing it again changes nothing.
    virtual void setRecordedBounds(const QRectF &bounds) { m_bounds = bounds; }
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    double rotation() const { return m_rotation; }
    void setRotation(double rotation) { m_rotation = rotation; }
    double shadow() const { return m_shadow; }
    void setShadow(double shadow) { m_shadow = shadow; }
    bool shouldResizeProportionally() const { return m_shouldResizeProportionally; }
    void setShouldResizeProportionally(bool on) { m_shouldResizeProportionally = on; }
    bool shouldUseRelativePosition() const { return m_shouldUseRelativePosition; }
    void setShouldUseRelativePosition(bool on) { m_shouldUseRelativePosition = on; }
    bool shouldUseRelativeSize() const { return m_shouldUseRelativeSize; }
    void setShouldUseRelativeSize(bool on) { m_shouldUseRelativeSize = on; }
    QPointF relativePosition() const { return m_relativePosition; }
    void setRelativePosition(const QPointF &p) { m_relativePosition = p; }
    QSizeF relativeSize() const { return m_relativeSize; }
    void setRelativeSize(const QSizeF &s) { m_relativeSize = s; }
    unsigned relativeQuadrant() const { return m_relativeQuadrant; }
    void setRelativeQuadrant(unsigned q) { m_relativeQuadrant = q; }
    bool hasMaxSize() const { return m_hasMaxSize.load(); }
    void setHasMaxSize(bool on) { m_hasMaxSize.store(on); }
    QSizeF maxSize() const { return m_maxSize; }
    void setMaxSize(const QSizeF &s) { m_maxSize = s; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool shouldSave() const { return m_shouldSave.load(); }
    void setShouldSave(bool on) { m_shouldSave.store(on); }

    // Derived geometry, computed on every call.
    virtual QRectF drawRect() const;
    QRectF rotatedDrawRect() const;
    QPointF translateContext() const;
    QRectF frame() const;
    QTransform rotationTransform() const;

    // Placement.
    virtual void offsetOriginBy(double dx, double dy);
    void calculateRelativePosition();
    QPointF adjustOrigin() const;
    virtual void resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point);
    void resizeByMovingHandle(VQWatermarkHandle handle, const QPointF &point, bool proportionally);

    // Hit-testing; scale is the editor's display scale.
    virtual VQWatermarkHandle handleUnderPoint(const QPointF &point, double scale) const;
    bool isHandleAtPoint(const QPointF &handleCentre, const QPointF &point, double scale) const;
    virtual bool containsPoint(const QPointF &point, double scale) const;

    // Drawing. The base draws the selection frame when editable.
    virtual void renderInContext(VQGraphicsContext &context);
    void drawEditableIndicationFrameInContext(VQGraphicsContext &context) const;
    virtual void drawHandlesInContext(VQGraphicsContext &context) const;
    void drawHandleInContext(VQGraphicsContext &context, const QPointF &centre, double scale) const;

    // Steps a preset takes for particular kinds; the kinds concerned override them.
    virtual void setShouldUseDynamicFontSize(bool on); // text
    virtual void removeImage();                        // image: deletes its stored picture
    virtual void setPixellateImageSource(const QImage &image); // pixellate

protected:
    // Copies the base properties into a fresh object of a kind (what copy() copies).
    void copyBaseInto(VQWatermark &target) const;
    // Applies the drop shadow of the text and image kinds to the context.
    void applyShadow(VQGraphicsContext &context) const;

private:
    QUuid m_uuid;
    unsigned m_type = 0;
    QString m_title;
    QPointF m_origin;
    QSizeF m_size{0, 0}; // QSizeF alone would be (-1, -1)
    QRectF m_bounds;
    double m_alpha = 0;
    double m_rotation = 0;
    double m_shadow = 0;
    bool m_shouldResizeProportionally = false;
    bool m_shouldUseRelativePosition = false;
    bool m_shouldUseRelativeSize = false;
    QPointF m_relativePosition;
    QSizeF m_relativeSize{0, 0};
    unsigned m_relativeQuadrant = 0;
    std::atomic<bool> m_hasMaxSize{false};
    QSizeF m_maxSize{0, 0};
    bool m_editable = false;
    bool m_visible = false;
    std::atomic<bool> m_shouldSave{false};
};

using VQWatermarkPtr = std::shared_ptr<VQWatermark>;

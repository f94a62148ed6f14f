#pragma once

// A 2-D drawing context with Quartz semantics over QPainter.
//
// User space starts with its origin at the lower-left corner of the surface, y upward,
// 1 unit = 1 pixel of a bitmap (1 device-independent pixel of a widget). The y flip is the
// base transform under everything; getCTM() reports what Quartz would: the transforms
// concatenated since the base, times the surface's device pixel ratio.
//
// The graphics state (transform, alpha, fill and stroke colours, line width, dash, caps,
// joins, miter limit, shadow, clip, antialiasing) is saved and restored as a whole by
// saveGState()/restoreGState(). Drawing operations consume the current path like Quartz.
// A context is used by one thread at a time.

#include "base/VQExport.h"
#include "graphics/VQGradient.h"
#include "graphics/VQPath.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QVector>

#include <memory>
#include <vector>

class QPainter;

class QUILLCORE_EXPORT VQGraphicsContext
{
public:
    enum FillRule { NonZero, EvenOdd };
    enum GradientOption { DrawsBeforeStart = 1, DrawsAfterEnd = 2 };

    // A bitmap of width × height pixels, cleared to transparent. Answers null for a size
    // that is not positive or a bitmap that cannot be allocated.
    static std::unique_ptr<VQGraphicsContext> createBitmapContext(
        int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied);
    // A bitmap context whose bitmap starts as the given picture, taking over its pixels
    // without copying them (they are copied only when someone else still shares them). The
    // bitmap has the picture's size and colour space, but none of its other metadata (text,
    // resolution), like a fresh bitmap. Its format is the given one: an RGB32 picture
    // becomes ARGB32_Premultiplied as it is (its pixels are opaque premultiplied pixels
    // already); other changes convert. Null for a null picture or a format that cannot be
    // drawn into.
    static std::unique_ptr<VQGraphicsContext> createBitmapContextWithImage(QImage image, QImage::Format format);

    // A context on a painter that is already active on a device (the editor's widget).
    // height is the drawing area's height in device-independent units, used for the y
    // flip; devicePixelRatio is the surface's. The painter must outlive the context.
    VQGraphicsContext(QPainter *painter, double height, double devicePixelRatio);
    ~VQGraphicsContext();

    VQGraphicsContext(const VQGraphicsContext &) = delete;
    VQGraphicsContext &operator=(const VQGraphicsContext &) = delete;

    // Bitmap contexts: a copy of the pixels drawn so far (null image for other contexts),
    // and direct access to the bitmap.
    QImage createImage() const;
    // Bitmap contexts: ends drawing and hands out the bitmap itself, without a copy (null
    // image for other contexts). What is drawn afterwards goes nowhere.
    QImage takeImage();
    QImage *bitmap();
    double width() const;
    double height() const;
    double devicePixelRatio() const;

    // State stack.
    void saveGState();
    void restoreGState();

    // Transform.
    void concatCTM(const QTransform &transform);
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    QTransform getCTM() const;

    // Drawing state.
    void setAlpha(double alpha);
    double alpha() const;
    void setFillColor(const QColor &color);
    void setStrokeColor(const QColor &color);
    void setLineWidth(double width);
    double lineWidth() const;
    // Dash lengths in user-space units, as Quartz takes them; an empty list draws solid.
    void setLineDash(double phase, const QVector<double> &lengths);
    void setLineCap(Qt::PenCapStyle cap);
    void setLineJoin(Qt::PenJoinStyle join);
    void setMiterLimit(double limit);
    void setShouldAntialias(bool antialias);
    // A shadow under everything drawn from now on (offset in user space, y up; blur in
    // user-space units). A transparent colour or a null colour switches it off.
    void setShadow(const QSizeF &offset, double blur, const QColor &color);

    // Current path.
    void beginPath();
    void addPath(const VQPath &path);
    void moveToPoint(const QPointF &p);
    void addLineToPoint(const QPointF &p);
    void addCurveToPoint(const QPointF &control1, const QPointF &control2, const QPointF &end);
    void addRect(const QRectF &rect);
    void addEllipseInRect(const QRectF &rect);
    void closePath();
    bool isPathEmpty() const;

    // Painting; path operations consume the current path.
    void strokePath();
    void fillPath(FillRule rule = NonZero);
    void strokeRect(const QRectF &rect);
    void fillRect(const QRectF &rect);
    void strokeEllipseInRect(const QRectF &rect);
    void fillEllipseInRect(const QRectF &rect);
    void clearRect(const QRectF &rect);

    // Clipping intersects the current clip and lasts until the state is restored.
    void clipToRect(const QRectF &rect);
    void clipToPath(FillRule rule = NonZero); // consumes the current path

    // Fills the current clip with a linear gradient from start to end (user space).
    void drawLinearGradient(const VQGradient &gradient, const QPointF &start, const QPointF &end,
                            int options = 0);

    // Draws an image upright into a rectangle of user space.
    void drawImage(const QRectF &rect, const QImage &image);

    // The underlying painter, with the current state applied, for pieces of the
    // rendering layer that draw with Qt directly (text layout). Callers restore anything
    // they change.
    QPainter *painter();

private:
    static std::unique_ptr<VQGraphicsContext> createOnBitmap(std::unique_ptr<QImage> image);

    struct State;
    struct Impl;
    std::unique_ptr<Impl> d;
};

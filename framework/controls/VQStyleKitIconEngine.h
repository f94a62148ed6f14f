#pragma once

// The icon engine behind every icon of VQStyleKit: it keeps a drawing (and optionally a
// second drawing for the icon's On state) and runs it afresh for each size and device
// pixel ratio asked for, so the vector glyph is never scaled as a bitmap.
//
// Coordinates: a drawing paints into its own canvas (canvasSize, origin at the lower
// left, y up); the engine scales the canvas to fit the requested rectangle, keeping its
// aspect ratio, and centres it there. The Disabled mode shows the same glyph dimmed as a
// whole (its overlapping parts do not show through one another).
//
// Threads: made and used on the main thread (as QIcon is); the drawings keep no state.

#include "base/VQExport.h"

#include <QIconEngine>
#include <QSizeF>

#include <functional>

class VQGraphicsContext;

class QUILLCORE_EXPORT VQStyleKitIconEngine : public QIconEngine
{
public:
    using Drawing = std::function<void(VQGraphicsContext &)>;

    // onDrawing may be empty: the On state then shows the Off drawing.
    VQStyleKitIconEngine(const QSizeF &canvasSize, Drawing offDrawing, Drawing onDrawing = {});

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

    // Renders the drawing into an image of exactly pixelSize (the canvas fitted and
    // centred), tagged with the given device pixel ratio. Null for an empty size.
    QImage render(const QSize &pixelSize, QIcon::Mode mode, QIcon::State state, double devicePixelRatio) const;

    QSizeF canvasSize() const { return m_canvasSize; }

private:
    void draw(VQGraphicsContext &context, const QRectF &target, double surfaceHeight, QIcon::State state) const;

    QSizeF m_canvasSize;
    Drawing m_off;
    Drawing m_on;
};

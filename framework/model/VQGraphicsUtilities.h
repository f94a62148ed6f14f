#pragma once

// Geometry and drawing-state helpers shared by the watermarks, the renderer and the editor.
// All geometry is in Quartz coordinates (origin at the lower left, y up); angles in degrees.

#include "base/VQExport.h"
#include "base/VQRect.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <functional>

class VQGraphicsContext;

// Saves the context's whole graphics state, runs block, restores the state.
QUILLCORE_EXPORT void CGContextSaveStateWithCompletion(VQGraphicsContext &context,
                                                       const std::function<void()> &block);

// √(a² + c²) of the context's current transform: its horizontal scale when unrotated.
QUILLCORE_EXPORT double VQContextGetScale(const VQGraphicsContext &context);

// Turns the plane about (x, y); a positive angle turns clockwise in y-up coordinates.
QUILLCORE_EXPORT QTransform VQAffineTransformRotateOnPoint(double angle, double x, double y);

QUILLCORE_EXPORT QPointF VQRectCenter(const QRectF &rect);

// The largest size of aspect's proportions fitting inside bounding (scales up as well).
QUILLCORE_EXPORT QSizeF VQMakeSizeWithAspectRatioInsideSize(const QSizeF &aspect, const QSizeF &bounding);

// Whether b exceeds a in at least one dimension.
QUILLCORE_EXPORT bool CGSizeLargerThanSize(const QSizeF &a, const QSizeF &b);

// (minX, minY), (minX, maxY), (maxX, minY), (maxX, maxY).
QUILLCORE_EXPORT std::array<QPointF, 4> VQRectCorners(const QRectF &rect);

// The square of a selection handle centred on point, a constant size on screen.
QUILLCORE_EXPORT QRectF unscaledHandleBoundsAtPoint(const QPointF &point, double scale);

// The bounding box of rect after transform.
QUILLCORE_EXPORT QRectF VQRectApplyAffineTransform(const QRectF &rect, const QTransform &transform);

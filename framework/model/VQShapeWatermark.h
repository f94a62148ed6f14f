#pragma once

// A filled and outlined square (rectangle) or circle (ellipse) filling the watermark's
// footprint, axis-aligned: a rotation only enlarges the footprint. No shadow.

#include "base/VQExport.h"
#include "model/VQWatermark.h"

#include "archive/VQArchivedColor.h"

#include <QColor>

#include <memory>

enum VQShapeType : unsigned {
    VQShapeTypeSquare = 0,
    VQShapeTypeCircle = 1,
};

// Archive keys, written after the base keys in this order.
inline constexpr char kVQShapeStrokeThickness[] = "strokeThickness";
inline constexpr char kVQShapeStrokeColorKey[] = "strokeColor";
inline constexpr char kVQShapeFillColorKey[] = "fillColor";
inline constexpr char kVQShapeTypeKey[] = "shapeType";
inline constexpr char kVQShapeLineDashKey[] = "lineDash";

class QUILLCORE_EXPORT VQShapeWatermark : public VQWatermark
{
public:
    // Everything zero or off, no colours: the starting point of copies and of decoding.
    VQShapeWatermark();
    ~VQShapeWatermark() override;

    // "Shape", 200 × 200, free resizing, relative placement off (a preset switches it on
    // when the shape is added), black 2-unit outline, clear fill, visible.
    static std::shared_ptr<VQShapeWatermark> shapeWatermark();
    static std::shared_ptr<VQShapeWatermark> squareShapeWatermark();
    static std::shared_ptr<VQShapeWatermark> circleShapeWatermark();

    // Any value other than square or circle draws no shape.
    unsigned shapeType() const { return m_shapeType; }
    void setShapeType(unsigned type) { m_shapeType = type; }
    // An invalid colour (in either) draws no shape.
    // Colours in sRGB. Setting the colour a colour already has keeps its archived form.
    QColor strokeColor() const { return m_strokeColor.color(); }
    void setStrokeColor(const QColor &color) { m_strokeColor = m_strokeColor.edited(color); }
    QColor fillColor() const { return m_fillColor.color(); }
    void setFillColor(const QColor &color) { m_fillColor = m_fillColor.edited(color); }
    VQArchivedColor archivedStrokeColor() const { return m_strokeColor; }
    VQArchivedColor archivedFillColor() const { return m_fillColor; }
    double strokeThickness() const { return m_strokeThickness; }
    void setStrokeThickness(double thickness) { m_strokeThickness = thickness; }
    // Length of the outline's dashes and of the gaps between them; 0 draws solid.
    double lineDash() const { return m_lineDash; }
    void setLineDash(double dash) { m_lineDash = dash; }

    void initWithCoder(VQKeyedUnarchiver &coder) override;
    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;
    std::shared_ptr<VQWatermark> copy() const override;

    void renderInContext(VQGraphicsContext &context) override;
    // The selection frame, the shape of the given type, and the handles when editable.
    void renderShape(unsigned shapeType, VQGraphicsContext &context);
    void renderSquareInContext(VQGraphicsContext &context);
    void renderCircleInContext(VQGraphicsContext &context);

private:
    void drawOutlinedPath(VQGraphicsContext &context, bool ellipse);

    unsigned m_shapeType = 0;
    VQArchivedColor m_strokeColor;
    VQArchivedColor m_fillColor;
    double m_strokeThickness = 0;
    double m_lineDash = 0;
};

#pragma once

// Crosses out the whole image with its two diagonals, each reaching 10 units past the
// image's corners, whatever the watermark's own position and size. It is never hit on the
// canvas (so never selected, moved or resized there) and draws no frame or handles: it is
// edited through its settings only.

#include "base/VQExport.h"
#include "graphics/VQPath.h"
#include "model/VQWatermark.h"

#include "archive/VQArchivedColor.h"

#include <QColor>

#include <memory>

// Archive keys, written after the base keys in this order.
inline constexpr char kVQStrikethroughWatermarkColor[] = "color";
inline constexpr char kVQStrikethroughWatermarkLineDash[] = "lineDash";
inline constexpr char kVQStrikethroughWatermarkStrokeThickness[] = "strokeThickness";

class QUILLCORE_EXPORT VQStrikethroughWatermark : public VQWatermark
{
public:
    // Everything zero or off, no colour: the starting point of copies and of decoding.
    VQStrikethroughWatermark();
    ~VQStrikethroughWatermark() override;

    // "Strikethrough", black 3-unit solid lines, base placement defaults, visible.
    static std::shared_ptr<VQStrikethroughWatermark> strikethroughWatermark();

    // An invalid colour draws nothing.
    // In sRGB. Setting the colour it already has keeps its archived form.
    QColor color() const { return m_color.color(); }
    void setColor(const QColor &color) { m_color = m_color.edited(color); }
    VQArchivedColor archivedColor() const { return m_color; }
    double strokeThickness() const { return m_strokeThickness; }
    void setStrokeThickness(double thickness) { m_strokeThickness = thickness; }
    // Length of dashes and gaps; 0 draws solid.
    double lineDash() const { return m_lineDash; }
    void setLineDash(double dash) { m_lineDash = dash; }

    // The two diagonals as one closed path in drawing space (empty without bounds).
    VQPath diagonalsPath() const;

    void initWithCoder(VQKeyedUnarchiver &coder) override;
    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;
    std::shared_ptr<VQWatermark> copy() const override;

    bool containsPoint(const QPointF &point, double scale) const override; // always false
    void renderInContext(VQGraphicsContext &context) override;

private:
    VQArchivedColor m_color;
    double m_strokeThickness = 0;
    double m_lineDash = 0;
};

#pragma once

// Hides part of the image (a face, a number plate) by showing it in coarse square blocks.
//
// It carries no picture of its own: before each drawing whoever draws the preset hands it
// the plain source image (setImage(), through the preset's setPixellateImageSource()). The
// source is pixellated with blocks of intensity × the context's scale source pixels, on a
// grid through the point (150, 150) of the source (y up from its lower-left corner), so
// neighbouring pixellate watermarks share one grid. The result is laid over bounds, each
// source pixel on its place in the image (the complete output reaching past the image is
// drawn into bounds enlarged by 1.1 × intensity), and shows only inside drawRect. Only the
// blocks that can show there are computed: the cost follows the watermark's area, the
// result is that of pixellating the whole image. alpha, shadow and rotation do not apply.

#include "base/VQExport.h"
#include "model/VQWatermark.h"

#include <QImage>

#include <memory>

inline constexpr char kVQPixellateIntensityKey[] = "intensity";

class QUILLCORE_EXPORT VQPixellateWatermark : public VQWatermark
{
public:
    // Everything zero or off, no source: the starting point of copies and of decoding.
    VQPixellateWatermark();
    ~VQPixellateWatermark() override;

    // "Image", 300 × 100, intensity 20, free resizing, relative placement off (a preset
    // switches it on when the watermark is added), visible.
    static std::shared_ptr<VQPixellateWatermark> pixellateWatermark();

    // The grid's anchor in the source image.
    static QPointF gridCentre() { return QPointF(150, 150); }

    double intensity() const { return m_intensity; }
    void setIntensity(double intensity) { m_intensity = intensity; }
    // The source to pixellate for the next drawing; not archived, not copied.
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    void setPixellateImageSource(const QImage &image) override { setImage(image); }

    void initWithCoder(VQKeyedUnarchiver &coder) override;
    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;
    std::shared_ptr<VQWatermark> copy() const override;

    void renderInContext(VQGraphicsContext &context) override;

private:
    void drawPixellation(VQGraphicsContext &context) const;

    double m_intensity = 0;
    QImage m_image;
};

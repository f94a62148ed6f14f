#pragma once

// A picture (typically a logo) stamped onto the image, never larger than its own pixels.
//
// The picture is not archived with the preset: it is kept as a PNG file in the image cache
// folder, named after the watermark's uuid ("<UUID>.png"), and decoded from there on first
// use. The decoded picture is held in a cache that rendering copies share, so a batch that
// renders every image with a rendering copy decodes the picture once and writes no file.
//
// Two kinds of copy:
//  - copy() is the copy a person makes (duplicating a watermark or a preset). It gets a new
//    uuid at once and writes the picture again under that uuid, so it owns its own file:
//    deleting or replacing the source's picture leaves the copy intact.
//  - renderingCopy() keeps the uuid, shares the source's decoded picture and never writes
//    or deletes a file (setImage() on it keeps the picture in memory, removeImage() only
//    forgets it).
//
// Threads: a watermark is edited on one thread; the decoded-picture cache has its own lock
// because rendering copies on the save queue share it with the source.

#include "base/VQExport.h"
#include "model/VQWatermark.h"
#include "model/VQWatermarkTiling.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <memory>

class QUILLCORE_EXPORT VQImageWatermark : public VQWatermark
{
public:
    // Everything zero or off, no picture: the starting point of copies and of decoding.
    VQImageWatermark();
    ~VQImageWatermark() override;

    // "Image", 300 × 300, proportional, visible, no picture yet.
    static std::shared_ptr<VQImageWatermark> imageWatermark();

    // Stores the picture as this watermark's file, caps the size at its pixel size and
    // fits the watermark into its bounds (or 1024 × 768 without bounds). A null picture
    // changes nothing and answers false. When the file cannot be written the old file stays
    // (the size is still taken from the new picture) and the answer is false.
    bool setImage(const QImage &picture);
    // A vector logo: the SVG is checked (see VQVectorPicture; a refused one changes nothing
    // and answers false with error set), kept as "<UUID>.svg" beside a PNG rendering of it
    // ("<UUID>.png", 2,048 pixels on its longer side, for readers that take pictures only),
    // and drawn from its vectors at the resolution of whatever it is drawn into. Its size
    // is not capped by the PNG's.
    bool setVectorPicture(const QByteArray &svg, QString *error = nullptr);
    // The SVG document of a vector logo; empty for a raster picture.
    QByteArray vectorPicture() const;
    bool isVector() const { return !vectorPicture().isEmpty(); }
    // "<UUID>.svg".
    QString vectorFilename() const;
    static constexpr int kVectorRenditionSide = 2048;

    // The picture read from the file; a null image when there is none or it is unreadable.
    QImage image() const;
    // The decoded picture, loaded from the file on first use and then kept.
    QImage internalImage() const;
    // Deletes the picture files (errors ignored) and forgets the decoded picture.
    void removeImage() override;
    // "<UUID>.png".
    QString filename() const;
    // Where the picture file is (empty when the image folder is unavailable).
    QUrl imageURL() const;

    // Repeating across the photo. Archived as extra keys.
    VQWatermarkTiling tiling() const { return m_tiling; }
    void setTiling(const VQWatermarkTiling &tiling) { m_tiling = tiling; }

    void initWithCoder(VQKeyedUnarchiver &coder) override;
    void encodeWithCoder(VQKeyedArchiver &coder) const override;
    QString archiveClassName() const override;
    QStringList archiveClassHierarchy() const override;

    std::shared_ptr<VQWatermark> copy() const override;
    std::shared_ptr<VQWatermark> renderingCopy() const override;

    void renderInContext(VQGraphicsContext &context) override;

private:
    struct PictureCache;
    void forgetPicture();
    bool writeVector(const QByteArray &svg);
    QImage pictureForDrawing(const VQGraphicsContext &context, const QRectF &rect) const;

    std::shared_ptr<PictureCache> m_cache;
    bool m_renderingOnly = false;
    VQWatermarkTiling m_tiling;
};

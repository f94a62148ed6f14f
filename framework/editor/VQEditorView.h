#pragma once

// The interactive canvas: the current image, fitted into the widget without enlarging and
// centred, with the current preset's watermarks drawn exactly as they will be stamped. On
// it a person selects, moves, resizes, nudges, inserts and removes watermarks, drags the
// finished picture out as a file, and drops image files in.
//
// Coordinates: the widget works in Quartz space (origin at the lower left of the widget,
// y up, one unit = one device-independent pixel) — "view space". Canvas space is view
// space divided by scale(); one canvas unit is one pixel of the saved image. The image
// occupies scaledImageFrame() in canvas space; the preset's watermark bounds are set to
// that rectangle before every paint, so hit tests and handles work in canvas space.
//
// The view keeps no model of its own: geometry, hit testing, selection and insertion
// belong to the preset. Everything that changes the image list goes out through signals.
// Every change the view makes to the preset is announced as one gesture, between
// presetChangeBegan() and presetChangeEnded() (a press-to-release move or resize, an
// insertion, a keyboard nudge, a removal, Escape), so that undo can make it one step.
//
// Threads: main thread only. The view-size picture is decoded on a pool thread when that
// takes longer than a frame; the previous picture stays until the new one is ready.

#include "base/VQExport.h"
#include "model/VQPreset.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QWidget>

#include <memory>

class VQGraphicsContext;
class VQImageSource;

class QUILLCORE_EXPORT VQEditorView : public QWidget
{
    Q_OBJECT

public:
    explicit VQEditorView(QWidget *parent = nullptr);
    ~VQEditorView() override;

    // Set the preset first, then the source: the output size comes through the preset.
    // setPreset() does not repaint by itself; a new preset's resize rule takes effect on
    // the next setSource().
    void setPreset(const VQPresetPtr &preset);
    VQPresetPtr preset() const;
    // The image shown, and the file it came from (names the file a drag-out writes).
    // A null source clears the canvas.
    void setSource(const std::shared_ptr<VQImageSource> &source, const QString &path = QString());
    std::shared_ptr<VQImageSource> source() const;
    QString sourcePath() const;
    bool hasImage() const;

    // The view-size picture of the source (null while there is none).
    QImage image() const;
    // Drops the picture and makes a new one for the current size (called on resize).
    void windowDidResize();

    // Geometry.
    double scale() const;
    QSizeF originalImageSize() const; // the saved output size, in canvas units
    QSizeF scaledImageSize() const;   // view units
    QPointF translatedOrigin() const; // canvas units
    QRectF scaledImageFrame() const;  // canvas units
    QSizeF scaleInsideEditorView(const QSizeF &size) const;
    QPointF unscalePoint(const QPointF &viewPoint) const;
    QRectF scaleRect(const QRectF &canvasRect) const;
    void updateScaleFactor();
    void cacheOriginalImageSize();
    // Widget coordinates (y down) to view space (y up).
    QPointF viewPointFromWidgetPoint(const QPointF &widgetPoint) const;

    // The watermarked picture fitted into 150 × 150, drawn from the view's picture (the
    // drag image).
    QImage createDragThumbnail() const;

public slots:
    // What the context menu's "Remove" does: removes the selected watermark.
    void removeSelectedWatermark();

signals:
    // A hit on a watermark (which the preset has selected); index counts from the top.
    void watermarkClicked(const VQWatermarkPtr &watermark, int index);
    // Files dropped on the canvas, unfiltered.
    void imagesDropped(const QList<QUrl> &urls);
    // The preset's list or selection changed under the mouse or the keyboard.
    void presetShouldReloadWatermarks();
    // One gesture's change to the preset begins and ends.
    void presetChangeBegan();
    void presetChangeEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // Whether mouse presses, moves and releases act on the canvas (the static view says no).
    virtual bool handlesMouse() const { return true; }

private:
    enum class WatermarkLayer { All, Below, Dragged, Above };
    void drawWatermarks(VQGraphicsContext &context, const QImage &picture, WatermarkLayer layer);
    void buildDragLayers();
    void fitInsideImage(const VQWatermarkPtr &watermark) const;
    void startDragOut();

    struct Impl;
    std::unique_ptr<Impl> d;
};

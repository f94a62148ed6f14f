#include "VQEditorView.h"

#include "VQImageSource.h"

#include <QPainter>

struct VQEditorView::Impl {
    VQPresetPtr preset;
    std::shared_ptr<VQImageSource> source;
    QString path;
};

VQEditorView::VQEditorView(QWidget *parent) : QWidget(parent), d(std::make_unique<Impl>()) {}
VQEditorView::~VQEditorView() = default;

void VQEditorView::setPreset(const VQPresetPtr &preset) { d->preset = preset; }
VQPresetPtr VQEditorView::preset() const { return d->preset; }
void VQEditorView::setSource(const std::shared_ptr<VQImageSource> &source, const QString &path)
{
    d->source = source;
    d->path = path;
    update();
}
std::shared_ptr<VQImageSource> VQEditorView::source() const { return d->source; }
QString VQEditorView::sourcePath() const { return d->path; }
bool VQEditorView::hasImage() const { return d->source != nullptr; }
QImage VQEditorView::image() const { return {}; }
void VQEditorView::windowDidResize() {}
double VQEditorView::scale() const { return 1; }
QSizeF VQEditorView::originalImageSize() const { return {}; }
QSizeF VQEditorView::scaledImageSize() const { return {}; }
QPointF VQEditorView::translatedOrigin() const { return {}; }
QRectF VQEditorView::scaledImageFrame() const { return {}; }
QSizeF VQEditorView::scaleInsideEditorView(const QSizeF &size) const { return size; }
QPointF VQEditorView::unscalePoint(const QPointF &viewPoint) const { return viewPoint; }
QRectF VQEditorView::scaleRect(const QRectF &canvasRect) const { return canvasRect; }
void VQEditorView::updateScaleFactor() {}
void VQEditorView::cacheOriginalImageSize() {}
QPointF VQEditorView::viewPointFromWidgetPoint(const QPointF &p) const { return {p.x(), height() - p.y()}; }
QImage VQEditorView::createDragThumbnail() const { return {}; }

void VQEditorView::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }
void VQEditorView::resizeEvent(QResizeEvent *) {}
void VQEditorView::mousePressEvent(QMouseEvent *) {}
void VQEditorView::mouseMoveEvent(QMouseEvent *) {}
void VQEditorView::mouseReleaseEvent(QMouseEvent *) {}
void VQEditorView::keyPressEvent(QKeyEvent *) {}
void VQEditorView::contextMenuEvent(QContextMenuEvent *) {}
void VQEditorView::leaveEvent(QEvent *) {}
void VQEditorView::dragEnterEvent(QDragEnterEvent *) {}
void VQEditorView::dragMoveEvent(QDragMoveEvent *) {}
void VQEditorView::dropEvent(QDropEvent *) {}

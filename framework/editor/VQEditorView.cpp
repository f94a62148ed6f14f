#include "editor/VQEditorView.h"

#include "editor/VQFileDragMimeData.h"
#include "graphics/VQGraphicsContext.h"
#include "model/VQGraphicsUtilities.h"
#include "imageio/VQImageSource.h"
#include "base/VQRect.h"
#include "controls/VQStyleKit.h"
#include "model/VQWatermarkTiling.h"
#include "pipeline/VQTextTokenValues.h"
#include "pipeline/VQWatermarkRendering.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// How far the pointer travels from the press, along either axis, before a drag starts.
constexpr double kDragOutThreshold = 5.0;
// The box the drag image is fitted into.
constexpr double kDragThumbnailSide = 150.0;
// Repaints around a moved watermark reach this far beyond it, in view units.
constexpr double kRepaintMargin = 10.0;
// The image's shadow on the canvas.
constexpr double kImageShadowBlur = 7.0;

enum class Gesture { None, Moving, Resizing, PendingDragOut };

// The rectangle in widget coordinates (y down) of a rectangle of view space (y up).
QRect widgetRectFromViewRect(const QRectF &r, double widgetHeight)
{
    return QRectF(minX(r), widgetHeight - maxY(r), r.width(), r.height()).toAlignedRect();
}

} // namespace

struct VQEditorView::Impl {
    VQPresetPtr preset;
    std::shared_ptr<VQImageSource> source;
    QString path;
    QHash<QString, QString> tokenValues; // of the photo shown, for text tokens

    // The view-size picture and what it was made for.
    QImage image;
    const VQImageSource *imageSource = nullptr;
    // Background, image shadow and picture composed once per picture and size; every
    // paint copies the part it needs from here.
    QImage backdrop;

    double scale = 1.0;
    QSizeF originalImageSize;

    // The picture being made on a pool thread: the request's number and what it asked for.
    quint64 requested = 0;
    bool decoding = false;
    // What the widget showed before a new source, kept until its picture is ready.
    QImage previousFrame;

    Gesture gesture = Gesture::None;
    VQWatermarkPtr target; // the watermark being moved or resized
    VQWatermarkHandle handle = VQWatermarkHandleNone;
    QPointF last;          // canvas units: the last point a move applied
    QPointF pressScreen;   // where a possible drag-out started (global, widget units)
    bool gestureOpen = false;
    // A text just placed: its field is about to take the typing, so Backspace and Delete
    // here are not meant for the watermark itself.
    VQWatermarkPtr placedText;

    // While a watermark is dragged the others stay as they are: they are drawn once into
    // a layer under it and a layer over it, and each step draws the dragged one alone.
    QImage layerBelow, layerAbove;
};

VQEditorView::VQEditorView(QWidget *parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    setAcceptDrops(true);
    setMouseTracking(true); // the crosshair of insertion mode follows the pointer
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Image canvas"));
}

VQEditorView::~VQEditorView() = default;

void VQEditorView::setPreset(const VQPresetPtr &preset) { d->preset = preset; }
VQPresetPtr VQEditorView::preset() const { return d->preset; }
std::shared_ptr<VQImageSource> VQEditorView::source() const { return d->source; }
QString VQEditorView::sourcePath() const { return d->path; }
bool VQEditorView::hasImage() const { return d->source != nullptr; }
QImage VQEditorView::image() const { return d->imageSource == d->source.get() ? d->image : QImage(); }
double VQEditorView::scale() const { return d->scale; }
QSizeF VQEditorView::originalImageSize() const { return d->originalImageSize; }

void VQEditorView::setSource(const std::shared_ptr<VQImageSource> &source, const QString &path)
{
    if (isVisible() && d->source && !d->backdrop.isNull() && source != d->source)
        d->previousFrame = grab().toImage();
    d->source = source;
    d->path = path;
    d->tokenValues = VQTextTokenValues::valuesForSource(source.get(), path);
    if (!source) {
        d->image = QImage();
        d->imageSource = nullptr;
        d->backdrop = QImage();
        d->previousFrame = QImage();
        update();
        return;
    }
    cacheOriginalImageSize();
    updateScaleFactor();
    windowDidResize();
}

void VQEditorView::windowDidResize()
{
    d->backdrop = QImage();
    if (!d->source)
        return;
    updateScaleFactor();
    // The picture is made at the size it is shown, in device pixels, so that it is drawn
    // one to one (and pixellation on the canvas samples what the eye sees).
    const double dpr = devicePixelRatioF();
    const QSizeF shown = scaledImageSize() * dpr;
    const QRectF rect(0, 0, std::ceil(shown.width()), std::ceil(shown.height()));
    const quint64 request = ++d->requested;
    if (!isVisible()) {
        // Nobody watches: make it now.
        d->image = createCGImageThumbnailForRect(d->source.get(), rect);
        d->imageSource = d->source.get();
        d->previousFrame = QImage();
        update();
        return;
    }
    if (d->decoding)
        return; // the running decode looks at the newest request when it ends
    d->decoding = true;
    QPointer<VQEditorView> self(this);
    std::shared_ptr<VQImageSource> source = d->source;
    QThreadPool::globalInstance()->start([self, source, rect, request] {
        QImage picture = createCGImageThumbnailForRect(source.get(), rect);
        QMetaObject::invokeMethod(
            qApp,
            [self, source, picture = std::move(picture), request]() mutable {
                if (!self)
                    return;
                Impl &d = *self->d;
                d.decoding = false;
                if (source == d.source) {
                    d.image = std::move(picture);
                    d.imageSource = source.get();
                    d.backdrop = QImage();
                    d.previousFrame = QImage();
                    self->update();
                }
                if (request != d.requested)
                    self->windowDidResize();
            },
            Qt::QueuedConnection);
    });
}

// MARK: Geometry

void VQEditorView::cacheOriginalImageSize()
{
    d->originalImageSize = VQWatermarkedImageSize(d->source.get(), d->preset.get());
}

QSizeF VQEditorView::scaleInsideEditorView(const QSizeF &size) const
{
    const QSizeF bounds(width(), height());
    if (bounds.width() > size.width() && bounds.height() > size.height())
        return size;
    return VQMakeSizeWithAspectRatioInsideSize(size, bounds);
}

QSizeF VQEditorView::scaledImageSize() const { return scaleInsideEditorView(d->originalImageSize); }

void VQEditorView::updateScaleFactor()
{
    const double original = d->originalImageSize.width();
    const double scaled = scaledImageSize().width();
    if (original > 0 && scaled > 0 && std::isfinite(scaled / original))
        d->scale = scaled / original;
}

QPointF VQEditorView::translatedOrigin() const
{
    const QSizeF scaled = scaledImageSize();
    return unscalePoint(QPointF((width() - scaled.width()) * 0.5, (height() - scaled.height()) * 0.5));
}

QPointF VQEditorView::unscalePoint(const QPointF &p) const
{
    return QPointF(std::max(0.0, p.x() / d->scale), std::max(0.0, p.y() / d->scale));
}

QRectF VQEditorView::scaleRect(const QRectF &r) const
{
    const QRectF scaled(minX(r) * d->scale, minY(r) * d->scale, r.width() * d->scale, r.height() * d->scale);
    return VQRectInset(scaled, -kRepaintMargin, -kRepaintMargin);
}

QRectF VQEditorView::scaledImageFrame() const { return QRectF(translatedOrigin(), d->originalImageSize); }

QPointF VQEditorView::viewPointFromWidgetPoint(const QPointF &p) const { return QPointF(p.x(), height() - p.y()); }

// MARK: Drawing

namespace {

// Paints the canvas background and, when there is one, the picture with its shadow.
void drawBackdrop(VQGraphicsContext &context, const QRectF &viewBounds, double scale, const QRectF &frame,
                  const QImage &picture)
{
    context.setFillColor(VQStyleKit::editorViewBackgroundColor());
    context.fillRect(viewBounds);
    if (picture.isNull())
        return;
    context.scaleCTM(scale, scale);
    context.clipToRect(frame);
    CGContextSaveStateWithCompletion(context, [&] {
        context.setShadow(QSizeF(0, 0), kImageShadowBlur, QColor(0, 0, 0));
        context.drawImage(frame, picture);
    });
}

} // namespace

void VQEditorView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const double dpr = devicePixelRatioF();
    if (!d->previousFrame.isNull()) {
        painter.fillRect(dirty, VQStyleKit::editorViewBackgroundColor());
        painter.drawImage(QPointF(0, 0), d->previousFrame);
        return;
    }
    const QImage picture = image();
    if (d->backdrop.isNull() || d->backdrop.size() != size() * dpr) {
        d->backdrop = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        d->backdrop.setDevicePixelRatio(dpr);
        QPainter backdropPainter(&d->backdrop);
        VQGraphicsContext context(&backdropPainter, height(), dpr);
        drawBackdrop(context, QRectF(0, 0, width(), height()), d->scale,
                     d->source ? scaledImageFrame() : QRectF(), picture);
    }
    painter.drawImage(QRectF(dirty), d->backdrop,
                      QRectF(dirty.x() * dpr, dirty.y() * dpr, dirty.width() * dpr, dirty.height() * dpr));
    if (!d->source || !d->preset)
        return;

    const QRectF source(dirty.x() * dpr, dirty.y() * dpr, dirty.width() * dpr, dirty.height() * dpr);
    const bool layered = !d->layerBelow.isNull() && d->target;
    if (layered)
        painter.drawImage(QRectF(dirty), d->layerBelow, source);
    {
        VQGraphicsContext context(&painter, height(), dpr);
        // Only the dirty part is drawn, and shadows and pixellation are worked out for it alone.
        context.clipToRect(QRectF(dirty.x(), height() - dirty.y() - dirty.height(), dirty.width(), dirty.height()));
        drawWatermarks(context, picture, layered ? WatermarkLayer::Dragged : WatermarkLayer::All);
    }
    if (layered)
        painter.drawImage(QRectF(dirty), d->layerAbove, source);
}

void VQEditorView::drawWatermarks(VQGraphicsContext &context, const QImage &picture, WatermarkLayer layer)
{
    context.scaleCTM(d->scale, d->scale);
    const QRectF frame = scaledImageFrame();
    context.clipToRect(frame);
    CGContextSaveStateWithCompletion(context, [&] {
        context.setShadow(QSizeF(0, 0), 0, QColor());
        d->preset->setPixellateImageSource(picture);
        VQTextTokenValues::applyToPreset(d->preset.get(), d->tokenValues);
        d->preset->setWatermarkBounds(frame);
        if (layer == WatermarkLayer::All) {
            d->preset->renderInContext(context);
            return;
        }
        // Drawing order: the list from the bottom up.
        bool passed = false;
        for (const VQWatermarkPtr &watermark : d->preset->watermarks()) {
            if (watermark == d->target) {
                passed = true;
                if (layer == WatermarkLayer::Dragged)
                    watermark->renderInContext(context);
            } else if ((layer == WatermarkLayer::Below && !passed) || (layer == WatermarkLayer::Above && passed)) {
                watermark->renderInContext(context);
            }
        }
    });
}

void VQEditorView::buildDragLayers()
{
    const double dpr = devicePixelRatioF();
    const QImage picture = image();
    for (auto [layer, target] : {std::pair{WatermarkLayer::Below, &d->layerBelow},
                                 std::pair{WatermarkLayer::Above, &d->layerAbove}}) {
        *target = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        target->setDevicePixelRatio(dpr);
        target->fill(Qt::transparent);
        QPainter painter(target);
        VQGraphicsContext context(&painter, height(), dpr);
        drawWatermarks(context, picture, layer);
    }
}

void VQEditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    windowDidResize();
}

QImage VQEditorView::createDragThumbnail() const
{
    const QImage picture = image();
    if (picture.isNull() || !d->preset)
        return QImage();
    const QSizeF fitted = VQMakeSizeWithAspectRatioInsideSize(d->originalImageSize,
                                                              QSizeF(kDragThumbnailSide, kDragThumbnailSide));
    const double dpr = devicePixelRatioF();
    const int w = std::max(1, int(std::lround(fitted.width() * dpr)));
    const int h = std::max(1, int(std::lround(fitted.height() * dpr)));
    auto context = VQGraphicsContext::createBitmapContext(w, h);
    if (!context)
        return QImage();
    // The same drawing as the canvas's, at the drag image's scale, from the view's picture;
    // a copy of the preset keeps the canvas's selection and bounds untouched.
    const VQPresetPtr preset = d->preset->copy();
    for (const auto &watermark : preset->watermarks())
        watermark->setEditable(false);
    const QRectF rect = CGRectFromCGSize(d->originalImageSize);
    context->scaleCTM(w / d->originalImageSize.width(), h / d->originalImageSize.height());
    context->drawImage(rect, picture);
    preset->setPixellateImageSource(picture);
    preset->setEnableExportMode();
    preset->setWatermarkBounds(rect);
    preset->renderInContext(*context);
    QImage result = context->takeImage();
    result.setDevicePixelRatio(dpr);
    return result;
}

// MARK: Mouse

namespace {

QPointF eventPoint(const QMouseEvent *event) { return event->position(); }

} // namespace

void VQEditorView::mousePressEvent(QMouseEvent *event)
{
    if (!handlesMouse() || !hasImage() || event->button() != Qt::LeftButton || !d->preset) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    d->placedText.reset();
    const QPointF p = unscalePoint(viewPointFromWidgetPoint(eventPoint(event)));
    const VQPresetPtr preset = d->preset;

    if (preset->insertionModeEnabled()) {
        emit presetChangeBegan();
        d->gestureOpen = true;
        const QPointF origin = translatedOrigin();
        d->target = preset->watermarkAtPoint(p, d->scale); // the watermark being inserted
        preset->insertedWatermarkAtPoint(QPointF(p.x() - (origin.x() + 25), p.y() - origin.y()));
        if (const VQWatermarkPtr inserted = preset->selectedWatermark()) {
            fitInsideImage(inserted);
            if (inserted->type() == VQWatermarkTypeText)
                d->placedText = inserted;
        }
        emit presetShouldReloadWatermarks();
        d->gesture = Gesture::Resizing;
        d->handle = VQWatermarkHandleBottomRight;
        update();
        return;
    }

    VQWatermarkPtr hit;
    if (preset->watermarkAtPoint(&hit, p, d->scale)) {
        emit presetShouldReloadWatermarks();
        if (hit) {
            emit watermarkClicked(hit, preset->indexOfWatermark(hit));
            emit presetChangeBegan();
            d->gestureOpen = true;
            d->target = hit;
            setCursor(Qt::ClosedHandCursor);
            d->handle = preset->handleAtPoint(p, hit, d->scale);
            if (d->handle != VQWatermarkHandleNone) {
                d->gesture = Gesture::Resizing;
                update();
                return;
            }
            d->gesture = Gesture::Moving;
            d->last = p;
            buildDragLayers();
        }
        update();
        return;
    }
    // A miss deselects, and may become a drag of the finished picture.
    preset->enableEditingForWatermark(nullptr);
    emit presetShouldReloadWatermarks();
    update();
    d->gesture = Gesture::PendingDragOut;
    d->pressScreen = event->globalPosition();
}

void VQEditorView::fitInsideImage(const VQWatermarkPtr &watermark) const
{
    // An inserted watermark lies on the photo and is never larger than it, however small
    // the photo: shrunk to fit (keeping its proportions), then moved inside.
    const QRectF frame = scaledImageFrame();
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    watermark->setBounds(frame);
    QSizeF size = watermark->size();
    if (size.width() > frame.width() || size.height() > frame.height()) {
        size = VQMakeSizeWithAspectRatioInsideSize(size, frame.size());
        watermark->setSize(QSizeF(std::floor(size.width()), std::floor(size.height())));
        if (watermark->type() == VQWatermarkTypeText)
            watermark->setShouldUseDynamicFontSize(true); // the text fits its smaller box
    }
    const QRectF rect = watermark->drawRect();
    const QPointF origin = watermark->origin();
    const double x = std::clamp(origin.x(), 0.0, std::max(0.0, frame.width() - rect.width()));
    const double y = std::clamp(origin.y(), 0.0, std::max(0.0, frame.height() - rect.height()));
    watermark->setOrigin(QPointF(x, y));
    watermark->calculateRelativePosition();
}

void VQEditorView::mouseMoveEvent(QMouseEvent *event)
{
    if (!handlesMouse())
        return;
    const QPointF view = viewPointFromWidgetPoint(eventPoint(event));
    switch (d->gesture) {
    case Gesture::None:
        if (d->preset && d->preset->insertionModeEnabled() && hasImage())
            setCursor(Qt::CrossCursor);
        return;
    case Gesture::Moving: {
        const QPointF q = unscalePoint(view);
        // Points outside the picture are ignored: the pointer cannot drag a watermark off it.
        if (!VQPointInRect(q, scaledImageFrame()))
            return;
        const QRectF changed = d->preset->offsetWatermark(d->target, q.x() - d->last.x(), q.y() - d->last.y());
        // A tiled mark moves every tile across the photo.
        if (VQWatermarkTiling::of(d->target.get()).isEnabled())
            update();
        else
            update(widgetRectFromViewRect(scaleRect(changed), height()));
        d->last = q;
        return;
    }
    case Gesture::Resizing: {
        const QPointF origin = translatedOrigin();
        const QPointF q = unscalePoint(view);
        d->preset->resizeWatermark(d->target, d->handle, QPointF(q.x() - origin.x(), q.y() - origin.y()));
        update();
        return;
    }
    case Gesture::PendingDragOut: {
        const QPointF now = event->globalPosition();
        if (std::abs(std::abs(now.x()) - std::abs(d->pressScreen.x())) > kDragOutThreshold
            || std::abs(std::abs(now.y()) - std::abs(d->pressScreen.y())) > kDragOutThreshold) {
            d->gesture = Gesture::None;
            startDragOut();
        }
        return;
    }
    }
}

void VQEditorView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!handlesMouse() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Gesture ended = d->gesture;
    d->gesture = Gesture::None;
    d->target.reset();
    d->layerBelow = QImage();
    d->layerAbove = QImage();
    unsetCursor();
    if (d->preset && (ended == Gesture::Resizing || d->preset->insertionModeEnabled()))
        d->preset->cancelWatermarkInsert();
    if (d->gestureOpen) {
        d->gestureOpen = false;
        emit presetChangeEnded();
    }
    update();
}

void VQEditorView::leaveEvent(QEvent *event)
{
    if (d->gesture == Gesture::None)
        unsetCursor();
    QWidget::leaveEvent(event);
}

// MARK: Keys and the context menu

void VQEditorView::keyPressEvent(QKeyEvent *event)
{
    const VQPresetPtr preset = d->preset;
    if (!preset) {
        QWidget::keyPressEvent(event);
        return;
    }
    const double step = event->modifiers() & Qt::ShiftModifier ? 20.0 : 1.0;
    const VQWatermarkPtr selected = preset->selectedWatermark();
    const auto nudge = [&](double dx, double dy) {
        if (!selected)
            return;
        emit presetChangeBegan();
        const QRectF changed = preset->offsetWatermark(selected, dx, dy);
        emit presetChangeEnded();
        if (VQWatermarkTiling::of(selected.get()).isEnabled())
            update();
        else
            update(widgetRectFromViewRect(scaleRect(changed), height()));
    };
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (selected && selected == d->placedText)
            return;
        if (selected) {
            emit presetChangeBegan();
            preset->removeWatermark(selected);
            emit presetChangeEnded();
            emit presetShouldReloadWatermarks();
        }
        return;
    case Qt::Key_Escape:
        emit presetChangeBegan();
        preset->cancelWatermarkInsert();
        preset->enableEditingForWatermark(nullptr);
        emit presetChangeEnded();
        emit presetShouldReloadWatermarks();
        unsetCursor();
        update();
        return;
    case Qt::Key_Left: nudge(-step, 0); return;
    case Qt::Key_Right: nudge(step, 0); return;
    case Qt::Key_Down: nudge(0, -step); return;
    case Qt::Key_Up: nudge(0, step); return;
    default: QWidget::keyPressEvent(event); return;
    }
}

void VQEditorView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!hasImage() || !d->preset) {
        event->ignore();
        return;
    }
    const QPointF p = unscalePoint(viewPointFromWidgetPoint(event->pos()));
    VQWatermarkPtr hit;
    const bool found = d->preset->watermarkAtPoint(&hit, p, d->scale);
    emit presetShouldReloadWatermarks();
    update();
    if (!found || !hit)
        return;
    QMenu *menu = new QMenu(tr("Remove"), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(tr("Remove"));
    connect(remove, &QAction::triggered, this, &VQEditorView::removeSelectedWatermark);
    menu->popup(event->globalPos());
}

void VQEditorView::removeSelectedWatermark()
{
    if (!d->preset)
        return;
    if (const VQWatermarkPtr selected = d->preset->selectedWatermark()) {
        emit presetChangeBegan();
        d->preset->removeWatermark(selected);
        emit presetChangeEnded();
        emit presetShouldReloadWatermarks();
        update();
    }
}

// MARK: Drags

void VQEditorView::startDragOut()
{
    if (!hasImage() || !d->preset || d->path.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(new VQFileDragMimeData({{d->path, d->preset}}));
    const QImage thumbnail = createDragThumbnail();
    if (!thumbnail.isNull()) {
        drag->setPixmap(QPixmap::fromImage(thumbnail));
        drag->setHotSpot(QPoint(0, 0));
    }
    // Copies only; the application's own drop targets refuse what comes from inside it.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

namespace {

bool acceptsDrop(const QDropEvent *event)
{
    // Files from other programs only.
    return VQFileDragMimeData::acceptsDrop(event->mimeData(), event->source(), event->possibleActions());
}

} // namespace

void VQEditorView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQEditorView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VQEditorView::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QList<QUrl> urls = VQFileDragMimeData::externalFileURLs(event->mimeData());
    if (!urls.isEmpty())
        emit imagesDropped(urls);
}

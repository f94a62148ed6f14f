#include "graphics/VQGraphicsContext.h"

#include <QColorSpace>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool isFinite(double v) { return std::isfinite(v); }

bool isFiniteTransform(const QTransform &t)
{
    return isFinite(t.m11()) && isFinite(t.m12()) && isFinite(t.m21()) && isFinite(t.m22())
        && isFinite(t.dx()) && isFinite(t.dy()) && isFinite(t.m13()) && isFinite(t.m23())
        && isFinite(t.m33());
}

bool isFinitePoint(const QPointF &p) { return isFinite(p.x()) && isFinite(p.y()); }

bool isFiniteRect(const QRectF &r)
{
    return isFinite(r.x()) && isFinite(r.y()) && isFinite(r.width()) && isFinite(r.height());
}

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect.normalized());
    return path;
}

// One-dimensional Gaussian weights for a sigma in pixels, radius 3 sigma.
std::vector<float> gaussianKernel(double sigma)
{
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<float> k(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(double(i) * i) / (2.0 * sigma * sigma));
        k[size_t(i + radius)] = float(w);
        sum += w;
    }
    for (float &w : k)
        w = float(w / sum);
    return k;
}

// out[x] += in[x] * weight for x in [0, n), eight at a time so that the compiler turns them
// into vector instructions (each sum is the same as one at a time).
void addScaled(float *__restrict out, const float *__restrict in, int n, float weight)
{
    int x = 0;
    for (; x + 8 <= n; x += 8)
        for (int j = 0; j < 8; ++j)
            out[x + j] += in[x + j] * weight;
    for (; x < n; ++x)
        out[x] += in[x] * weight;
}

// Blurs a plane of alpha values in place with a separable Gaussian. Each output sums its
// taps in kernel order (taps off the plane left out), a tap at a time over a whole row so
// that the inner loops run along memory.
void blurPlane(std::vector<float> &plane, int w, int h, double sigma)
{
    if (sigma <= 0.05)
        return;
    const std::vector<float> k = gaussianKernel(sigma);
    const int r = int(k.size() / 2);
    std::vector<float> tmp(plane.size());
    for (int y = 0; y < h; ++y) {
        const float *row = plane.data() + size_t(y) * size_t(w);
        float *out = tmp.data() + size_t(y) * size_t(w);
        std::fill(out, out + w, 0.0f);
        for (int i = -r; i <= r; ++i) {
            const int x0 = std::max(0, -i), x1 = std::min(w, w - i); // 0 <= x + i < w
            if (x1 > x0)
                addScaled(out + x0, row + x0 + i, x1 - x0, k[size_t(i + r)]);
        }
    }
    for (int y = 0; y < h; ++y) {
        float *out = plane.data() + size_t(y) * size_t(w);
        std::fill(out, out + w, 0.0f);
        const int i0 = std::max(-r, -y), i1 = std::min(r, h - 1 - y);
        for (int i = i0; i <= i1; ++i)
            addScaled(out, tmp.data() + size_t(y + i) * size_t(w), w, k[size_t(i + r)]);
    }
}

} // namespace

struct VQGraphicsContext::State
{
    QTransform ctm; // user space -> base space (y up, device-independent units)
    double alpha = 1.0;
    QColor fillColor = Qt::black;
    QColor strokeColor = Qt::black;
    double lineWidth = 1.0;
    double dashPhase = 0.0;
    QVector<double> dashLengths;
    Qt::PenCapStyle cap = Qt::FlatCap;
    Qt::PenJoinStyle join = Qt::MiterJoin;
    double miterLimit = 10.0;
    QSizeF shadowOffset;
    double shadowBlur = 0.0;
    QColor shadowColor; // invalid: no shadow
    std::vector<QPainterPath> clips; // in base space; the clip is their intersection
    bool antialias = true;
};

struct VQGraphicsContext::Impl
{
    std::unique_ptr<QImage> image;     // bitmap contexts only
    std::unique_ptr<QPainter> owned;   // bitmap contexts only
    bool isBitmap = false;
    QPainter *painter = nullptr;
    double width = 0, height = 0, dpr = 1;
    QTransform outer;    // the painter's own transform when the context was made
    QTransform base;     // base space (y up) -> painter coordinates
    bool hasOuterClip = false;
    QPainterPath outerClip; // the painter's clip at creation, in outer coordinates
    State state;
    std::vector<State> stack;
    QPainterPath path; // the current path, in base space
    bool clipDirty = true;

    bool hasShadow() const
    {
        return state.shadowColor.isValid() && state.shadowColor.alpha() > 0;
    }

    void applyClip()
    {
        if (!clipDirty)
            return;
        clipDirty = false;
        if (!hasOuterClip && state.clips.empty()) {
            painter->setClipping(false);
            return;
        }
        bool first = true;
        if (hasOuterClip) {
            painter->setWorldTransform(outer);
            painter->setClipPath(outerClip, Qt::ReplaceClip);
            first = false;
        }
        painter->setWorldTransform(base);
        // Rectangles on whole device pixels clip the same as paths, and far faster.
        QRectF pixelRect;
        if (!hasOuterClip && wholePixelRect(&pixelRect)) {
            painter->setWorldTransform(QTransform());
            painter->setClipRect(pixelRect, Qt::ReplaceClip);
            return;
        }
        for (const QPainterPath &clip : state.clips) {
            painter->setClipPath(clip, first ? Qt::ReplaceClip : Qt::IntersectClip);
            first = false;
        }
    }

    // Whether every clip is an axis-aligned rectangle whose edges lie on whole device
    // pixels; if so, their intersection in device pixels.
    bool wholePixelRect(QRectF *result) const
    {
        if (!outer.isIdentity())
            return false;
        QRectF r;
        bool first = true;
        for (const QPainterPath &clip : state.clips) {
            const int n = clip.elementCount();
            if (n < 4 || n > 5)
                return false;
            for (int i = 0; i < n; ++i) {
                const QPainterPath::Element e = clip.elementAt(i);
                const QPainterPath::Element next = clip.elementAt((i + 1) % n);
                if (!(e.isMoveTo() || e.isLineTo()) || (e.x != next.x && e.y != next.y))
                    return false;
            }
            // Clips are kept in base space; the painter draws base space at dpr pixels a unit.
            const QRectF logical = base.mapRect(clip.boundingRect());
            const auto whole = [this](double v) { return std::abs(v * dpr - std::round(v * dpr)) < 1e-6; };
            if (!whole(logical.left()) || !whole(logical.top()) || !whole(logical.right()) || !whole(logical.bottom()))
                return false;
            r = first ? logical : r.intersected(logical);
            first = false;
        }
        if (first)
            return false;
        *result = r;
        return true;
    }

    // Puts the painter into the current state, drawing in the given space.
    void prepare(const QTransform &toBase)
    {
        applyClip();
        painter->setWorldTransform(toBase * base);
        painter->setOpacity(state.alpha);
        painter->setRenderHint(QPainter::Antialiasing, state.antialias);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // The scale from user units to device pixels, for cosmetic pens.
    double deviceScale() const
    {
        return std::sqrt(std::abs(state.ctm.determinant())) * dpr;
    }

    QPen makePen() const
    {
        QPen pen(state.strokeColor);
        pen.setCapStyle(state.cap);
        // Past the miter limit Quartz bevels the join; Qt's plain miter would be clipped.
        pen.setJoinStyle(state.join == Qt::MiterJoin ? Qt::SvgMiterJoin : state.join);
        pen.setMiterLimit(state.miterLimit);
        const bool hairline = state.lineWidth <= 0;
        pen.setWidthF(hairline ? 0.0 : state.lineWidth);
        pen.setCosmetic(hairline);
        if (!state.dashLengths.isEmpty()) {
            // Qt measures dashes in pen widths; Quartz in user units. A hairline is one
            // device pixel wide, so its pattern is in device pixels.
            const double unit = hairline ? 1.0 / std::max(deviceScale(), 1e-9) : state.lineWidth;
            QVector<qreal> pattern;
            for (double len : state.dashLengths)
                pattern.append(std::max(len / unit, 1e-4));
            if (pattern.size() % 2)
                pattern += pattern; // an odd list repeats with on and off swapped
            pen.setDashPattern(pattern);
            pen.setDashOffset(state.dashPhase / unit);
        }
        return pen;
    }

    // The area that can be painted, in base space.
    QPolygonF surfaceInBase() const
    {
        QRectF device;
        if (isBitmap) {
            device = QRectF(0, 0, width, height);
        } else {
            QPaintDevice *pd = painter->device();
            const double w = pd ? pd->width() : width;
            const double h = pd ? pd->height() : height;
            const bool pixels = pd && (pd->devType() == QInternal::Image
                                       || pd->devType() == QInternal::Pixmap);
            const double ratio = pixels && pd->devicePixelRatio() > 0 ? pd->devicePixelRatio() : 1.0;
            device = outer.inverted().mapRect(QRectF(0, 0, w / ratio, h / ratio));
        }
        // device is in outer coordinates; flip back to base space.
        const QTransform flip(1, 0, 0, -1, 0, height);
        return flip.inverted().map(QPolygonF(device));
    }

    // The area a shape covering the given base-space rectangle paints, clipped.
    QRectF paintableBounds() const
    {
        QRectF r = surfaceInBase().boundingRect();
        for (const QPainterPath &clip : state.clips)
            r = r.intersected(clip.boundingRect());
        return r;
    }

    // Draws a shape with the current shadow under it (if any). shapeBase is the shape's
    // bounding box in base space; draw paints the shape with the painter prepared.
    template <typename Draw>
    void drawShape(const QRectF &shapeBase, const QTransform &toBase, Draw draw)
    {
        if (hasShadow())
            drawShadow(shapeBase, toBase, draw);
        prepare(toBase);
        draw();
    }

    template <typename Draw>
    void drawShadow(const QRectF &shapeBase, const QTransform &toBase, Draw draw);
};

template <typename Draw>
void VQGraphicsContext::Impl::drawShadow(const QRectF &shapeBase, const QTransform &toBase, Draw draw)
{
    // Work in base space at device resolution: blur is in base units, sigma about blur / 2.
    const double sigma = std::max(0.0, state.shadowBlur) / 2.0;
    const double margin = std::ceil(3.0 * sigma) + 1.0;
    const QPointF offset(state.shadowOffset.width(), state.shadowOffset.height());
    if (!isFinitePoint(offset) || !isFinite(sigma) || shapeBase.isEmpty())
        return;
    // Only the part of the shadow that can land on the paintable area is computed.
    QRectF box = shapeBase.adjusted(-margin, -margin, margin, margin);
    box = box.intersected(paintableBounds().translated(-offset).adjusted(-margin, -margin, margin, margin));
    if (box.isEmpty())
        return;
    box = QRectF(QPointF(std::floor(box.left()), std::floor(box.top())),
                 QPointF(std::ceil(box.right()), std::ceil(box.bottom())));
    const int pw = int(std::ceil(box.width() * dpr));
    const int ph = int(std::ceil(box.height() * dpr));
    if (pw <= 0 || ph <= 0 || double(pw) * double(ph) > 64.0 * 1024 * 1024)
        return;
    QImage buffer(pw, ph, QImage::Format_ARGB32_Premultiplied);
    if (buffer.isNull())
        return;
    buffer.fill(Qt::transparent);

    // Render the shape alone, opaque, into the buffer: base space -> buffer pixels.
    const QTransform baseToBuffer = QTransform::fromTranslate(-box.left(), -box.bottom())
        * QTransform(dpr, 0, 0, -dpr, 0, 0);
    {
        QPainter *saved = painter;
        QPainter bp(&buffer);
        bp.setRenderHint(QPainter::Antialiasing, state.antialias);
        bp.setRenderHint(QPainter::SmoothPixmapTransform, true);
        bp.setWorldTransform(toBase * baseToBuffer);
        painter = &bp;
        draw();
        painter = saved;
    }

    std::vector<float> plane(size_t(pw) * size_t(ph));
    for (int y = 0; y < ph; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(buffer.constScanLine(y));
        for (int x = 0; x < pw; ++x)
            plane[size_t(y) * size_t(pw) + size_t(x)] = float(qAlpha(row[x])) / 255.0f;
    }
    blurPlane(plane, pw, ph, sigma * dpr);
    const QColor c = state.shadowColor.toRgb();
    const double ca = c.alphaF();
    const double red = c.redF(), green = c.greenF(), blue = c.blueF();
    // std::lround for values that are not negative, without the library call.
    const auto nearest = [](double v) {
        const int i = int(v);
        return v - i >= 0.5 ? i + 1 : i;
    };
    for (int y = 0; y < ph; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(buffer.scanLine(y));
        const float *alphas = plane.data() + size_t(y) * size_t(pw);
        for (int x = 0; x < pw; ++x) {
            const double a = std::clamp(double(alphas[x]) * ca, 0.0, 1.0);
            row[x] = a > 0 ? qRgba(nearest(red * a * 255), nearest(green * a * 255),
                                   nearest(blue * a * 255), nearest(a * 255))
                           : 0;
        }
    }
    buffer.setDevicePixelRatio(dpr);

    // The shadow lands offset in base space (y up), drawn upright.
    prepare(QTransform());
    const QRectF target = box.translated(offset);
    painter->translate(0, target.top() + target.bottom());
    painter->scale(1, -1);
    painter->drawImage(target, buffer);
}

std::unique_ptr<VQGraphicsContext> VQGraphicsContext::createBitmapContext(int width, int height,
                                                                           QImage::Format format)
{
    if (width <= 0 || height <= 0 || format == QImage::Format_Invalid)
        return nullptr;
    auto image = std::make_unique<QImage>(width, height, format);
    if (image->isNull())
        return nullptr;
    image->fill(Qt::transparent);
    return createOnBitmap(std::move(image));
}

std::unique_ptr<VQGraphicsContext> VQGraphicsContext::createBitmapContextWithImage(QImage image,
                                                                                    QImage::Format format)
{
    if (image.isNull() || format == QImage::Format_Invalid)
        return nullptr;
    const bool reinterpret = image.format() == QImage::Format_RGB32 && format == QImage::Format_ARGB32_Premultiplied;
    if (image.format() != format && !reinterpret)
        image.convertTo(format);
    // A fresh image over the same pixels, so that the picture's metadata stays behind. The
    // picture lives on as the owner of the pixels until the last image using them is gone.
    auto *owner = new QImage(std::move(image));
    uchar *pixels = owner->bits(); // copies only pixels that are shared
    if (!pixels) {
        delete owner;
        return nullptr;
    }
    auto bitmap = std::make_unique<QImage>(
        pixels, owner->width(), owner->height(), owner->bytesPerLine(), format,
        [](void *info) { delete static_cast<QImage *>(info); }, owner);
    if (bitmap->isNull())
        return nullptr;
    bitmap->setColorSpace(owner->colorSpace());
    if (!owner->colorTable().isEmpty())
        bitmap->setColorTable(owner->colorTable());
    return createOnBitmap(std::move(bitmap));
}

std::unique_ptr<VQGraphicsContext> VQGraphicsContext::createOnBitmap(std::unique_ptr<QImage> image)
{
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(image.get())) {
        qWarning("VQGraphicsContext: cannot draw into a bitmap of format %d.", int(image->format()));
        return nullptr;
    }
    const int width = image->width(), height = image->height();
    std::unique_ptr<VQGraphicsContext> ctx(new VQGraphicsContext(painter.get(), height, 1.0));
    ctx->d->image = std::move(image);
    ctx->d->owned = std::move(painter);
    ctx->d->width = width;
    ctx->d->isBitmap = true;
    return ctx;
}

VQGraphicsContext::VQGraphicsContext(QPainter *painter, double height, double devicePixelRatio)
    : d(std::make_unique<Impl>())
{
    if (!painter) {
        // Nothing to draw on: draw into a scrap pixel instead of crashing.
        qWarning("VQGraphicsContext: created without a painter; drawing goes nowhere.");
        d->image = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
        d->owned = std::make_unique<QPainter>(d->image.get());
        painter = d->owned.get();
    }
    d->painter = painter;
    d->height = isFinite(height) ? height : 0.0;
    d->dpr = isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    painter->save();
    d->outer = painter->worldTransform();
    d->hasOuterClip = painter->hasClipping();
    if (d->hasOuterClip)
        d->outerClip = painter->clipPath();
    d->base = QTransform(1, 0, 0, -1, 0, d->height) * d->outer;
    if (QPaintDevice *pd = painter->device()) {
        const bool pixels = pd->devType() == QInternal::Image || pd->devType() == QInternal::Pixmap;
        const double ratio = pixels && pd->devicePixelRatio() > 0 ? pd->devicePixelRatio() : 1.0;
        d->width = pd->width() / ratio;
    }
}

VQGraphicsContext::~VQGraphicsContext()
{
    if (d->painter && d->painter->isActive())
        d->painter->restore();
    if (d->owned)
        d->owned->end();
}

QImage VQGraphicsContext::createImage() const
{
    if (!d->isBitmap)
        return QImage();
    return d->image->copy();
}

QImage VQGraphicsContext::takeImage()
{
    if (!d->isBitmap)
        return QImage();
    // The painter lets go of the bitmap before it is handed out; later drawing lands on a
    // scrap pixel.
    d->owned->restore();
    d->owned->end();
    QImage result = std::move(*d->image);
    d->image = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    d->owned->begin(d->image.get());
    d->owned->save(); // balanced by the destructor's restore
    d->isBitmap = false;
    d->clipDirty = true;
    return result;
}

QImage *VQGraphicsContext::bitmap()
{
    return d->isBitmap ? d->image.get() : nullptr;
}

double VQGraphicsContext::width() const { return d->width; }
double VQGraphicsContext::height() const { return d->height; }
double VQGraphicsContext::devicePixelRatio() const { return d->dpr; }

void VQGraphicsContext::saveGState()
{
    d->stack.push_back(d->state);
}

void VQGraphicsContext::restoreGState()
{
    if (d->stack.empty()) {
        qWarning("VQGraphicsContext: restoreGState without a saved state ignored.");
        return;
    }
    const bool clipChanged = d->stack.back().clips.size() != d->state.clips.size();
    d->state = std::move(d->stack.back());
    d->stack.pop_back();
    if (clipChanged)
        d->clipDirty = true;
}

void VQGraphicsContext::concatCTM(const QTransform &transform)
{
    if (!isFiniteTransform(transform)) {
        qWarning("VQGraphicsContext: non-finite transform ignored.");
        return;
    }
    d->state.ctm = transform * d->state.ctm;
}

void VQGraphicsContext::translateCTM(double tx, double ty)
{
    concatCTM(QTransform::fromTranslate(tx, ty));
}

void VQGraphicsContext::scaleCTM(double sx, double sy)
{
    concatCTM(QTransform::fromScale(sx, sy));
}

void VQGraphicsContext::rotateCTM(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    concatCTM(QTransform(c, s, -s, c, 0, 0));
}

QTransform VQGraphicsContext::getCTM() const
{
    return d->state.ctm * QTransform::fromScale(d->dpr, d->dpr);
}

void VQGraphicsContext::setAlpha(double alpha)
{
    if (!isFinite(alpha))
        return;
    d->state.alpha = std::clamp(alpha, 0.0, 1.0);
}

double VQGraphicsContext::alpha() const { return d->state.alpha; }

void VQGraphicsContext::setFillColor(const QColor &color)
{
    d->state.fillColor = color.isValid() ? color : QColor(Qt::transparent);
}

void VQGraphicsContext::setStrokeColor(const QColor &color)
{
    d->state.strokeColor = color.isValid() ? color : QColor(Qt::transparent);
}

void VQGraphicsContext::setLineWidth(double width)
{
    if (!isFinite(width) || width < 0) {
        qWarning("VQGraphicsContext: invalid line width ignored.");
        return;
    }
    d->state.lineWidth = width;
}

double VQGraphicsContext::lineWidth() const { return d->state.lineWidth; }

void VQGraphicsContext::setLineDash(double phase, const QVector<double> &lengths)
{
    double sum = 0;
    for (double len : lengths) {
        if (!isFinite(len) || len < 0) {
            qWarning("VQGraphicsContext: invalid dash lengths; drawing solid.");
            d->state.dashLengths.clear();
            d->state.dashPhase = 0;
            return;
        }
        sum += len;
    }
    if (sum <= 0) { // nothing to alternate: solid
        d->state.dashLengths.clear();
        d->state.dashPhase = 0;
        return;
    }
    d->state.dashLengths = lengths;
    d->state.dashPhase = isFinite(phase) ? phase : 0.0;
}

void VQGraphicsContext::setLineCap(Qt::PenCapStyle cap)
{
    if (cap == Qt::FlatCap || cap == Qt::SquareCap || cap == Qt::RoundCap)
        d->state.cap = cap;
}

void VQGraphicsContext::setLineJoin(Qt::PenJoinStyle join)
{
    if (join == Qt::MiterJoin || join == Qt::BevelJoin || join == Qt::RoundJoin
        || join == Qt::SvgMiterJoin)
        d->state.join = join;
}

void VQGraphicsContext::setMiterLimit(double limit)
{
    if (isFinite(limit) && limit > 0)
        d->state.miterLimit = limit;
}

void VQGraphicsContext::setShouldAntialias(bool antialias)
{
    d->state.antialias = antialias;
}

void VQGraphicsContext::setShadow(const QSizeF &offset, double blur, const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0 || !isFinite(offset.width())
        || !isFinite(offset.height()) || !isFinite(blur)) {
        d->state.shadowOffset = QSizeF();
        d->state.shadowBlur = 0;
        d->state.shadowColor = QColor();
        return;
    }
    d->state.shadowOffset = offset;
    d->state.shadowBlur = std::max(0.0, blur);
    d->state.shadowColor = color;
}

void VQGraphicsContext::beginPath()
{
    d->path = QPainterPath();
}

void VQGraphicsContext::addPath(const VQPath &path)
{
    d->path.addPath(d->state.ctm.map(path.painterPath()));
}

void VQGraphicsContext::moveToPoint(const QPointF &p)
{
    if (isFinitePoint(p))
        d->path.moveTo(d->state.ctm.map(p));
}

void VQGraphicsContext::addLineToPoint(const QPointF &p)
{
    if (d->path.elementCount() == 0 || !isFinitePoint(p))
        return; // no current point
    d->path.lineTo(d->state.ctm.map(p));
}

void VQGraphicsContext::addCurveToPoint(const QPointF &control1, const QPointF &control2,
                                        const QPointF &end)
{
    if (d->path.elementCount() == 0 || !isFinitePoint(control1) || !isFinitePoint(control2)
        || !isFinitePoint(end))
        return;
    const QTransform &m = d->state.ctm;
    d->path.cubicTo(m.map(control1), m.map(control2), m.map(end));
}

void VQGraphicsContext::addRect(const QRectF &rect)
{
    if (isFiniteRect(rect))
        d->path.addPath(d->state.ctm.map(rectPath(rect)));
}

void VQGraphicsContext::addEllipseInRect(const QRectF &rect)
{
    if (!isFiniteRect(rect))
        return;
    QPainterPath e;
    e.addEllipse(rect.normalized());
    d->path.addPath(d->state.ctm.map(e));
}

void VQGraphicsContext::closePath()
{
    d->path.closeSubpath();
}

bool VQGraphicsContext::isPathEmpty() const
{
    return d->path.elementCount() == 0;
}

void VQGraphicsContext::strokePath()
{
    QPainterPath devicePath = std::exchange(d->path, QPainterPath());
    if (devicePath.elementCount() == 0)
        return;
    // Stroke in the current user space so that width and dashes follow the CTM.
    bool invertible = false;
    const QTransform inverse = d->state.ctm.inverted(&invertible);
    if (!invertible)
        return;
    const QPainterPath userPath = inverse.map(devicePath);
    const QPen pen = d->makePen();
    const QTransform ctm = d->state.ctm;
    QRectF bounds = devicePath.boundingRect();
    if (d->hasShadow()) {
        QPainterPathStroker stroker(pen);
        bounds = ctm.map(stroker.createStroke(userPath)).boundingRect();
        if (pen.isCosmetic())
            bounds.adjust(-1, -1, 1, 1);
    }
    d->drawShape(bounds, ctm, [&] {
        d->painter->setPen(pen);
        d->painter->setBrush(Qt::NoBrush);
        d->painter->drawPath(userPath);
    });
}

void VQGraphicsContext::fillPath(FillRule rule)
{
    QPainterPath devicePath = std::exchange(d->path, QPainterPath());
    if (devicePath.elementCount() == 0)
        return;
    devicePath.setFillRule(rule == EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    const QColor color = d->state.fillColor;
    d->drawShape(devicePath.boundingRect(), QTransform(), [&] {
        d->painter->setPen(Qt::NoPen);
        d->painter->setBrush(color);
        d->painter->drawPath(devicePath);
    });
}

void VQGraphicsContext::strokeRect(const QRectF &rect)
{
    if (!isFiniteRect(rect))
        return;
    const QPainterPath saved = std::exchange(d->path, d->state.ctm.map(rectPath(rect)));
    strokePath();
    d->path = saved;
}

void VQGraphicsContext::fillRect(const QRectF &rect)
{
    if (!isFiniteRect(rect))
        return;
    const QPainterPath saved = std::exchange(d->path, d->state.ctm.map(rectPath(rect)));
    fillPath(NonZero);
    d->path = saved;
}

void VQGraphicsContext::strokeEllipseInRect(const QRectF &rect)
{
    beginPath();
    addEllipseInRect(rect);
    strokePath();
}

void VQGraphicsContext::fillEllipseInRect(const QRectF &rect)
{
    beginPath();
    addEllipseInRect(rect);
    fillPath(NonZero);
}

void VQGraphicsContext::clearRect(const QRectF &rect)
{
    if (!isFiniteRect(rect))
        return;
    d->prepare(d->state.ctm);
    d->painter->setOpacity(1.0);
    d->painter->setCompositionMode(QPainter::CompositionMode_Clear);
    d->painter->fillPath(rectPath(rect), Qt::black);
    d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void VQGraphicsContext::clipToRect(const QRectF &rect)
{
    d->state.clips.push_back(isFiniteRect(rect) ? d->state.ctm.map(rectPath(rect)) : QPainterPath());
    d->clipDirty = true;
}

void VQGraphicsContext::clipToPath(FillRule rule)
{
    QPainterPath clip = std::exchange(d->path, QPainterPath());
    clip.setFillRule(rule == EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    // An empty path leaves nothing to draw into.
    d->state.clips.push_back(clip);
    d->clipDirty = true;
}

void VQGraphicsContext::drawLinearGradient(const VQGradient &gradient, const QPointF &start,
                                           const QPointF &end, int options)
{
    const QVector<QColor> &colors = gradient.colors();
    const QVector<double> &locations = gradient.locations();
    if (colors.isEmpty() || !isFinitePoint(start) || !isFinitePoint(end))
        return;
    const QPointF axis = end - start;
    const double length = std::hypot(axis.x(), axis.y());
    if (!(length > 0))
        return;

    // Gradient frame: t along the axis from start, s across it; frame -> user space.
    const QPointF u = axis / length;
    const QTransform frameToUser(u.x(), u.y(), -u.y(), u.x(), start.x(), start.y());
    const QTransform frameToBase = frameToUser * d->state.ctm;
    bool invertible = false;
    const QTransform baseToFrame = frameToBase.inverted(&invertible);
    if (!invertible)
        return;

    const QRectF area = d->paintableBounds();
    if (area.isEmpty())
        return;
    QRectF band = baseToFrame.map(QPolygonF(area)).boundingRect().adjusted(-1, -1, 1, 1);
    if (!(options & DrawsBeforeStart))
        band.setLeft(std::max(band.left(), 0.0));
    if (!(options & DrawsAfterEnd))
        band.setRight(std::min(band.right(), length));
    if (band.width() <= 0 || band.height() <= 0)
        return;

    QVector<std::pair<double, QColor>> stops;
    for (int i = 0; i < colors.size(); ++i) {
        const double loc = i < locations.size() && isFinite(locations[i]) ? locations[i] : 0.0;
        stops.append({std::clamp(loc, 0.0, 1.0), colors[i].isValid() ? colors[i] : QColor(Qt::transparent)});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QLinearGradient linear(QPointF(0, 0), QPointF(length, 0));
    QGradientStops qstops;
    for (const auto &stop : stops)
        qstops.append(QGradientStop(stop.first, stop.second));
    linear.setStops(qstops);
    linear.setSpread(QGradient::PadSpread);

    d->prepare(frameToBase);
    d->painter->setPen(Qt::NoPen);
    d->painter->setBrush(linear);
    d->painter->drawRect(band);
}

void VQGraphicsContext::drawImage(const QRectF &rect, const QImage &image)
{
    if (image.isNull() || !isFiniteRect(rect))
        return;
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return;
    // The image's top row goes to the top of the rectangle (maxY) in y-up space.
    const QTransform upright = QTransform(1, 0, 0, -1, 0, r.top() + r.bottom()) * d->state.ctm;
    d->drawShape(d->state.ctm.mapRect(r), upright, [&] {
        d->painter->drawImage(r, image);
    });
}

QPainter *VQGraphicsContext::painter()
{
    d->prepare(d->state.ctm);
    d->painter->setPen(d->makePen());
    d->painter->setBrush(d->state.fillColor);
    // The caller may change the clip; set it afresh before the next drawing.
    d->clipDirty = true;
    return d->painter;
}

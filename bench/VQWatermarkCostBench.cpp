// What a watermark's own work costs: pixellation and drop shadows are bounded by the
// watermark's footprint, so doubling the watermark's area about doubles the time, and the
// photo's size does not matter.
//
// Each kernel draws one watermark onto a photo-sized canvas. Arguments: the photo's width
// (height 3/4 of it) and the watermark's width (height 3/4 of it); successive watermark
// widths grow by √2, doubling the area. The "area" counter is the watermark's area in
// pixels; "per_px" is the time divided by it.

#include "graphics/VQGraphicsContext.h"
#include "model/VQImageWatermark.h"
#include "model/VQPixellateWatermark.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <memory>

namespace {

QImage noisePhoto(int w, int h)
{
    QImage photo(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(11);
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(int(random.bounded(256)), (x * 3) % 256, (y * 5) % 256);
    }
    return photo;
}

struct Canvas {
    std::unique_ptr<VQGraphicsContext> context;
    QImage snapshot;
};

Canvas photoCanvas(int width)
{
    const int height = width * 3 / 4;
    Canvas canvas;
    canvas.context = VQGraphicsContext::createBitmapContext(width, height);
    canvas.context->drawImage(QRectF(0, 0, width, height), noisePhoto(width, height));
    canvas.snapshot = canvas.context->createImage();
    return canvas;
}

void setCounters(benchmark::State &state, double area)
{
    state.counters["area"] = area;
    state.counters["per_px"] = benchmark::Counter(area, benchmark::Counter::kIsIterationInvariantRate
                                                            | benchmark::Counter::kInvert);
}

void BM_Pixellate(benchmark::State &state)
{
    const int photoWidth = int(state.range(0));
    const int w = int(state.range(1)), h = w * 3 / 4;
    Canvas canvas = photoCanvas(photoWidth);
    auto watermark = VQPixellateWatermark::pixellateWatermark();
    watermark->setShouldUseRelativePosition(false);
    watermark->setShouldUseRelativeSize(false);
    watermark->setOrigin(QPointF(photoWidth / 4, photoWidth / 8));
    watermark->setSize(QSizeF(w, h));
    watermark->setBounds(QRectF(0, 0, photoWidth, photoWidth * 3 / 4));
    watermark->setImage(canvas.snapshot);
    for (auto _ : state)
        watermark->renderInContext(*canvas.context);
    setCounters(state, double(w) * h);
}

void BM_Shadow(benchmark::State &state)
{
    const int photoWidth = int(state.range(0));
    const int w = int(state.range(1)), h = w * 3 / 4;
    Canvas canvas = photoCanvas(photoWidth);
    QImage logo(1200, 900, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(30, 90, 200, 200));
    auto watermark = VQImageWatermark::imageWatermark();
    watermark->setShouldUseRelativePosition(false);
    watermark->setShouldUseRelativeSize(false);
    watermark->setBounds(QRectF(0, 0, photoWidth, photoWidth * 3 / 4));
    watermark->setImage(logo);
    watermark->setOrigin(QPointF(photoWidth / 4, photoWidth / 8));
    watermark->setSize(QSizeF(w, h));
    watermark->setShadow(0.8);
    watermark->internalImage(); // decoded once, as a batch does
    for (auto _ : state)
        watermark->renderInContext(*canvas.context);
    setCounters(state, double(w) * h);
}

void watermarkSizes(benchmark::internal::Benchmark *b)
{
    for (const int photo : {2000, 6000})
        for (const int w : {200, 283, 400, 566, 800})
            b->Args({photo, w});
}

BENCHMARK(BM_Pixellate)->Apply(watermarkSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Shadow)->Apply(watermarkSizes)->Unit(benchmark::kMicrosecond);

} // namespace

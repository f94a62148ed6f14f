// What the editor canvas costs a person: a 1600 × 1000 canvas showing a 24-megapixel camera
// JPEG with a preset of ten watermarks (shadowed texts, an image, two pixellates, an arrow,
// shapes, a strikethrough), on the offscreen platform at device pixel ratio 1.
//
// BM_CanvasRepaint times, in one run:
//   full_ms  a repaint of the whole canvas (the backdrop copied, every watermark drawn);
//   move_ms  one step of a drag: the pointer moved by a point over a shadowed text, and the
//            area the canvas repaints for it (its old and new rectangles, grown by 10 points);
//   step_ms  the undo history recording one step of an action on the current preset (a move),
//            with a store of ten presets of ten watermarks, saving included;
//   store_step_ms  the same for an action on the list of presets (a rename);
//   save_ms  the store's save that each step asks for, alone (part of both figures above);
// Times are the main thread's processor time, so that a busy machine does not inflate them;
// with move_per_full = move / full (target at most 0.25), full_per_frame = full / 16.7 ms
// (target at most 1), step_per_full and store_step_per_full (targets at most 0.1).
//
// BM_CanvasThumbnail times, interleaved:
//   picture_ms  a new source shown: the view's picture made (reduced-size decode) and the
//               canvas geometry worked out;
//   decode_ms   the same reduced-size decode alone;
// with ratio = picture / decode (target at most 1.2).

#include "VQAllKindsPreset.h"
#include "VQBenchPhoto.h"
#include "editor/VQEditorView.h"
#include "imageio/VQImageSource.h"
#include "model/VQGraphicsUtilities.h"
#include "base/VQRect.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQWatermarkRendering.h"
#include "VQUndoHistory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <cmath>
#include <ctime>

namespace {

constexpr QSize kCanvasSize(1600, 1000);

const QString &photoPath()
{
    static QTemporaryDir *folder = new QTemporaryDir;
    static const QString path = [] {
        const QString p = QDir(folder->path()).filePath(QStringLiteral("canvas-24mp.jpg"));
        return VQBenchPhoto::writeJPEG(p, 6000, 4000, 7, 1, true) ? p : QString();
    }();
    return path;
}

// Milliseconds of this thread's processor time since start(): on a busy machine the wall
// clock counts other processes too, the thread's own time does not.
class ThreadTimer
{
public:
    void start() { m_start = now(); }
    double elapsedMs() const { return (now() - m_start) / 1e6; }

private:
    static double now()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    }
    double m_start = 0;
};

void BM_CanvasRepaint(benchmark::State &state)
{
    if (photoPath().isEmpty()) {
        state.SkipWithError("no photo");
        return;
    }
    VQEditorView view;
    view.resize(kCanvasSize);
    const VQPresetPtr preset = VQCreateTenWatermarkPreset();
    view.setPreset(preset);
    view.setSource(VQImageSource::createWithURL(photoPath()), photoPath()); // hidden: made at once
    view.show();
    for (int i = 0; i < 200 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    view.repaint();
    // The text at the lower right is the one being moved: the dearest kind, with its shadow.
    const VQWatermarkPtr moved = preset->watermarkAtIndex(preset->numberOfWatermarks() - 6);
    const QRectF at = moved->frame(); // canvas units, set by the first paint
    const QPointF centre = VQRectCenter(QRectF(at.x() * view.scale(), at.y() * view.scale(),
                                               at.width() * view.scale(), at.height() * view.scale()));
    QPointF pointer(centre.x(), view.height() - centre.y());

    double full = 0, move = 0;
    ThreadTimer timer;
    for (auto _ : state) {
        timer.start();
        view.repaint();
        full += timer.elapsedMs();
    }
    // As many steps of a drag: the pointer moves by a point and the canvas repaints what it
    // asks for.
    QMouseEvent press(QEvent::MouseButtonPress, pointer, view.mapToGlobal(pointer), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &press); // selects the watermark and starts the drag
    QApplication::processEvents();
    int step = 1;
    for (qint64 i = 0; i < qint64(state.iterations()); ++i) {
        timer.start();
        pointer.rx() += step;
        QMouseEvent drag(QEvent::MouseMove, pointer, view.mapToGlobal(pointer), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&view, &drag);
        QApplication::processEvents();
        move += timer.elapsedMs();
        step = -step;
    }
    QMouseEvent release(QEvent::MouseButtonRelease, pointer, view.mapToGlobal(pointer), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&view, &release);

    // The undo history over a store of ten presets of ten watermarks, in a container of its own.
    QTemporaryDir container;
    const QByteArray previousContainer = qgetenv("QUILLON_CONTAINER");
    qputenv("QUILLON_CONTAINER", QFile::encodeName(container.path()));
    double recording = 0, storeStep = 0, save = 0;
    {
        auto store = std::make_shared<VQPresetManager>(false);
        while (store->count() > 0)
            store->removeObjectFromPresetsAtIndex(0);
        for (int i = 0; i < 10; ++i)
            store->insertObject(VQCreateTenWatermarkPreset(), i);
        const VQPresetPtr current = store->presetAtIndex(0);
        for (const VQPresetPtr &p : store->allPresets())
            p->setWatermarkBounds(view.scaledImageFrame());
        VQUndoHistory history(store);
        history.setCurrentPresetProvider([current] { return current; });
        const VQWatermarkPtr nudged = current->watermarkAtIndex(0);
        for (qint64 i = 0; i < qint64(state.iterations()); ++i) {
            timer.start();
            history.beginStep();
            nudged->offsetOriginBy(i % 2 ? -1 : 1, 0);
            history.endStep();
            recording += timer.elapsedMs();
            timer.start();
            history.beginStoreStep();
            current->setName(QStringLiteral("Preset %1").arg(i));
            history.endStep();
            storeStep += timer.elapsedMs();
        }
        // The save each step asks for, alone (its snapshot of the store is taken here).
        for (qint64 i = 0; i < qint64(state.iterations()); ++i) {
            timer.start();
            store->savePresets();
            save += timer.elapsedMs();
        }
        store->waitForPendingSaves();
    }
    if (previousContainer.isNull())
        qunsetenv("QUILLON_CONTAINER");
    else
        qputenv("QUILLON_CONTAINER", previousContainer);

    const double n = double(state.iterations());
    state.counters["step_ms"] = recording / n;
    state.counters["store_step_ms"] = storeStep / n;
    state.counters["step_per_full"] = recording / full;
    state.counters["store_step_per_full"] = storeStep / full;
    state.counters["save_ms"] = save / n;
    state.counters["full_ms"] = full / n;
    state.counters["move_ms"] = move / n;
    state.counters["move_per_full"] = move / full;
    state.counters["full_per_frame"] = (full / n) / (1000.0 / 60.0);
}
BENCHMARK(BM_CanvasRepaint)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_CanvasThumbnail(benchmark::State &state)
{
    if (photoPath().isEmpty()) {
        state.SkipWithError("no photo");
        return;
    }
    VQEditorView view; // hidden: the picture is made at once, so it can be timed
    view.resize(kCanvasSize);
    view.setPreset(VQCreateTenWatermarkPreset());
    double picture = 0, decode = 0;
    ThreadTimer timer;
    for (auto _ : state) {
        {
            const auto source = VQImageSource::createWithURL(photoPath());
            timer.start();
            view.setSource(source, photoPath());
            benchmark::DoNotOptimize(view.image());
            picture += timer.elapsedMs();
            view.setSource(nullptr);
        }
        {
            const auto source = VQImageSource::createWithURL(photoPath());
            timer.start();
            // What the view asks for: the picture at the size it is shown.
            const QImage alone = source->createThumbnail(1500);
            benchmark::DoNotOptimize(alone);
            decode += timer.elapsedMs();
        }
    }
    const double n = double(state.iterations());
    state.counters["picture_ms"] = picture / n;
    state.counters["decode_ms"] = decode / n;
    state.counters["ratio"] = picture / decode;
}
BENCHMARK(BM_CanvasThumbnail)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

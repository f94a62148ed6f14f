// What a saved photo costs against the libraries' own floor.
//
// A 24-megapixel camera JPEG (6000 × 4000, quality 90, EXIF with GPS) is rendered the way a
// batch saves it — read, decoded at reduced size, drawn upright into one canvas, stamped with
// a shadowed text watermark, encoded at quality 90 with its metadata — into a 3000 × 2000
// output (a preset resizing by 50 %). In the same run, interleaved with it so that both see
// the same machine, the floor: the same file read with QImageReader::setScaledSize(3000 × 2000)
// and encoded as JPEG at quality 90, nothing else.
//
// Counters: render_ms and floor_ms per image, ratio = render / floor (target: at most 1.5),
// and render_peak_MiB / floor_peak_MiB, the memory each one adds at its peak, measured in a
// process of its own (quillon_bench --peak-probe). A decode of the whole 24 MP picture alone
// would add 91.6 MiB; the kernel fails when the render's peak reaches that.

#include "VQRenderBench.h"

#include "VQBenchPhoto.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQWatermarkRendering.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <malloc.h>

namespace {

constexpr int kPhotoWidth = 6000, kPhotoHeight = 4000;
constexpr QSize kOutputSize(3000, 2000);

struct Photo {
    QTemporaryDir folder;
    QString path;
};

const Photo &photo24()
{
    static Photo *photo = [] {
        auto p = new Photo;
        p->path = QDir(p->folder.path()).filePath(QStringLiteral("photo-24mp.jpg"));
        if (!VQBenchPhoto::writeJPEG(p->path, kPhotoWidth, kPhotoHeight, 24, 1, true))
            p->path.clear();
        return p;
    }();
    return *photo;
}

std::shared_ptr<VQPreset> halfSizePreset()
{
    auto preset = VQPreset::presetWithName(QStringLiteral("Bench"));
    preset->setShouldResize(true);
    preset->setResizeConstraint(VQResizeConstraintLongerSide);
    preset->setResizeMethod(VQResizeMethodPercentage);
    preset->setResizeValue(50);
    auto text = VQTextWatermark::textWatermark();
    text->setStringValue(QStringLiteral("© Quillon Bench 2024"));
    text->setFontColor(QColor(Qt::white));
    text->setShadow(0.8);
    text->setShouldUseDynamicFontSize(true);
    text->setShouldUseRelativePosition(true);
    text->setShouldUseRelativeSize(true);
    text->setRelativeQuadrant(VQRelativeQuadrantBottomRight);
    text->setRelativePosition(QPointF(0.03, 0.03));
    text->setRelativeSize(QSizeF(0.34, 0.06));
    preset->addWatermark(text);
    return preset;
}

// Kilobytes of a "VmRSS"/"VmHWM" line of /proc/self/status.
long statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Runs work once and answers the memory it added at its peak, in KiB (-1 when unknown).
template <typename Work>
long peakKiB(Work work)
{
    // Writing 5 resets the peak to the current resident size.
    const bool reset = bool(std::ofstream("/proc/self/clear_refs") << "5");
    const long before = statusKilobytes("VmRSS");
    work();
    const long peak = statusKilobytes("VmHWM");
    if (!reset || before < 0 || peak < 0)
        return -1;
    return peak - before;
}

// The peak of kind ("render" or "floor") on path, from a probe process; -1 when unknown.
double probePeakMiB(const QString &kind, const QString &path)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-probe=%1:%2").arg(kind, path)});
    if (!probe.waitForFinished(120000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const long kib = probe.readAllStandardOutput().trimmed().toLong(&ok);
    return ok && kib >= 0 ? double(kib) / 1024.0 : -1;
}

// The library floor: reduced-size decode and a JPEG encode at quality 90.
QByteArray decodeAndEncode(const QString &path)
{
    QImageReader reader(path);
    reader.setScaledSize(kOutputSize);
    const QImage image = reader.read();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

// The save path of one image, short of the file write.
QByteArray render(const QString &path, const VQPreset &stored, QSize *outputSize)
{
    const auto source = VQImageSource::createWithURL(path);
    if (!source)
        return QByteArray();
    const auto preset = stored.renderingCopy();
    const QImage image = CGImageCreateWatermarkedImageWithPreset(source.get(), preset.get());
    if (outputSize)
        *outputSize = image.size();
    const VQImageProperties properties = propertiesForImageSource(source.get(), preset->shouldStripMetadata());
    return VQImageDestination::encodedData(image, properties, source->typeIdentifier(), nullptr);
}

void BM_Render24MPAgainstFloor(benchmark::State &state)
{
    const QString path = photo24().path;
    if (path.isEmpty()) {
        state.SkipWithError("the 24 MP photo could not be written");
        return;
    }
    const auto preset = halfSizePreset();

    QSize outputSize;
    render(path, *preset, &outputSize);
    if (outputSize != kOutputSize) {
        state.SkipWithError("the render did not make a 3000 × 2000 image");
        return;
    }
    const double renderPeak = probePeakMiB(QStringLiteral("render"), path);
    const double floorPeak = probePeakMiB(QStringLiteral("floor"), path);
    const double fullDecodeMiB = double(kPhotoWidth) * kPhotoHeight * 4 / (1024.0 * 1024.0);
    if (renderPeak < 0) {
        state.SkipWithError("the peak-memory probe failed");
        return;
    }
    if (renderPeak >= fullDecodeMiB) {
        state.SkipWithError("the render's peak memory holds a full-size decode");
        return;
    }

    using Clock = std::chrono::steady_clock;
    double renderSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(decodeAndEncode(path));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(render(path, *preset, nullptr));
        const auto t2 = Clock::now();
        floorSeconds += std::chrono::duration<double>(t1 - t0).count();
        const double r = std::chrono::duration<double>(t2 - t1).count();
        renderSeconds += r;
        state.SetIterationTime(r);
    }
    const double n = double(state.iterations());
    const double ratio = renderSeconds / floorSeconds;
    state.counters["render_ms"] = renderSeconds / n * 1000;
    state.counters["floor_ms"] = floorSeconds / n * 1000;
    state.counters["ratio"] = ratio;
    state.counters["render_peak_MiB"] = renderPeak;
    state.counters["floor_peak_MiB"] = floorPeak;
    state.SetLabel(ratio <= 1.5 ? "ratio within 1.5" : "ratio ABOVE 1.5");
    std::fprintf(stderr,
                 "render 24 MP -> 6 MP: %.1f ms, floor (scaled decode + encode): %.1f ms, ratio %.3f (target <= 1.5); "
                 "peak memory added: render %.1f MiB, floor %.1f MiB (a full 24 MP decode alone: %.1f MiB)\n",
                 renderSeconds / n * 1000, floorSeconds / n * 1000, ratio, renderPeak, floorPeak, fullDecodeMiB);
}

BENCHMARK(BM_Render24MPAgainstFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

void VQRenderBenchPreparePeakProbe()
{
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
}

int VQRenderBenchRunPeakProbe(const QString &probe)
{
    const qsizetype colon = probe.indexOf(QLatin1Char(':'));
    const QString kind = probe.left(colon), path = probe.mid(colon + 1);
    if (colon < 0 || (kind != QLatin1String("render") && kind != QLatin1String("floor")) || !QFile::exists(path)) {
        std::fprintf(stderr, "quillon_bench: --peak-probe=render:FILE or --peak-probe=floor:FILE\n");
        return 2;
    }
    const auto preset = halfSizePreset();
    // Plugins, fonts and caches are loaded by a first, small image.
    QTemporaryDir folder;
    const QString small = QDir(folder.path()).filePath(QStringLiteral("small.jpg"));
    if (!VQBenchPhoto::writeJPEG(small, 600, 400, 1, 1, true))
        return 1;
    const auto work = [&](const QString &file) {
        if (kind == QLatin1String("render"))
            return !render(file, *preset, nullptr).isEmpty();
        return !decodeAndEncode(file).isEmpty();
    };
    if (!work(small))
        return 1;
    bool ok = false;
    const long kib = peakKiB([&] { ok = work(path); });
    if (!ok || kib < 0)
        return 1;
    std::printf("%ld\n", kib);
    return 0;
}

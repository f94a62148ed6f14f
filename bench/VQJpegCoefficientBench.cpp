// quillon_bench_jpeg: what a full-size JPEG save costs on the path that keeps the blocks the
// marks leave alone, against `djpeg | cjpeg -quality 90` of the same file in the same run.
//
// A 24-megapixel camera JPEG (6000 × 4000, quality 90, EXIF with GPS) is saved at its own
// size, read from its file and written with its metadata, with two presets: the batch
// benchmark's full-size one (a logo and a shadowed text, bench/batch-full.json) and a single
// small text in a corner. Beside them the ordinary path (decode everything, draw, encode
// everything) with the first preset. The legs are interleaved, each run --repeat times; the
// fastest run of each counts (other work on the machine only ever adds time).
//
// Targets: full preset ≤ 0.5 × the floor, corner text ≤ 0.35 × the floor. The breakdown
// splits the path's time into entropy decoding, the MCUs re-encoded under the marks, entropy
// encoding, and the rest (reading the file, its metadata).
//
//     quillon_bench_jpeg [--repeat N] [--width W --height H]
//     quillon_bench_jpeg --peak FILE     one save of FILE with the full preset, and the peak memory

#include "VQBenchPhoto.h"
#include "files/VQContainer.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQFullSizeJpegWriter.h"
#include "pipeline/VQPresetJSON.h"
#include "pipeline/VQWatermarkRendering.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

#include <sys/resource.h>

namespace {

struct Leg {
    explicit Leg(const char *legName) : name(legName) {}
    const char *name;
    double best = std::numeric_limits<double>::infinity();
    double bestCpu = std::numeric_limits<double>::infinity();
    VQJpegCoefficientWriter::Statistics statistics; // of the fastest run
};

double seconds(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e9; }

// User and system time of this process, or of its waited-for children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::shared_ptr<VQPreset> cornerText()
{
    auto preset = VQPreset::presetWithName(QStringLiteral("Corner"));
    auto text = VQTextWatermark::textWatermark();
    text->setStringValue(QStringLiteral("© Quillon 2026"));
    text->setFontColor(QColor(255, 255, 255, 230));
    text->setShouldUseDynamicFontSize(true);
    text->setShouldUseRelativePosition(true);
    text->setShouldUseRelativeSize(true);
    text->setRelativeQuadrant(VQRelativeQuadrantBottomRight);
    text->setRelativePosition(QPointF(0.02, 0.02));
    text->setRelativeSize(QSizeF(0.15, 0.03));
    preset->addWatermark(text);
    return preset;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int repeat = 5, width = 6000, height = 4000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--repeat"))
            repeat = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--width"))
            width = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--height"))
            height = args[i + 1].toInt();
    }
    QTemporaryDir work;
    VQContainer::setContainerPathOverride(work.filePath(QStringLiteral("container")));
    if (args.size() == 3 && args[1] == QLatin1String("--peak")) {
        // One save of the given file with the full preset, and this process's peak memory.
        QFile json(QStringLiteral(QUILLON_BENCH_DIR "/batch-full.json"));
        QString error;
        const auto preset = json.open(QIODevice::ReadOnly) ? VQPresetJSON::importPreset(json.readAll(), &error) : nullptr;
        const auto source = VQImageSource::createWithURL(args[2]);
        if (!preset || !source)
            return 1;
        QString fallback;
        VQJpegCoefficientWriter::Statistics statistics;
        const QByteArray out = VQFullSizeJpegWriter::encodedData(source.get(), preset->renderingCopy().get(),
                                                                 propertiesForImageSource(source.get(), false), &fallback,
                                                                 nullptr, &statistics);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s: %s, %lld of %lld blocks re-encoded, peak %.1f MiB\n", qPrintable(args[2]),
                    out.isEmpty() ? qPrintable(QStringLiteral("re-encoded: ") + fallback) : "coefficients",
                    static_cast<long long>(statistics.blocksReencoded), static_cast<long long>(statistics.blocks),
                    double(usage.ru_maxrss) / 1024.0);
        return out.isEmpty() ? 1 : 0;
    }
    const QString photo = work.filePath(QStringLiteral("photo.jpg"));
    if (!VQBenchPhoto::writeJPEG(photo, width, height, 24, 1, true)) {
        std::fprintf(stderr, "quillon_bench_jpeg: cannot write the photo\n");
        return 1;
    }
    QFile json(QStringLiteral(QUILLON_BENCH_DIR "/batch-full.json"));
    QString error;
    const auto full = json.open(QIODevice::ReadOnly) ? VQPresetJSON::importPreset(json.readAll(), &error) : nullptr;
    if (!full) {
        std::fprintf(stderr, "quillon_bench_jpeg: cannot read batch-full.json: %s\n", qPrintable(error));
        return 1;
    }
    const auto corner = cornerText();

    Leg floor{"djpeg | cjpeg -quality 90"};
    Leg fullLeg{"kept blocks, logo + shadowed text"};
    Leg cornerLeg{"kept blocks, small corner text"};
    Leg ordinary{"ordinary path, logo + shadowed text"};
    const QString floorOut = work.filePath(QStringLiteral("floor.jpg"));
    const QString script = QStringLiteral("djpeg '%1' | cjpeg -quality 90 > '%2'").arg(photo, floorOut);

    const auto coefficientRun = [&](Leg &leg, const std::shared_ptr<VQPreset> &preset) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpuSeconds(RUSAGE_SELF);
        const auto source = VQImageSource::createWithURL(photo);
        QString fallback;
        VQJpegCoefficientWriter::Statistics statistics;
        const QByteArray out = VQFullSizeJpegWriter::encodedData(
            source.get(), preset->renderingCopy().get(), propertiesForImageSource(source.get(), false), &fallback, nullptr,
            &statistics);
        const double t = seconds(clock);
        leg.bestCpu = std::min(leg.bestCpu, cpuSeconds(RUSAGE_SELF) - cpu);
        if (out.isEmpty()) {
            std::fprintf(stderr, "quillon_bench_jpeg: %s fell back: %s\n", leg.name, qPrintable(fallback));
            std::exit(1);
        }
        if (t < leg.best) {
            leg.best = t;
            leg.statistics = statistics;
        }
    };
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer clock;
        clock.start();
        double cpu = cpuSeconds(RUSAGE_CHILDREN);
        if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), script}) != 0) {
            std::fprintf(stderr, "quillon_bench_jpeg: djpeg | cjpeg failed (libjpeg-turbo-progs installed?)\n");
            return 1;
        }
        floor.best = std::min(floor.best, seconds(clock));
        floor.bestCpu = std::min(floor.bestCpu, cpuSeconds(RUSAGE_CHILDREN) - cpu);

        coefficientRun(fullLeg, full);
        coefficientRun(cornerLeg, corner);

        clock.restart();
        cpu = cpuSeconds(RUSAGE_SELF);
        const auto source = VQImageSource::createWithURL(photo);
        const QImage image = CGImageCreateWatermarkedImageWithPreset(source.get(), full->renderingCopy().get());
        const QByteArray out = VQImageDestination::encodedData(image, propertiesForImageSource(source.get(), false),
                                                               QStringLiteral("public.jpeg"));
        ordinary.best = std::min(ordinary.best, seconds(clock));
        ordinary.bestCpu = std::min(ordinary.bestCpu, cpuSeconds(RUSAGE_SELF) - cpu);
        if (out.isEmpty())
            return 1;
    }

    std::printf("%d × %d JPEG, fastest of %d runs\n", width, height, repeat);
    for (const Leg *leg : {&floor, &fullLeg, &cornerLeg, &ordinary})
        std::printf("  %-38s %8.1f ms   %5.3f × floor   (CPU time %7.1f ms, %5.3f × floor)\n", leg->name, leg->best * 1e3,
                    leg->best / floor.best, leg->bestCpu * 1e3, leg->bestCpu / floor.bestCpu);
    std::printf("targets: logo + shadowed text <= 0.5, small corner text <= 0.35\n");
    for (const Leg *leg : {&fullLeg, &cornerLeg}) {
        const auto &s = leg->statistics;
        const double total = leg->best * 1e3;
        const double read = double(s.readNanoseconds) / 1e6, redraw = double(s.redrawNanoseconds) / 1e6,
                     write = double(s.writeNanoseconds) / 1e6;
        std::printf("%s:\n  entropy decoding %7.1f ms   re-encoded blocks %7.1f ms (%lld of %lld blocks, %.2f %%)\n"
                    "  entropy encoding %7.1f ms   the rest (file, metadata) %7.1f ms\n",
                    leg->name, read, redraw, static_cast<long long>(s.blocksReencoded), static_cast<long long>(s.blocks),
                    s.blocks ? 100.0 * double(s.blocksReencoded) / double(s.blocks) : 0.0, write,
                    total - read - redraw - write);
    }
    return 0;
}

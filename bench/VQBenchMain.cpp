// quillon_bench: the Google Benchmark kernels of this folder, with a Qt application around
// them. "quillon_bench --peak-probe=KIND:FILE" is the render kernel's helper process that
// measures one image's peak memory in a process of its own (see VQRenderBench.h).

#include "files/VQContainer.h"
#include "VQRenderBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstring>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const char *probe = argc == 2 && std::strncmp(argv[1], "--peak-probe=", 13) == 0 ? argv[1] + 13 : nullptr;
    if (probe)
        VQRenderBenchPreparePeakProbe();
    QApplication app(argc, argv); // the canvas kernels draw a widget
    QTemporaryDir container; // the image watermark's picture file lives here
    VQContainer::setContainerPathOverride(container.path());
    if (probe)
        return VQRenderBenchRunPeakProbe(QString::fromLocal8Bit(probe));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

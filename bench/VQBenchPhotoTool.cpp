// quillon_bench_photos DIR COUNT WIDTH HEIGHT: writes the batch benchmark's corpus,
// DIR/photo-01.jpg …, photo-like JPEGs at quality 90 with EXIF and GPS; every fourth one is
// stored sideways (orientation 6). The same arguments always give the same files.

#include "VQBenchPhoto.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = args.size() == 5;
    const int count = ok ? args.at(2).toInt(&ok) : 0;
    const int width = ok ? args.at(3).toInt(&ok) : 0;
    const int height = ok ? args.at(4).toInt(&ok) : 0;
    if (!ok || count < 1 || width < 16 || height < 16) {
        std::fprintf(stderr, "usage: quillon_bench_photos DIR COUNT WIDTH HEIGHT\n");
        return 2;
    }
    const QDir dir(args.at(1));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "quillon_bench_photos: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }
    for (int i = 1; i <= count; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        const unsigned orientation = i % 4 == 0 ? 6 : 1;
        if (!VQBenchPhoto::writeJPEG(path, width, height, quint32(i), orientation, true)) {
            std::fprintf(stderr, "quillon_bench_photos: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

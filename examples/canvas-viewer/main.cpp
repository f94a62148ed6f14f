// quillon-canvas-viewer: the editor canvas on its own, with a photo and a preset of every
// kind of watermark, one of them selected. For looking at the canvas by eye and for
// screenshots:
//   quillon-canvas-viewer PHOTO [--select N] [--size WxH] [--screenshot FILE]
// --select picks the watermark at list position N (0 is the top one); --screenshot saves
// what the window shows once the picture is in, and quits.
#include "VQAllKindsPreset.h"
#include "editor/VQEditorView.h"
#include "imageio/VQImageSource.h"
#include "controls/VQStyleKit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("photo"), QStringLiteral("The photo to show."));
    const QCommandLineOption select(QStringLiteral("select"), QStringLiteral("Select the watermark at N."),
                                    QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"),
                                  QStringLiteral("1000x700"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a screenshot and quit."),
                                        QStringLiteral("FILE"));
    parser.addOptions({select, size, screenshot});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString path = parser.positionalArguments().first();
    const auto source = VQImageSource::createWithURL(path);
    if (!source) {
        QTextStream(stderr) << "quillon-canvas-viewer: " << path << ": not an image\n";
        return 2;
    }
    const QStringList dimensions = parser.value(size).split(QLatin1Char('x'));
    VQEditorView view;
    view.setWindowTitle(QStringLiteral("Canvas — ") + path);
    view.resize(dimensions.value(0).toInt(), dimensions.value(1).toInt());
    const VQPresetPtr preset = VQCreateAllKindsPreset();
    preset->enableEditingForWatermark(preset->watermarkAtIndex(parser.value(select).toInt()));
    view.setPreset(preset);
    view.show();
    view.setSource(source, path);

    if (parser.isSet(screenshot)) {
        auto *poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&] {
            if (view.image().isNull())
                return;
            view.repaint();
            const bool saved = view.grab().save(parser.value(screenshot));
            app.exit(saved ? 0 : 1);
        });
        poll->start(100);
    }
    return app.exec();
}

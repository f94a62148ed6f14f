#pragma once

// The preset `quillon watermark` builds from its options when no stored preset is wanted:
// a text (--text), a logo (--logo, PNG, JPEG or SVG) or both, placed at one of nine
// positions with a margin, sized as a fraction of the photo's width, with opacity, colour,
// font, shadow and tiling, and the resize and location settings a preset has.
//
// The marks are placed for each photo's own output size (setPresetAdjuster of the save
// manager), so a centred mark is centred on every shape of photo. The preset as built is
// what --save-preset keeps; stored, it is placed as any preset is, from its nearest corner.

#include "model/VQPreset.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;
class QCommandLineOption;

class VQQuickPreset
{
public:
    enum Position { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    struct Options {
        QString text;
        QString logoPath;
        Position position = BottomRight;
        double margin = 0.03;
        double size = 0.25;
        double opacity = 0.8;
        QColor color = Qt::white;
        QString font = QStringLiteral("Helvetica");
        bool shadow = false;
        bool tile = false;
        double angle = 30;
        double spacing = 0.5;
        double resize = 0;     // 0: no resize
        bool resizePercent = false;
        bool stripLocation = false;
        QString savePreset;
        bool replace = false;
    };

    // The option names this class reads (to tell them from --preset).
    static QList<QCommandLineOption> commandLineOptions();
    // Whether any of them is set.
    static bool isRequested(const QCommandLineParser &parser);
    // The options, or nothing with error naming the option and the value refused.
    static std::optional<Options> parse(const QCommandLineParser &parser, QString *error);
    // The position from its name ("bottom-right"); nothing for an unknown name.
    static std::optional<Position> positionNamed(const QString &name);

    // The preset, or null with error set (an unreadable or refused logo). Its image
    // watermark's pictures are written into the images folder.
    static VQPresetPtr build(const Options &options, QString *error);

    // Places the marks of preset for an output of the given size.
    static void place(VQPreset *preset, Position position, double margin, double size, const QSizeF &output);

    // The lines of the usage text for these options.
    static QString usage();
};

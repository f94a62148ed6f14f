/*
 * Runs the quillon binary as a child process and checks its watermark subcommand when the mark is
 * given on the command line instead of by a stored preset. SetUp writes three white photos of
 * different shapes and a black logo into temporary folders. Each test calls quillon() with
 * arguments and then checks the exit status, stderr, the written images, or presets read back
 * through VQPresetManager. inkOf finds where the logo was drawn from its dark pixels. Every child
 * is pointed at the fixture's container through QUILLON_CONTAINER, so presets saved by one run are
 * visible to later runs and to the test itself.
 */
#include "TestSupport.h"
#include "files/VQContainer.h"
#include "model/VQTextWatermark.h"
#include "model/VQWatermarkTiling.h"
#include "pipeline/VQPresetManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// status stays -1 unless the child exited normally, so a crash can never pass a check for 0 or 2.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// `quillon watermark … --text/--logo`: marks described on the command line, no stored preset.
class QuickWatermark : public ::testing::Test
{
protected:
    // Starts the binary with the parent's environment minus the display variables and plus the
    // container path, waits for it, then collects the exit status and both output streams as
    // UTF-8.
    Result quillon(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child is started with none of these variables set, so nothing from the parent's
        // display settings reaches it.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        environment.insert("QUILLON_CONTAINER", container.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_BINARY), arguments);
        // Waits at most 120000 ms; the result below is read whether or not the child has finished
        // by then.
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // Hidden files are listed too, so a leftover dot-file in an output folder also makes the list
    // non-empty.
    QStringList outputs(const QString &folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // White photos of every shape, and a black logo.
    void SetUp() override
    {
        // 600x400, 400x600 and 1500x150: the panorama is so low that the size limit from its
        // height, not its width, decides the logo's width.
        for (const auto &[name, size] : {std::pair{"landscape.png", QSize(600, 400)}, std::pair{"portrait.png", QSize(400, 600)},
                                         std::pair{"panorama.png", QSize(1500, 150)}}) {
            QImage photo(size, QImage::Format_RGB32);
            photo.fill(Qt::white);
            ASSERT_TRUE(photo.save(input.filePath(name)));
        }
        // A 100x50 logo has a 2:1 aspect ratio, which is where the factor 2 in the expected width
        // below comes from.
        QImage logo(100, 50, QImage::Format_ARGB32);
        logo.fill(Qt::black);
        ASSERT_TRUE(logo.save(files.filePath("logo.png")));
    }

    VQTestContainer container;
    QTemporaryDir input, output, files;
};

// The bounding box of the dark pixels.
QRect inkOf(const QImage &image)
{
    // The box is the union of 1x1 rects, one per pixel darker than gray 128; with no dark pixel it
    // stays empty, its width is 0 and the width check fails.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Each of the nine positions on each shape of photo: the margin is a fraction of the
// photo's width and of its height, the size a fraction of its width; the middle row and
// column are centred on every shape.
TEST_F(QuickWatermark, PositionsMarginAndSizeOnEveryShape)
{
    // Listed row by row, so p % 3 is the column and p / 3 the row below.
    const QStringList positions{"top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right"};
    for (int p = 0; p < positions.size(); ++p) {
        SCOPED_TRACE(positions.at(p).toStdString());
        // The folder is emptied before each run so the images checked come only from this
        // position.
        QDir(output.path()).removeRecursively();
        QDir().mkpath(output.path());
        // Opacity 1 keeps the logo pure black, well under the gray threshold that inkOf uses.
        const Result run = quillon({"watermark", input.path(), "--to", output.path(), "--logo", files.filePath("logo.png"),
                                    "--position", positions.at(p), "--margin", "0.05", "--size", "0.2", "--opacity", "1"});
        ASSERT_EQ(run.status, 0) << qPrintable(run.err);
        for (const QString name : {"landscape.png", "portrait.png", "panorama.png"}) {
            SCOPED_TRACE(name.toStdString());
            const QImage image(output.filePath(name));
            ASSERT_FALSE(image.isNull());
            const QRect ink = inkOf(image);
            // Landscape: mx = 30, my = 20, w = min(120, 2 * 360) = 120. Panorama: mx = 75, my =
            // 7.5, w = min(300, 2 * 135) = 270, so its logo is 270x135.
            const double bw = image.width(), bh = image.height();
            const double mx = 0.05 * bw, my = 0.05 * bh;
            // On the panorama the logo is taller than the photo within its margins: it shrinks to fit.
            const double w = std::min(0.2 * bw, 2 * (bh - 2 * my));
            EXPECT_NEAR(ink.width(), w, 2.0);
            const int column = p % 3, row = p / 3;
            // The middle column is centred on the measured ink width; e.g. landscape top-right: x
            // = 600 - 30 - 120 = 450.
            const double x = column == 0 ? mx : column == 1 ? (bw - ink.width()) / 2 : bw - mx - ink.width();
            const double y = row == 0 ? my : row == 1 ? (bh - ink.height()) / 2 : bh - my - ink.height(); // y down
            // The 1.5 px tolerance absorbs rounding of fractional margins such as the panorama's
            // 7.5.
            EXPECT_NEAR(ink.x(), x, 1.5);
            EXPECT_NEAR(ink.y(), y, 1.5);
        }
    }
    // Marks made for one run leave no picture behind.
    EXPECT_TRUE(outputs(VQContainer::imagesFolder()).isEmpty()) << qPrintable(outputs(VQContainer::imagesFolder()).join(' '));
}

// Each case runs alone and must exit with status 2 and an error naming the problem; no case may
// write an image.
TEST_F(QuickWatermark, BadValuesAndMixedOptionsAreUsageErrors)
{
    // An SVG whose image element points at a local file path; the run must refuse it and name that
    // path.
    QFile hostile(files.filePath("hostile.svg"));
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
    hostile.write(R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 9 9"><image xlink:href="/etc/passwd"/></svg>)svg");
    hostile.close();
    // Named .png but holding text, so the logo check has to look at the content, not the
    // extension.
    QFile text(files.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    const QString photo = input.filePath("landscape.png");
    const struct {
        QStringList extra;
        const char *message;
    } cases[] = {
        {{"--preset", "Default", "--text", "x"}, "--preset cannot be mixed"},
        {{"--preset", "Default", "--tile"}, "--preset cannot be mixed"},
        {{"--position", "middle", "--text", "x"}, "--position: \"middle\""},
        {{"--margin", "0.6", "--text", "x"}, "--margin: \"0.6\""},
        {{"--size", "0", "--text", "x"}, "--size: \"0\""},
        {{"--opacity", "1.5", "--text", "x"}, "--opacity: \"1.5\""},
        {{"--color", "red", "--text", "x"}, "--color: \"red\""},
        {{"--font", " ", "--text", "x"}, "--font"},
        {{"--angle", "10", "--text", "x"}, "--angle and --spacing go with --tile"},
        {{"--tile", "--spacing", "wide", "--text", "x"}, "--spacing: \"wide\""},
        {{"--tile", "--angle", "nan", "--text", "x"}, "--angle: \"nan\""},
        {{"--resize", "0", "--text", "x"}, "--resize: \"0\""},
        {{"--resize", "50x", "--text", "x"}, "--resize: \"50x\""},
        {{"--resize", "2000%", "--text", "x"}, "--resize: \"2000%\""},
        {{"--text", ""}, "--text takes"},
        {{"--shadow"}, "--text or --logo is needed"},
        {{"--text", "x", "--replace"}, "--replace goes with --save-preset"},
        {{"--logo", files.filePath("missing.png")}, "cannot read"},
        {{"--logo", files.filePath("notes.png")}, "not a PNG, JPEG or SVG"},
        {{"--logo", files.filePath("hostile.svg")}, "outside file or address (/etc/passwd)"},
        {{"--text", "x", "--save-preset", "Default"}, "a preset named \"Default\" exists"},
    };
    for (const auto &c : cases) {
        // Every case shares the prefix watermark, photo, --to, output, with its own arguments
        // appended after it.
        const Result run = quillon(QStringList{"watermark", photo, "--to", output.path()} + c.extra);
        EXPECT_EQ(run.status, 2) << qPrintable(c.extra.join(' '));
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(c.extra.join(' ')) << ": " << qPrintable(run.err);
    }
    EXPECT_TRUE(outputs(output.path()).isEmpty());
}

// Tokens, tiling, resizing and location settings, and a preset kept for later (refused
// when the name is taken, unless --replace).
TEST_F(QuickWatermark, EverythingAPresetHoldsAndSavePreset)
{
    // The text is stored verbatim, braces and all; the preset checks below expect exactly this
    // string back, with tokens detected.
    const Result run = quillon({"watermark", input.filePath("landscape.png"), "--to", output.path(), "--text",
                                "{{{filename}}}", "--tile", "--angle", "45", "--spacing", "1", "--resize", "300",
                                "--strip-location", "--color", "#102030", "--shadow", "--save-preset", "Kept"});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // QImageReader reads only the header; 600x400 resized with 300 comes out 300x200, keeping the
    // aspect ratio.
    EXPECT_EQ(QImageReader(output.filePath("landscape.png")).size(), QSize(300, 200));

    // A new VQPresetManager on each call reads the store again, so it sees what the latest child
    // process saved.
    const auto kept = [] {
        VQPresetManager store(false);
        return store.presetWithName("Kept");
    };
    VQPresetPtr preset = kept();
    ASSERT_TRUE(preset);
    EXPECT_TRUE(preset->shouldResize());
    EXPECT_EQ(preset->resizeValue(), 300);
    EXPECT_TRUE(preset->shouldStripMetadata());
    ASSERT_EQ(preset->watermarks().size(), 1);
    // The cast yields null if the kept mark is not a text watermark, which the next assertion
    // catches.
    const auto text = std::dynamic_pointer_cast<VQTextWatermark>(preset->watermarks().first());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->stringValue(), "{{{filename}}}");
    EXPECT_TRUE(text->usesTokens());
    EXPECT_EQ(text->fontColor(), QColor("#102030"));
    // Only checks that a shadow is on, not its amount.
    EXPECT_GT(text->shadow(), 0);
    EXPECT_EQ(text->tiling().angle(), 45);
    EXPECT_EQ(text->tiling().spacing(), 1);
    EXPECT_TRUE(text->tiling().isEnabled());

    // The name is taken now.
    QDir(output.path()).removeRecursively();
    QDir().mkpath(output.path());
    // Saving under a taken name must fail before any image is written, hence status 2 and an empty
    // output folder.
    Result again = quillon({"watermark", input.filePath("landscape.png"), "--to", output.path(), "--text", "other",
                            "--save-preset", "Kept"});
    EXPECT_EQ(again.status, 2);
    EXPECT_TRUE(outputs(output.path()).isEmpty());
    // The same run with --replace succeeds and overwrites the kept preset's text.
    again = quillon({"watermark", input.filePath("landscape.png"), "--to", output.path(), "--text", "other",
                     "--save-preset", "Kept", "--replace"});
    EXPECT_EQ(again.status, 0) << qPrintable(again.err);
    preset = kept();
    ASSERT_TRUE(preset);
    EXPECT_EQ(std::dynamic_pointer_cast<VQTextWatermark>(preset->watermarks().first())->stringValue(), "other");
    VQPresetManager store(false);
    // Replacing overwrites the entry in place: Default plus one Kept, not two.
    EXPECT_EQ(store.count(), 2); // Default and Kept, once
    // And the kept preset runs as a stored one.
    QDir(output.path()).removeRecursively();
    QDir().mkpath(output.path());
    EXPECT_EQ(quillon({"watermark", input.filePath("portrait.png"), "--to", output.path(), "--preset", "Kept"}).status, 0);
}

TEST_F(QuickWatermark, HelpShowsTheOptionsAndThreeExamples)
{
    // A one-element list lets the block refer to the single result as help.
    for (const Result &help : {quillon({"watermark", "--help"})}) {
        EXPECT_EQ(help.status, 0);
        for (const char *option : {"--text TEXT", "--logo FILE", "--position", "--margin F", "--size F", "--opacity A",
                                   "--color #RRGGBB", "--font FAMILY", "--shadow", "--tile", "--angle DEG", "--spacing F",
                                   "--resize N", "--strip-location", "--save-preset NAME", "{filename}"})
            EXPECT_TRUE(help.out.contains(option)) << option;
        // Everything after the heading must contain exactly three indented lines that start a
        // quillon watermark command.
        const qsizetype examples = help.out.indexOf("Examples:");
        ASSERT_GE(examples, 0);
        EXPECT_EQ(help.out.mid(examples).count("\n  quillon watermark "), 3);
    }
}

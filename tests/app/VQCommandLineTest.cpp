/*
 * Runs the built program as a separate process with no display and checks its watermark and
 * presets commands end to end: exit statuses, messages on standard error, the files written and
 * the JSON-lines reports. The CommandLine fixture points the program at its own container folder
 * through QUILLON_CONTAINER and fixes the language through LANG. Before the program runs,
 * storePresets writes the preset store there, so each test starts from the presets it names. Each
 * call to quillon waits for the process and collects the status and both output streams. The last
 * test skips the fixture and checks the refusal when there is neither a display nor a window.
 */
#include "TestSupport.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "pipeline/VQPresetManager.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Outcome of one run. status is -1 unless the process exited normally, so a crash never passes for
// an exit code a test expects.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Runs the quillon program the way a person or a script does: no display at all.
class CommandLine : public ::testing::Test
{
protected:
    // With the display variables removed the program has no window system to use, as under a
    // script. QUILLON_CONTAINER sends it to the folder storePresets filled.
    Result quillon(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        environment.insert("QUILLON_CONTAINER", container.path());
        // Messages in English unless a test asks for a language.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            environment.remove(name);
        // LANG comes from the language member, C.UTF-8 unless a test changes it. LANGUAGE, LC_ALL
        // and LC_MESSAGES are removed first because they take precedence over LANG for messages.
        environment.insert("LANG", language);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_BINARY), arguments);
        // Waits up to two minutes. The result is read whether or not the wait ended with the
        // process.
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // Stores presets with the given names; the ones named "Marked..." carry a big black text.
    void storePresets(const QStringList &names)
    {
        // Wiping and recreating the container leaves no store or set-aside file from an earlier
        // call.
        QDir(container.path()).removeRecursively();
        QDir().mkpath(container.path());
        VQPresetManager store(false);
        // Index 0 is removed before anything is added, so the store ends up with exactly the given
        // names in the given order, as the listing test expects ("A\nB\nC\nD\n").
        store.removeObjectFromPresetsAtIndex(0);
        for (const QString &name : names) {
            auto preset = VQPreset::presetWithName(name);
            if (name.startsWith("Marked")) {
                auto text = VQTextWatermark::textWatermark();
                text->setStringValue("MARK");
                text->setFontColor(Qt::black);
                text->setOrigin(QPointF(0, 0));
                // darkness later measures the bottom-left 120 by 40 pixels, which is where the
                // tests expect this black text to land.
                preset->insertWatermark(text, 0);
            }
            store.insertObject(preset, store.count());
        }
        // Saving can be pending; waiting makes sure the store is on disk before any program
        // process reads it.
        ASSERT_TRUE(store.waitForPendingSaves());
    }

    // Sorted by name and including hidden files, so a leftover dot-file shows up in every
    // comparison.
    QStringList outputs() const { return QDir(output.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    VQTestContainer container;
    QTemporaryDir input, output;
    QString language = QStringLiteral("C.UTF-8");
};

// Sums how far each pixel of the bottom-left 120 by 40 block lies below white. A white block gives
// 0 and each black pixel adds 255, so the threshold of 1000 needs only a few dark pixels. The
// image must be at least 120 by 40.
double darkness(const QString &path)
{
    const QImage image(path);
    double sum = 0;
    for (int y = image.height() - 40; y < image.height(); ++y)
        for (int x = 0; x < 120; ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum;
}

} // namespace

TEST_F(CommandLine, WatermarksAFolderWithTheNamedPreset)
{
    storePresets({"Plain", "Marked"});
    for (const char *name : {"a.png", "b.png", "sub/c.png"}) {
        QDir().mkpath(QFileInfo(input.filePath(name)).absolutePath());
        QImage white(300, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(white.save(input.filePath(name)));
    }
    // The padded name " Marked \n" still picks the preset Marked. sub/c.png is written flat as
    // c.png in the output folder.
    const Result run = quillon({"watermark", input.path(), "--to", output.path(), "--preset", " Marked \n"});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(outputs(), (QStringList{"a.png", "b.png", "c.png"}));
    for (const QString &name : outputs())
        EXPECT_GT(darkness(output.filePath(name)), 1000) << qPrintable(name); // the text is there
    // No warning is expected because Marked carries a watermark, unlike Plain in a later test.
    EXPECT_FALSE(run.err.contains("warning"));

    // Again into the same folder: nothing is overwritten.
    const Result again = quillon({"watermark", input.filePath("a.png"), "--to", output.path(), "--quiet"});
    EXPECT_EQ(again.status, 0);
    // a.png is already in the folder, so the new output is named a_Watermarked_1.png instead.
    EXPECT_TRUE(outputs().contains("a_Watermarked_1.png"));
}

TEST_F(CommandLine, UnknownPresetFallsBackWithAWarning)
{
    // "Marked first" is stored first so that the fallback message can name it. An unknown preset
    // still lets the run succeed with status 0.
    storePresets({"Marked first", "Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("x.jpg"), "JPEG", 300, 200));
    const Result run = quillon({"watermark", input.filePath("x.jpg"), "--to", output.path(), "--preset", "Nope"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.contains("no preset named \"Nope\"; using \"Marked first\"")) << qPrintable(run.err);
    EXPECT_EQ(outputs(), QStringList{"x.jpg"});
}

TEST_F(CommandLine, APresetWithoutWatermarksIsNamedInAWarning)
{
    storePresets({"Marked first", "Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("x.jpg"), "JPEG", 300, 200));
    // A preset with no watermarks still writes the image and exits 0; it only adds a warning
    // naming the preset.
    const Result run = quillon({"watermark", input.filePath("x.jpg"), "--to", output.path(), "--preset", "Plain"});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("warning: the preset \"Plain\" has no watermarks")) << qPrintable(run.err);
    EXPECT_EQ(outputs(), QStringList{"x.jpg"});
}

TEST_F(CommandLine, PatternNamesAndBadFilesAmongGoodOnes)
{
    storePresets({"Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("a.jpg"), "JPEG"));
    ASSERT_TRUE(VQTestWriteImage(input.filePath("b.png"), "PNG"));
    QFile text(input.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // notes.jpg is plain text under an image name.
    text.write("this is not a photo");
    text.close();
    QFile truncated(input.filePath("cut.jpg"));
    ASSERT_TRUE(VQTestWriteImage(truncated.fileName(), "JPEG", 200, 200));
    // cut.jpg is a real JPEG cut to 300 bytes, so its start reads but its data ends early.
    ASSERT_TRUE(truncated.resize(300));

    const Result run = quillon({"watermark", input.path(), "--to", output.path(), "--pattern", "filename,-,increment",
                             "--digits", "2"});
    // Status 1 means some images were written and some were not. Refusals before any work use 2
    // instead.
    EXPECT_EQ(run.status, 1) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("notes.jpg: not an image Quillon can read")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("cut.jpg")) << qPrintable(run.err);
    const QStringList written = outputs();
    EXPECT_TRUE(written.contains("a-01.jpg")) << qPrintable(written.join(' '));
    // --digits 2 pads the running number to two places. b.png may get 02 or 03, so either is
    // accepted.
    EXPECT_TRUE(written.contains("b-02.png") || written.contains("b-03.png")) << qPrintable(written.join(' '));
    for (const QString &name : written) {
        // A name starting with a dot would be a temporary file left behind. Every other file must
        // open again as an image.
        EXPECT_FALSE(name.startsWith('.')) << "temporary file left: " << qPrintable(name);
        EXPECT_TRUE(VQImageSource::createWithURL(output.filePath(name))) << qPrintable(name);
    }
}

TEST_F(CommandLine, RefusesBeforeStarting)
{
    storePresets({"Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("a.png"), "PNG"));
    struct Case {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"watermark", input.filePath("a.png"), "--to", output.filePath("missing")}, "no such folder"},
        {{"watermark", input.filePath("a.png")}, "--to"},
        {{"watermark", "--to", output.path()}, "no image"},
        {{"watermark", input.filePath("a.png"), "--to", output.path(), "--jobs", "zero"}, "--jobs"},
        {{"frobnicate"}, "unknown command"},
        {{"presets", "export"}, "wrong number"},
    };
    // Each case must be refused with status 2 and a message containing its fragment. The cases are
    // a missing destination, no --to, no image, a job count that is not a number, an unknown
    // command, and an export without a name.
    for (const auto &c : cases) {
        const Result run = quillon(c.arguments);
        EXPECT_EQ(run.status, 2) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
    }

    VQTestSmallFileSystem readOnly(64, true);
    // The read-only check runs only where a small read-only file system can be mounted; otherwise
    // it is skipped.
    if (readOnly.isMounted()) {
        const Result run = quillon({"watermark", input.filePath("a.png"), "--to", readOnly.path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains("Read-only file system")) << qPrintable(run.err);
    }

    // An unreadable store stops the batch and is left as it was.
    QFile store(container.path() + "/Quillon/presets.bin");
    // presets.bin is overwritten with bytes that do not decode. The batch must then stop with
    // status 2 and write nothing, and the file must be left byte for byte as it was.
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write("garbage");
    store.close();
    const Result broken = quillon({"watermark", input.filePath("a.png"), "--to", output.path()});
    EXPECT_EQ(broken.status, 2);
    EXPECT_TRUE(broken.err.contains("cannot be read")) << qPrintable(broken.err);
    EXPECT_TRUE(outputs().isEmpty());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), "garbage");
}

TEST_F(CommandLine, ListsExportsAndImportsPresets)
{
    storePresets({"A", "B", "C", "D"});
    // "presets" with no subcommand prints the same list as "presets list", one name per line on
    // standard output.
    Result list = quillon({"presets"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "A\nB\nC\nD\n");

    storePresets({"Marked only"});
    list = quillon({"presets", "list"});
    EXPECT_EQ(list.out, "Marked only\n");

    // Export prints the preset as JSON on standard output, including the watermark's text; it is
    // saved to a file and then imported.
    const Result exported = quillon({"presets", "export", "Marked only"});
    ASSERT_EQ(exported.status, 0) << qPrintable(exported.err);
    EXPECT_TRUE(exported.out.contains("\"stringValue\": \"MARK\""));
    QFile json(input.filePath("preset.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(exported.out.toUtf8());
    json.close();

    const Result imported = quillon({"presets", "import", json.fileName()});
    EXPECT_EQ(imported.status, 0) << qPrintable(imported.err);
    list = quillon({"presets"});
    // Importing a preset whose name is already stored adds a second entry with that name rather
    // than replacing the first.
    EXPECT_EQ(list.out, "Marked only\nMarked only\n");
    // A fresh manager reads the store that the import process wrote.
    VQPresetManager store(false);
    ASSERT_EQ(store.count(), 2);
    EXPECT_NE(store.presetAtIndex(0)->uuid(), store.presetAtIndex(1)->uuid()); // a new uuid: the old was taken
    const auto text = std::dynamic_pointer_cast<VQTextWatermark>(store.presetAtIndex(1)->watermarkAtIndex(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->stringValue(), "MARK");

    // A broken file is refused with its line, and the store stays as it was.
    QFile broken(input.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\n  \"format\": \"quillon-preset\",\n  \"version\": 1,\n  \"preset\": {,\n}\n");
    broken.close();
    // The store's bytes are captured before the refused import so they can be compared afterwards.
    const QByteArray before = [&] {
        QFile f(container.path() + "/Quillon/presets.bin");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Result refused = quillon({"presets", "import", broken.fileName()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("line 4")) << qPrintable(refused.err);
    QFile after(container.path() + "/Quillon/presets.bin");
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// Once an unreadable store has been moved aside (by the window), the commands say where
// the older presets are, both when the new store is read and when it cannot be.
TEST_F(CommandLine, NamesTheUnreadableStoreKeptAside)
{
    storePresets({"Fresh"});
    // A file named like a store moved aside, next to presets.bin. Its content does not matter.
    const QString kept = container.path() + "/Quillon/presets.bin.unreadable-2026-12-13";
    QFile aside(kept);
    ASSERT_TRUE(aside.open(QIODevice::WriteOnly));
    aside.write("old damage");
    aside.close();

    const Result list = quillon({"presets"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "Fresh\n"); // standard output stays data
    // The set-aside file is named on standard error even when the current store reads fine.
    EXPECT_TRUE(list.err.contains(kept)) << qPrintable(list.err);
    // No preset is named Old and none.png does not exist; only the message naming the set-aside
    // file is checked here.
    const Result missing = quillon({"watermark", input.filePath("none.png"), "--to", output.path(), "--preset", "Old"});
    EXPECT_TRUE(missing.err.contains(kept)) << qPrintable(missing.err);

    QFile store(container.path() + "/Quillon/presets.bin");
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write("new damage");
    store.close();
    // Once the current store is damaged, both a listing and a batch must exit 2, say the store
    // cannot be read, still name the set-aside file, and leave the damaged store untouched.
    for (const QStringList &arguments : {QStringList{"presets"}, QStringList{"watermark", input.filePath("none.png"), "--to", output.path()}}) {
        const Result broken = quillon(arguments);
        EXPECT_EQ(broken.status, 2);
        EXPECT_TRUE(broken.err.contains("cannot be read")) << qPrintable(broken.err);
        EXPECT_TRUE(broken.err.contains(kept)) << qPrintable(broken.err);
    }
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), "new damage");
}

TEST_F(CommandLine, HelpAndVersion)
{
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"watermark", "--help"},
                                         QStringList{"presets", "--help"}, QStringList{"--version"}}) {
        // Help at top level, help for each command, and the version all go to standard output
        // only, with status 0.
        const Result run = quillon(arguments);
        EXPECT_EQ(run.status, 0) << qPrintable(arguments.join(' '));
        EXPECT_FALSE(run.out.isEmpty());
        EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
    }
}

TEST_F(CommandLine, NamesEveryImageNotWrittenAndCountsOtherFiles)
{
    storePresets({"Plain"});
    // A phone's HEIC photo, a camera raw file Quillon cannot read (random bytes under a raw
    // name), a text file and a sidecar.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    // The HEIC file is encoded in memory so that the test has one the program can read. It must
    // not be empty.
    const QByteArray heic = VQImageDestination::encodedData(picture, VQImageProperties(), "public.heic");
    ASSERT_FALSE(heic.isEmpty());
    QFile photo(input.filePath("photo.heic"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(heic);
    photo.close();
    // The bytes come from a fixed formula, so every run sees the same content under the raw file
    // name.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // The raw name is counted as an image that could not be read. The text file and the XMP
    // sidecar are counted as other files and never named.
    for (const auto &[name, bytes] : {std::pair<QString, QByteArray>{"IMG_0001.CR2", noise},
                                     {"notes.txt", "shopping list"},
                                     {"photo.xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"}}) {
        QFile file(input.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const Result run = quillon({"watermark", "file://" + input.path(), "--to", "file://" + output.path()});
    EXPECT_EQ(run.status, 1) << qPrintable(run.err);
    EXPECT_EQ(outputs(), QStringList{"photo.heic"});
    EXPECT_TRUE(run.err.contains(input.filePath("IMG_0001.CR2") + ": not an image Quillon can read")) << qPrintable(run.err);
    EXPECT_FALSE(run.err.contains("notes.txt"));
    EXPECT_FALSE(run.err.contains("photo.xmp"));
    // The summary counts written images, images not written and files left alone separately.
    EXPECT_TRUE(run.err.contains("1 image written, 1 not written, 2 other files left alone")) << qPrintable(run.err);
}

namespace {

// Reads a report: one JSON object per line.
QList<QJsonObject> reportLines(const QString &path)
{
    // A missing report gives an empty list. Blank lines, such as the one after the last newline,
    // are skipped, and every other line must parse on its own.
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        lines << document.object();
    }
    return lines;
}

// Maps each file name in the folder, dot-files included, to its decoded image, so two folders can
// be compared name by name and pixel by pixel.
QMap<QString, QImage> picturesIn(const QString &folder)
{
    QMap<QString, QImage> pictures;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        pictures.insert(name, QImage(QDir(folder).filePath(name)));
    return pictures;
}

} // namespace

TEST_F(CommandLine, ShardsReproduceOneRunExactly)
{
    storePresets({"Marked"});
    // Same-named files in different folders, images of three formats, nested folders, and
    // one file Quillon cannot read, which takes its place in the order too.
    int shade = 0;
    // shade changes each image's width and colour, so no two outputs are alike and a swapped image
    // would be caught.
    for (const char *name : {"b/x.jpg", "a/x.jpg", "a/y.png", "c/d/x.jpg", "z.tif", "m.png", "a/broken.jpg"}) {
        QDir().mkpath(QFileInfo(input.filePath(name)).absolutePath());
        QImage picture(160 + 8 * shade, 120, QImage::Format_RGB32);
        picture.fill(QColor(200, 255 - 20 * shade, 180));
        ++shade;
        // A .tif name gets the TIFF format explicitly. The other names pass nullptr, so QImage
        // picks the format from the suffix.
        ASSERT_TRUE(picture.save(input.filePath(name), QString(name).endsWith("tif") ? "TIFF" : nullptr));
    }
    QFile broken(input.filePath("a/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // broken.jpg is first saved as a real image and then overwritten with text, so it still takes
    // its place in the order.
    broken.write("not a photo");
    broken.close();

    // Runs twice: once with a pattern that uses running numbers and once with default naming. Both
    // depend on each image's place in the whole order.
    for (const QStringList &naming : {QStringList{"--pattern", "filename,-,increment"}, QStringList{}}) {
        QTemporaryDir whole, sharded;
        const Result one = quillon(QStringList{"watermark", input.path(), "--to", whole.path(), "--quiet"} + naming);
        EXPECT_EQ(one.status, 1) << qPrintable(one.err); // the broken file
        const QString report = sharded.filePath("report.jsonl");
        QDir().mkpath(sharded.filePath("out"));
        // Three shards, 0/3 to 2/3, write into one folder and append to one report. Together they
        // must match the single run exactly.
        for (int k = 0; k < 3; ++k) {
            const Result shard = quillon(QStringList{"watermark", input.path(), "--to", sharded.filePath("out"), "--shard",
                                                     QString("%1/3").arg(k), "--report", report, "--quiet"}
                                         + naming);
            EXPECT_EQ(shard.status, k == 0 ? 1 : 0) << k << qPrintable(shard.err); // position 0: a/broken.jpg
        }
        const auto expected = picturesIn(whole.path());
        const auto got = picturesIn(sharded.filePath("out"));
        EXPECT_EQ(got.keys(), expected.keys());
        for (const QString &name : expected.keys())
            EXPECT_TRUE(got.value(name) == expected.value(name)) << qPrintable(name);
        if (naming.isEmpty())
            EXPECT_EQ(expected.keys(), (QStringList{"m.png", "x.jpg", "x_Watermarked_1.jpg", "x_Watermarked_2.jpg",
                                                    "y.png", "z.tif"}));
        else
            EXPECT_EQ(expected.keys(), (QStringList{"m-006.png", "x-002.jpg", "x-004.jpg", "x-005.jpg", "y-003.png",
                                                    "z-007.tif"}));

        // One line per image over the three shards, each in its place.
        QStringList sources;
        // Each line needs a source, a status, a warnings array and an ms key. A failed line has no
        // output, a non-empty reason and 0 bytes. A written line has an absolute output path whose
        // file size equals bytes.
        for (const QJsonObject &line : reportLines(report)) {
            sources << line.value("source").toString();
            const QString status = line.value("status").toString();
            EXPECT_TRUE(line.value("warnings").isArray());
            EXPECT_TRUE(line.contains("ms"));
            if (line.value("source").toString().endsWith("broken.jpg")) {
                EXPECT_EQ(status, "failed");
                EXPECT_TRUE(line.value("output").isNull());
                EXPECT_FALSE(line.value("reason").toString().isEmpty());
                EXPECT_EQ(line.value("bytes").toInteger(), 0);
            } else {
                EXPECT_EQ(status, "written");
                EXPECT_TRUE(line.value("reason").isNull());
                const QString output = line.value("output").toString();
                EXPECT_TRUE(QFileInfo(output).isAbsolute());
                EXPECT_EQ(line.value("bytes").toInteger(), QFileInfo(output).size());
                // JPEGs at their own size keep the blocks the mark leaves alone.
                EXPECT_EQ(line.value("encoding").toString(),
                          output.endsWith(".jpg") ? QStringLiteral("coefficients") : QStringLiteral("re-encoded"));
            }
        }
        // Once sorted, the sources must list each of the seven inputs exactly once, so no shard
        // dropped or repeated an image.
        sources.sort();
        QStringList all;
        for (const char *name : {"a/broken.jpg", "a/x.jpg", "a/y.png", "b/x.jpg", "c/d/x.jpg", "m.png", "z.tif"})
            all << input.filePath(name);
        EXPECT_EQ(sources, all);

        // A retried shard: with --skip-existing its images are done; without, they exist.
        const QString retryReport = sharded.filePath("retry.jsonl");
        // Shard 1 of 3 holds two images here. With --skip-existing both count as skipped, the run
        // exits 0, and every report line says skipped.
        const Result retry = quillon(QStringList{"watermark", input.path(), "--to", sharded.filePath("out"), "--shard",
                                                 "1/3", "--skip-existing", "--report", retryReport}
                                     + naming);
        EXPECT_EQ(retry.status, 0) << qPrintable(retry.err);
        EXPECT_TRUE(retry.err.contains("0 images written, 2 skipped, 0 not written")) << qPrintable(retry.err);
        for (const QJsonObject &line : reportLines(retryReport))
            EXPECT_EQ(line.value("status").toString(), "skipped");
        // Without --skip-existing, shard 2 finds its outputs already present. Those images fail
        // with ": exists" and status 1, and the folder's names stay as they were.
        const Result refused = quillon(QStringList{"watermark", input.path(), "--to", sharded.filePath("out"), "--shard",
                                                   "2/3", "--quiet"}
                                       + naming);
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.err.contains(": exists")) << qPrintable(refused.err);
        EXPECT_EQ(picturesIn(sharded.filePath("out")).keys(), expected.keys()) << "nothing new, nothing replaced";
    }
}

TEST_F(CommandLine, ShardAndReportArgumentsAreChecked)
{
    storePresets({"Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("a.png"), "PNG"));
    // Each value must be refused: an index equal to the count, a negative index, no slash,
    // non-numbers, and a zero count.
    for (const QString shard : {"3/3", "-1/2", "1", "a/b", "0/0"}) {
        const Result run = quillon({"watermark", input.filePath("a.png"), "--to", output.path(), "--shard", shard});
        EXPECT_EQ(run.status, 2) << qPrintable(shard);
        EXPECT_TRUE(run.err.contains("--shard")) << qPrintable(run.err);
    }
    // A report path inside a folder that does not exist is refused up front with status 2, and no
    // image is written.
    const Result run = quillon({"watermark", input.filePath("a.png"), "--to", output.path(), "--report",
                             output.filePath("no/such/folder/report.jsonl")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(outputs().isEmpty());
}

TEST_F(CommandLine, MetadataLeftOutIsNamedCountedAndReported)
{
    storePresets({"Strip"});
    {
        VQPresetManager store(false);
        // Stripping is switched on in its own block, so this manager is saved and gone before the
        // program reads the store.
        store.presetAtIndex(0)->setShouldStripMetadata(true);
        store.savePresets();
        ASSERT_TRUE(store.waitForPendingSaves());
    }
    // A JPEG whose XMP cannot be read: location cannot be taken out of it.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    // The XMP identifier keeps its closing NUL because the length 29 is given explicitly. After it
    // comes an unfinished XMP packet holding a GPS value.
    const QByteArray packet = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta><exif:GPSLatitude>48,51N";
    QByteArray segment("\xFF\xE1", 2);
    // An APP1 length is two big-endian bytes that count themselves plus the payload: 29 + 35
    // payload bytes + 2 = 66, written as 0x00 0x42.
    segment += char((packet.size() + 2) >> 8);
    segment += char((packet.size() + 2) & 0xFF);
    // Offset 2 is just after the start-of-image marker, so the new segment is the first one in the
    // file.
    jpeg.insert(2, segment + packet);
    QFile file(input.filePath("broken-xmp.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();

    const QString report = output.filePath("report.jsonl");
    const Result run = quillon({"watermark", file.fileName(), "--to", output.path(), "--report", report});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("quillon watermark: " + file.fileName() + ": written without XMP: "))
        << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("1 image written (1 with warnings)")) << qPrintable(run.err);
    QFile lines(report);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    const QByteArray recorded = lines.readAll();
    EXPECT_TRUE(recorded.contains("written-with-warnings")) << recorded.constData();
    EXPECT_TRUE(recorded.contains("written without XMP")) << recorded.constData();
    QFile written(output.filePath("broken-xmp.jpg"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The GPS text must not reach the written file, even though its XMP could not be parsed.
    EXPECT_FALSE(written.readAll().contains("48,51N"));
}

// Messages follow the person's language; what scripts read (the report's keys and values,
// the exit status) does not.
TEST_F(CommandLine, MessagesAreTranslatedAndTheReportIsNot)
{
    storePresets({"Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("a.png"), "PNG"));
    QFile text(input.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a photo");
    text.close();

    struct Case {
        const char *language;
        const char *reason;
        const char *summary;
    };
    // Each locale changes the message text and the summary on standard error. The report's status
    // and reason must stay the same English strings.
    const Case cases[] = {
        {"C.UTF-8", "notes.jpg: not an image Quillon can read", "1 image written, 1 not written"},
        {"de_DE.UTF-8", "notes.jpg: kein Bild, das Quillon lesen kann", "1 Bild geschrieben, 1 nicht geschrieben"},
        {"fr_FR.UTF-8", "notes.jpg : pas une image que Quillon sait lire", "1 image écrite, 1 en échec"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        // Changing language changes LANG for the next call to quillon.
        language = QString::fromLatin1(c.language);
        QTemporaryDir to;
        const QString report = to.filePath("report.jsonl");
        const Result run = quillon({"watermark", input.path(), "--to", to.path(), "--report", report, "--quiet"});
        EXPECT_EQ(run.status, 1) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.summary))) << qPrintable(run.err);
        QStringList statuses, reasons;
        for (const QJsonObject &line : reportLines(report)) {
            statuses << line.value("status").toString();
            reasons << line.value("reason").toString();
        }
        statuses.sort();
        EXPECT_EQ(statuses, QStringList({"failed", "written"}));
        // The report's reason is the untranslated message, whatever the locale.
        EXPECT_TRUE(reasons.contains("not an image Quillon can read")) << qPrintable(reasons.join('|'));
    }
}

namespace {

// Photos named without a display go to the window already open; with no window either the
// program says so and how to work without one, instead of aborting.
TEST(CommandLineWithoutDisplay, PhotosWithNeitherDisplayNorWindowAreRefusedClearly)
{
    // Runs without the fixture, so there is no container and no fixed language.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    // The session bus address points at a path that does not exist, so no open window can be
    // reached.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillon-test-bus");
    process.setProcessEnvironment(environment);
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(VQTestWriteImage(photo, "JPEG"));
    // A bare photo path with no command is what opening a photo in the window sends.
    process.start(QStringLiteral(QUILLON_BINARY), {photo});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // The refusal must be an ordinary exit with status 2, and its message must mention the missing
    // display and the watermark command to use instead.
    EXPECT_EQ(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("no display"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("quillon watermark"))) << qPrintable(err);
}

} // namespace

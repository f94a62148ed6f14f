#include "TestSupport.h"
#include "VQImageSource.h"
#include "VQPresetManager.h"
#include "VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Runs the quillon program the way a person or a script does: no display at all.
class CommandLine : public ::testing::Test
{
protected:
    Result quillon(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        environment.insert("QUILLON_CONTAINER", container.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_BINARY), arguments);
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // Stores presets with the given names; the ones named "Marked..." carry a big black text.
    void storePresets(const QStringList &names)
    {
        QDir(container.path()).removeRecursively();
        QDir().mkpath(container.path());
        VQPresetManager store(false);
        store.removeObjectFromPresetsAtIndex(0);
        for (const QString &name : names) {
            auto preset = VQPreset::presetWithName(name);
            if (name.startsWith("Marked")) {
                auto text = VQTextWatermark::textWatermark();
                text->setStringValue("MARK");
                text->setFontColor(Qt::black);
                text->setOrigin(QPointF(0, 0));
                preset->insertWatermark(text, 0);
            }
            store.insertObject(preset, store.count());
        }
        ASSERT_TRUE(store.waitForPendingSaves());
    }

    QStringList outputs() const { return QDir(output.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    VQTestContainer container;
    QTemporaryDir input, output;
};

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
    const Result run = quillon({"watermark", input.path(), "--to", output.path(), "--preset", " Marked \n"});
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(outputs(), (QStringList{"a.png", "b.png", "c.png"}));
    for (const QString &name : outputs())
        EXPECT_GT(darkness(output.filePath(name)), 1000) << qPrintable(name); // the text is there
    EXPECT_FALSE(run.err.contains("warning"));

    // Again into the same folder: nothing is overwritten.
    const Result again = quillon({"watermark", input.filePath("a.png"), "--to", output.path(), "--quiet"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(outputs().contains("a_Watermarked_1.png"));
}

TEST_F(CommandLine, UnknownPresetFallsBackWithAWarning)
{
    storePresets({"Marked first", "Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("x.jpg"), "JPEG", 300, 200));
    const Result run = quillon({"watermark", input.filePath("x.jpg"), "--to", output.path(), "--preset", "Nope"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.contains("no preset named \"Nope\"; using \"Marked first\"")) << qPrintable(run.err);
    EXPECT_EQ(outputs(), QStringList{"x.jpg"});
}

TEST_F(CommandLine, PatternNamesAndBadFilesAmongGoodOnes)
{
    storePresets({"Plain"});
    ASSERT_TRUE(VQTestWriteImage(input.filePath("a.jpg"), "JPEG"));
    ASSERT_TRUE(VQTestWriteImage(input.filePath("b.png"), "PNG"));
    QFile text(input.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a photo");
    text.close();
    QFile truncated(input.filePath("cut.jpg"));
    ASSERT_TRUE(VQTestWriteImage(truncated.fileName(), "JPEG", 200, 200));
    ASSERT_TRUE(truncated.resize(300));

    const Result run = quillon({"watermark", input.path(), "--to", output.path(), "--pattern", "filename,-,increment",
                             "--digits", "2"});
    EXPECT_EQ(run.status, 1) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("notes.jpg: not an image Quillon can read")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("cut.jpg")) << qPrintable(run.err);
    const QStringList written = outputs();
    EXPECT_TRUE(written.contains("a-01.jpg")) << qPrintable(written.join(' '));
    EXPECT_TRUE(written.contains("b-02.png") || written.contains("b-03.png")) << qPrintable(written.join(' '));
    for (const QString &name : written) {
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
    for (const auto &c : cases) {
        const Result run = quillon(c.arguments);
        EXPECT_EQ(run.status, 2) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
    }

    VQTestSmallFileSystem readOnly(64, true);
    if (readOnly.isMounted()) {
        const Result run = quillon({"watermark", input.filePath("a.png"), "--to", readOnly.path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains("Read-only file system")) << qPrintable(run.err);
    }

    // An unreadable store stops the batch and is left as it was.
    QFile store(container.path() + "/Quillon/presets.bin");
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
    Result list = quillon({"presets"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "A\nB\nC\nD\n");

    storePresets({"Marked only"});
    list = quillon({"presets", "list"});
    EXPECT_EQ(list.out, "Marked only\n");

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
    EXPECT_EQ(list.out, "Marked only\nMarked only\n");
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

TEST_F(CommandLine, HelpAndVersion)
{
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"watermark", "--help"},
                                         QStringList{"presets", "--help"}, QStringList{"--version"}}) {
        const Result run = quillon(arguments);
        EXPECT_EQ(run.status, 0) << qPrintable(arguments.join(' '));
        EXPECT_FALSE(run.out.isEmpty());
        EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
    }
}

#include "TestSupport.h"
#include "VQExtensionOptions.h"
#include "VQExtensionSession.h"
#include "VQExtensionWindow.h"
#include "editor/VQEditorView.h"
#include "VQFileManagerActions.h"
#include "imageio/VQImageDestination.h"
#include "VQPresetChooser.h"
#include "pipeline/VQPresetManager.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Result {
    int status = -1;
    QByteArray out;
    QString err;
};

// A JPEG stored 400 × 300 on its side (orientation 6): upright it is 300 × 400, pale yellow
// above and pale cyan below.
QByteArray sidewaysJPEG()
{
    QImage stored(400, 300, QImage::Format_RGB32);
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 300; ++y)
            stored.setPixel(x, y, x < 200 ? qRgb(255, 255, 160) : qRgb(160, 255, 255));
    VQImageProperties properties;
    properties.setValue(kVQImagePropertyOrientation, 6u);
    return VQImageDestination::encodedData(stored, properties, "public.jpeg");
}

int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    return dark;
}

bool isPale(QRgb pixel, QRgb expected)
{
    return std::abs(qRed(pixel) - qRed(expected)) + std::abs(qGreen(pixel) - qGreen(expected))
               + std::abs(qBlue(pixel) - qBlue(expected))
           < 30;
}

class Extension : public ::testing::Test
{
protected:
    void SetUp() override { storePresets(); }

    // "First": 200 pixels on the longer side, with a black text; "Second": nothing;
    // "Third": 40 %, with a black text.
    void storePresets()
    {
        QDir().mkpath(container.path());
        VQPresetManager store(false);
        store.removeObjectFromPresetsAtIndex(0);
        for (const char *name : {"First", "Second", "Third"}) {
            auto preset = VQPreset::presetWithName(name);
            if (QString(name) != "Second") {
                auto text = VQTextWatermark::textWatermark();
                text->setStringValue("MARK");
                text->setFontColor(Qt::black);
                text->setOrigin(QPointF(0, 0));
                preset->insertWatermark(text, 0);
                preset->setShouldResize(true);
                preset->setResizeConstraint(VQResizeConstraintLongerSide);
                preset->setResizeMethod(QString(name) == "First" ? VQResizeMethodPixels : VQResizeMethodPercentage);
                preset->setResizeValue(QString(name) == "First" ? 200 : 40);
            }
            store.insertObject(preset, store.count());
        }
        store.savePresets();
        ASSERT_TRUE(store.waitForPendingSaves());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLON_CONTAINER", container.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    Result ext(const QStringList &arguments, const QByteArray &standardInput = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(QUILLON_EXT_BINARY), arguments);
        process.write(standardInput);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString writeFile(const QString &name, const QByteArray &data) const
    {
        QFile file(work.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }

    VQTestContainer container;
    QTemporaryDir work;
};

// Picks as the window would: a fixed answer, or a cancel.
class FixedChooser : public VQPresetChooser
{
public:
    explicit FixedChooser(std::optional<qsizetype> answer) : m_answer(answer) {}
    std::optional<qsizetype> choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets,
                                          qsizetype) override
    {
        shown = source != nullptr;
        names.clear();
        for (const auto &preset : presets)
            names << preset->name();
        return m_answer;
    }
    bool shown = false;
    QStringList names;

private:
    std::optional<qsizetype> m_answer;
};

} // namespace

TEST_F(Extension, GivesThePNGUprightWatermarkedAndSizedByThePreset)
{
    const QByteArray jpeg = sidewaysJPEG();
    const QString file = writeFile("photo.data", jpeg); // opened as data, whatever its name
    struct Case {
        QStringList arguments;
        QByteArray input;
        QSize size;
        bool marked;
    } cases[] = {
        {{"--no-window"}, jpeg, QSize(150, 200), true},                      // standard input, the first preset
        {{"-", "--no-window", "--preset", " Third "}, jpeg, QSize(120, 160), true}, // 40 % of 300 × 400
        {{file, "--no-window", "--preset", "Second"}, {}, QSize(300, 400), false},
        {{"file://" + file, "--no-window", "--preset", "Nope"}, {}, QSize(150, 200), true}, // falls back to the first
    };
    for (const Case &c : cases) {
        const Result run = ext(c.arguments, c.input);
        ASSERT_EQ(run.status, 0) << qPrintable(c.arguments.join(' ')) << qPrintable(run.err);
        ASSERT_TRUE(run.out.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(run.out, "PNG");
        EXPECT_EQ(image.size(), c.size) << qPrintable(c.arguments.join(' '));
        // Upright: what was stored on the left is on top.
        EXPECT_TRUE(isPale(image.pixel(image.width() - 5, 5), qRgb(255, 255, 160)));
        EXPECT_TRUE(isPale(image.pixel(image.width() - 5, image.height() - 5), qRgb(160, 255, 255)));
        if (c.marked)
            EXPECT_GT(darkPixels(image), 20) << qPrintable(c.arguments.join(' '));
        else
            EXPECT_EQ(darkPixels(image), 0);
    }
    EXPECT_TRUE(ext({"--no-window", "--preset", "Nope"}, jpeg).err.contains("no preset named \"Nope\"; using \"First\""));
}

TEST_F(Extension, BadInputIsRefusedBeforeAnyWindow)
{
    const QByteArray jpeg = sidewaysJPEG();
    const QString truncated = writeFile("cut.jpg", jpeg.left(jpeg.size() / 2));
    const QString empty = writeFile("empty.jpg", {});
    const QString text = writeFile("notes.jpg", "not a photo");
    struct Case {
        QStringList arguments;
        QByteArray input;
        QString message;
    } cases[] = {
        {{truncated}, {}, "truncated"},
        {{empty}, {}, "empty"},
        {{text}, {}, "not an image"},
        {{work.filePath("missing.jpg")}, {}, "no such file"},
        {{work.path()}, {}, "a folder"},
        {{}, "garbage", "standard input: not an image"},
        {{}, {}, "standard input: empty"},
        {{"a.jpg", "b.jpg"}, {}, "one image at a time"},
        {{"--frobnicate"}, {}, "unknown option"},
    };
    for (const Case &c : cases) {
        // No --no-window: a window would open if the input got that far.
        const Result run = ext(c.arguments, c.input);
        EXPECT_EQ(run.status, 2) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
    }
}

TEST_F(Extension, OutputFileIsWrittenWholeAndNeverOverAnExistingOne)
{
    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    const Result first = ext({input, "--no-window", "--output", work.filePath("out.png")});
    ASSERT_EQ(first.status, 0) << qPrintable(first.err);
    EXPECT_TRUE(first.out.isEmpty());
    EXPECT_EQ(QImage(work.filePath("out.png")).size(), QSize(150, 200));

    const QString existing = writeFile("taken.png", "precious");
    const Result second = ext({input, "--no-window", "--output", existing});
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(second.err.contains("exists")) << qPrintable(second.err);
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "precious");
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file left";
}

TEST_F(Extension, TheChosenPresetIsRenderedAndACancelWritesNothing)
{
    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    VQExtensionOptions options;
    QString error;
    ASSERT_TRUE(options.parse({input}, &error));

    QByteArray errors;
    QTextStream errorStream(&errors);
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);

    FixedChooser third(2);
    EXPECT_EQ(VQExtensionSession(options, third).run(nullptr, &out, errorStream), 0);
    EXPECT_TRUE(third.shown);
    EXPECT_EQ(third.names, (QStringList{"First", "Second", "Third"}));
    const QImage image = QImage::fromData(data, "PNG");
    EXPECT_EQ(image.size(), QSize(120, 160)); // Third's 40 %
    EXPECT_GT(darkPixels(image), 20);

    FixedChooser second(1);
    data.clear();
    out.seek(0);
    EXPECT_EQ(VQExtensionSession(options, second).run(nullptr, &out, errorStream), 0);
    EXPECT_EQ(QImage::fromData(data, "PNG").size(), QSize(300, 400));

    FixedChooser cancel(std::nullopt);
    data.clear();
    out.seek(0);
    EXPECT_EQ(VQExtensionSession(options, cancel).run(nullptr, &out, errorStream), 3);
    errorStream.flush();
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(errors.endsWith("quillon-ext: cancelled by the user (3072)\n")) << errors.constData();
}

TEST_F(Extension, FileManagerActionsWriteBesideTheImageWithoutOverwriting)
{
    QTemporaryDir home;
    QProcessEnvironment environment = this->environment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("QUILLON_EXT_NO_WINDOW", "1");
    const auto run = [&](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(60000);
        return std::pair(process.exitCode(), QString::fromUtf8(process.readAllStandardError()));
    };

    // Thunar's file holds an action of the person's own, which is kept.
    const QString uca = home.filePath("config/Thunar/uca.xml");
    QDir().mkpath(QFileInfo(uca).absolutePath());
    const QByteArray theirs = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Theirs</name>\n"
                              "\t<unique-id>1234</unique-id>\n\t<command>true %f</command>\n</action>\n</actions>\n";
    QFile ucaFile(uca);
    ASSERT_TRUE(ucaFile.open(QIODevice::WriteOnly));
    ucaFile.write(theirs);
    ucaFile.close();
    for (int i = 0; i < 2; ++i) // installing again replaces, never doubles
        ASSERT_EQ(run(QUILLON_EXT_BINARY, {"--install-actions"}).first, 0);
    ASSERT_TRUE(ucaFile.open(QIODevice::ReadOnly));
    const QByteArray installed = ucaFile.readAll();
    ucaFile.close();
    EXPECT_TRUE(installed.contains("<name>Theirs</name>"));
    EXPECT_EQ(installed.count("quillon-watermark"), 1);

    const QString script = home.filePath("data/nautilus/scripts/Watermark with Quillon…");
    const QString serviceMenu = home.filePath("data/kio/servicemenus/quillon-watermark.desktop");
    ASSERT_TRUE(QFileInfo(script).isExecutable());
    ASSERT_TRUE(QFileInfo(home.filePath("data/nemo/actions/quillon-watermark.nemo_action")).exists());

    QDir().mkpath(work.filePath("by nautilus"));
    QDir().mkpath(work.filePath("by dolphin"));
    const QByteArray jpeg = sidewaysJPEG();
    const QString forNautilus = writeFile("by nautilus/holiday.jpg", jpeg);
    const QString forDolphin = writeFile("by dolphin/holiday.jpg", jpeg);

    // Dolphin's entry: its Exec line with the file put in, as the file manager runs it.
    QFile menu(serviceMenu);
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(menu.readAll());
    const auto match = QRegularExpression(R"(\[Desktop Action watermarkWithQuillon\][^\[]*\nExec=([^\n]*))").match(entry);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(entry);
    QString exec = match.captured(1);
    ASSERT_TRUE(exec.contains("%f")) << qPrintable(exec);
    exec.replace("%f", "'" + forDolphin + "'");

    for (int round = 1; round <= 2; ++round) {
        const auto nautilus = run(script, {forNautilus});
        EXPECT_EQ(nautilus.first, 0) << qPrintable(nautilus.second);
        const auto dolphin = run("/bin/sh", {"-c", exec});
        EXPECT_EQ(dolphin.first, 0) << qPrintable(dolphin.second);
    }
    for (const QString folder : {"by nautilus", "by dolphin"}) {
        const QStringList written = QDir(work.filePath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_EQ(written, (QStringList{"holiday-watermarked-2.png", "holiday-watermarked.png", "holiday.jpg"}))
            << qPrintable(folder);
        EXPECT_EQ(QImage(work.filePath(folder + "/holiday-watermarked.png")).size(), QSize(150, 200));
    }

    ASSERT_EQ(run(QUILLON_EXT_BINARY, {"--uninstall-actions"}).first, 0);
    EXPECT_FALSE(QFileInfo::exists(script));
    EXPECT_FALSE(QFileInfo::exists(serviceMenu));
    ASSERT_TRUE(ucaFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(ucaFile.readAll(), theirs);
}

TEST_F(Extension, TheWindowsButtonsChooseOrCancel)
{
    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    VQExtensionOptions options;
    QString error;
    ASSERT_TRUE(options.parse({input}, &error));
    QByteArray errors;
    QTextStream errorStream(&errors);

    // Acts on the window once it shows: picks the third preset and presses Watermark, or
    // presses Cancel, or presses Escape.
    enum class Act { Third, Cancel, Escape };
    const auto runWith = [&](Act act, QByteArray *png) {
        VQExtensionWindow window;
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(VQTestSpinUntil([&] { return window.isVisible() && window.editorView()->hasImage(); }));
            EXPECT_EQ(window.presetPopUp()->count(), 3);
            EXPECT_TRUE(window.watermarkButton()->isDefault());
            switch (act) {
            case Act::Third:
                window.presetPopUp()->setCurrentIndex(2);
                EXPECT_EQ(window.editorView()->preset()->name(), "Third"); // the canvas follows
                QTest::mouseClick(window.watermarkButton(), Qt::LeftButton);
                break;
            case Act::Cancel: QTest::mouseClick(window.cancelButton(), Qt::LeftButton); break;
            case Act::Escape: QTest::keyClick(&window, Qt::Key_Escape); break;
            }
        });
        QBuffer out(png);
        out.open(QIODevice::WriteOnly);
        return VQExtensionSession(options, window).run(nullptr, &out, errorStream);
    };
    QByteArray png;
    EXPECT_EQ(runWith(Act::Third, &png), 0);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(120, 160)); // Third's 40 %
    png.clear();
    EXPECT_EQ(runWith(Act::Cancel, &png), 3);
    EXPECT_TRUE(png.isEmpty());
    EXPECT_EQ(runWith(Act::Escape, &png), 3);
    EXPECT_TRUE(png.isEmpty());
}

TEST(ExtensionWindow, PresetsThatShareANameAreToldApart)
{
    const QList<VQPresetPtr> presets{VQPreset::presetWithName("Web"), VQPreset::presetWithName("Print"),
                                     VQPreset::presetWithName("Web")};
    EXPECT_EQ(VQExtensionWindow::presetTitles(presets), (QStringList{"Web (1)", "Print", "Web (2)"}));
}

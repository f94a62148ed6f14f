/*
 * Tests the quillon-ext program and its in-process session. Some tests run the built binary as a
 * child process against a preset store that the fixture writes into a private container. Others
 * drive VQExtensionSession directly with a scripted chooser or a real VQExtensionWindow. Every
 * input is one JPEG stored sideways with an orientation tag, so a correct result is upright 300 ×
 * 400 before the preset's resize. Checks read the output's size, its top and bottom colours, and
 * its count of dark or red pixels. Installed actions are read back as key files or run through a
 * shell, and notifications go to a private D-Bus service.
 */
#include "TestSupport.h"
#include "VQExtensionOptions.h"
#include "VQExtensionSession.h"
#include "VQExtensionWindow.h"
#include "editor/VQEditorView.h"
#include "VQFileManagerActions.h"
#include "VQNoWindowPresetChooser.h"
#include "imageio/VQImageDestination.h"
#include "VQPresetChooser.h"
#include "pipeline/VQPresetManager.h"
#include "model/VQImageWatermark.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDirIterator>
#include <QMap>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Outcome of one child run. status is the exit code, or -1 when the process did not exit normally.
// out holds standard output as raw bytes (a PNG when one is written), and err holds decoded
// standard error.
struct Result {
    int status = -1;
    QByteArray out;
    QString err;
};

// A JPEG stored 400 × 300 on its side (orientation 6): upright it is 300 × 400, pale yellow
// above and pale cyan below.
QByteArray sidewaysJPEG()
{
    // The split at x = 200 is the stored width's midpoint, so each colour fills exactly half, and
    // after rotation each fills one half of the upright height.
    QImage stored(400, 300, QImage::Format_RGB32);
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 300; ++y)
            stored.setPixel(x, y, x < 200 ? qRgb(255, 255, 160) : qRgb(160, 255, 255));
    // The orientation goes into the encoded properties, not into the pixels, so only a reader that
    // honours the tag shows the image upright.
    VQImageProperties properties;
    properties.setValue(kVQImagePropertyOrientation, 6u);
    return VQImageDestination::encodedData(stored, properties, "public.jpeg");
}

// Counts pixels whose grey level is under 80. The pale backgrounds sit far above that: qGray of
// (255, 255, 160) is about 240. So in these tests only the black text watermark adds to the count.
int darkPixels(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80;
    return dark;
}

// The three channel differences must sum to less than 30, which absorbs JPEG and resampling error.
// For example, (250, 252, 170) against (255, 255, 160) gives 5 + 3 + 10 = 18 and passes.
bool isPale(QRgb pixel, QRgb expected)
{
    return std::abs(qRed(pixel) - qRed(expected)) + std::abs(qGreen(pixel) - qGreen(expected))
               + std::abs(qBlue(pixel) - qBlue(expected))
           < 30;
}

// Fixture for tests that need the preset store. Each test starts with the three presets stored by
// SetUp in its own container, plus a fresh working folder for input and output files.
class Extension : public ::testing::Test
{
protected:
    void SetUp() override { storePresets(); }

    // "First": 200 pixels on the longer side, with a black text; "Second": nothing;
    // "Third": 40 %, with a black text.
    void storePresets()
    {
        // The container folder may not exist yet, or may just have been removed by a test that
        // rebuilds the store.
        QDir().mkpath(container.path());
        VQPresetManager store(false);
        // Removes the entry at index 0 of the newly opened store, so the saved list is exactly
        // First, Second, Third in that order; the chooser test expects exactly that list.
        store.removeObjectFromPresetsAtIndex(0);
        for (const char *name : {"First", "Second", "Third"}) {
            auto preset = VQPreset::presetWithName(name);
            // Second gets neither a watermark nor a resize, so its output keeps the upright 300 ×
            // 400 size and has no dark pixels.
            if (QString(name) != "Second") {
                auto text = VQTextWatermark::textWatermark();
                text->setStringValue("MARK");
                text->setFontColor(Qt::black);
                text->setOrigin(QPointF(0, 0));
                preset->insertWatermark(text, 0);
                preset->setShouldResize(true);
                // The upright image's longer side is 400. First scales it to 200 pixels, giving
                // 150 × 200. Third takes 40 %, giving 120 × 160.
                preset->setResizeConstraint(VQResizeConstraintLongerSide);
                preset->setResizeMethod(QString(name) == "First" ? VQResizeMethodPixels : VQResizeMethodPercentage);
                preset->setResizeValue(QString(name) == "First" ? 200 : 40);
            }
            // Appending at count() keeps the presets in the order of the loop.
            store.insertObject(preset, store.count());
        }
        store.savePresets();
        // Waits for the save to finish, so a child process started right after finds the file. The
        // ASSERT returns from storePresets only, not from its caller.
        ASSERT_TRUE(store.waitForPendingSaves());
    }

    // The child's environment. QUILLON_CONTAINER points the program at the store written here, and
    // the offscreen platform lets its Qt GUI code start without a display.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLON_CONTAINER", container.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    // Runs the built program once and collects its output. Closing the write channel after the
    // input gives the child end-of-file, so a run that reads standard input ends even when the
    // input is empty. The wait is capped at 60 seconds.
    Result ext(const QStringList &arguments, const QByteArray &standardInput = {})
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(QUILLON_EXT_BINARY), arguments);
        process.write(standardInput);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        // exitCode only means something after a normal exit, so a crash is reported as -1.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Writes data under the working folder and answers the file's path. It uses EXPECT rather than
    // ASSERT because a fatal assertion cannot return from a function that returns a value.
    QString writeFile(const QString &name, const QByteArray &data) const
    {
        QFile file(work.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }

    // Holds the preset store, handed to the child through QUILLON_CONTAINER.
    VQTestContainer container;
    // Holds inputs and outputs; everything in it goes when the folder is destroyed.
    QTemporaryDir work;
};

// Picks as the window would: a fixed answer, or a cancel.
class FixedChooser : public VQPresetChooser
{
public:
    // A nullopt answer acts as a cancel.
    explicit FixedChooser(std::optional<qsizetype> answer) : m_answer(answer) {}
    void choosePreset(const std::shared_ptr<VQImageSource> &source, const QList<VQPresetPtr> &presets, qsizetype,
                      const QStringList &, const Deliver &deliver, const Finish &finish) override
    {
        // Answers at once, before choosePreset returns, after recording whether a source image
        // came and the preset names in the order offered. The current index and the string list it
        // is passed are ignored.
        shown = source != nullptr;
        names.clear();
        for (const auto &preset : presets)
            names << preset->name();
        // When deliver returns a non-empty value, the run is finished with no index. Otherwise
        // finish gets the answer itself, which is nullopt for a cancel.
        if (m_answer && !deliver(*m_answer).isEmpty())
            finish(std::nullopt);
        else
            finish(m_answer);
    }
    // Set when choosePreset received a non-null source.
    bool shown = false;
    // Preset names in the order they were offered.
    QStringList names;

private:
    std::optional<qsizetype> m_answer;
};

// Runs a session to its end, the window's answer included; answers the exit status.
int runToEnd(VQExtensionSession &session, QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors)
{
    // Set by the finish callback. A second call is a failure, since each run must end exactly
    // once.
    std::optional<int> status;
    session.start(standardInput, standardOutput, errors, [&](int finished) {
        EXPECT_FALSE(status) << "the run ended twice";
        status = finished;
    });
    // Spins the event loop so a window's answer, queued timers and the session's own work can run.
    // It gives up after 60 seconds, and the function then returns -1.
    EXPECT_TRUE(VQTestSpinUntil([&] { return status.has_value(); }, 60000)) << "the run did not end";
    return status.value_or(-1);
}

// Lets a test pass a temporary session. The temporary lives until the end of the full expression,
// so it lasts through the whole wait in the other overload.
int runToEnd(VQExtensionSession &&session, QIODevice *standardInput, QIODevice *standardOutput, QTextStream &errors)
{
    return runToEnd(session, standardInput, standardOutput, errors);
}

} // namespace

TEST_F(Extension, GivesThePNGUprightWatermarkedAndSizedByThePreset)
{
    const QByteArray jpeg = sidewaysJPEG();
    const QString file = writeFile("photo.data", jpeg); // opened as data, whatever its name
    // Each case holds the arguments, the standard input, the expected upright size after the
    // chosen preset's resize, and whether the black text should show.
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
        // Standard output must begin with the PNG signature, so nothing else may be printed there
        // before the image.
        ASSERT_TRUE(run.out.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(run.out, "PNG");
        EXPECT_EQ(image.size(), c.size) << qPrintable(c.arguments.join(' '));
        // Upright: what was stored on the left is on top.
        EXPECT_TRUE(isPale(image.pixel(image.width() - 5, 5), qRgb(255, 255, 160)));
        EXPECT_TRUE(isPale(image.pixel(image.width() - 5, image.height() - 5), qRgb(160, 255, 255)));
        // Second draws nothing, so no pixel may fall under the dark threshold; a marked result
        // needs more than 20 dark pixels.
        if (c.marked)
            EXPECT_GT(darkPixels(image), 20) << qPrintable(c.arguments.join(' '));
        else
            EXPECT_EQ(darkPixels(image), 0);
    }
    // The fallback is announced on standard error while the run still succeeds.
    EXPECT_TRUE(ext({"--no-window", "--preset", "Nope"}, jpeg).err.contains("no preset named \"Nope\"; using \"First\""));
}

TEST_F(Extension, BadInputIsRefusedBeforeAnyWindow)
{
    const QByteArray jpeg = sidewaysJPEG();
    // Half of the JPEG: a valid start that ends early.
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
        // Each bad input must exit with status 2, print nothing on standard output and name its
        // problem on standard error.
        EXPECT_EQ(run.status, 2) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
    }
}

TEST_F(Extension, OutputFileIsWrittenWholeAndNeverOverAnExistingOne)
{
    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    // With --output the PNG goes to that file, and standard output stays empty.
    const Result first = ext({input, "--no-window", "--output", work.filePath("out.png")});
    ASSERT_EQ(first.status, 0) << qPrintable(first.err);
    EXPECT_TRUE(first.out.isEmpty());
    // The default preset is First, so the file holds 150 × 200.
    EXPECT_EQ(QImage(work.filePath("out.png")).size(), QSize(150, 200));

    const QString existing = writeFile("taken.png", "precious");
    // An existing target is refused with status 2 instead of being replaced.
    const Result second = ext({input, "--no-window", "--output", existing});
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(second.err.contains("exists")) << qPrintable(second.err);
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "precious");
    // Hidden files count too, so a dot-named temporary would show. The folder must hold only
    // photo.jpg, out.png and taken.png.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file left";
}

TEST_F(Extension, TheChosenPresetIsRenderedAndACancelWritesNothing)
{
    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    VQExtensionOptions options;
    QString error;
    // Parsed without --no-window, so the session asks the chooser it is given.
    ASSERT_TRUE(options.parse({input}, &error));

    QByteArray errors;
    QTextStream errorStream(&errors);
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);

    // Index 2 is Third.
    FixedChooser third(2);
    EXPECT_EQ(runToEnd(VQExtensionSession(options, third), nullptr, &out, errorStream), 0);
    EXPECT_TRUE(third.shown);
    // The chooser must be offered every stored preset, in store order.
    EXPECT_EQ(third.names, (QStringList{"First", "Second", "Third"}));
    const QImage image = QImage::fromData(data, "PNG");
    EXPECT_EQ(image.size(), QSize(120, 160)); // Third's 40 %
    EXPECT_GT(darkPixels(image), 20);

    FixedChooser second(1);
    data.clear();
    // The array is emptied and the buffer moved back to offset 0, so the next PNG is written from
    // the start and not after the previous one's length.
    out.seek(0);
    EXPECT_EQ(runToEnd(VQExtensionSession(options, second), nullptr, &out, errorStream), 0);
    EXPECT_EQ(QImage::fromData(data, "PNG").size(), QSize(300, 400));

    FixedChooser cancel(std::nullopt);
    data.clear();
    out.seek(0);
    // A cancel ends with status 3.
    EXPECT_EQ(runToEnd(VQExtensionSession(options, cancel), nullptr, &out, errorStream), 3);
    // QTextStream buffers its text, so it is flushed before the bytes are read.
    errorStream.flush();
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(errors.endsWith("quillon-ext: cancelled; nothing written\n")) << errors.constData();
}

TEST_F(Extension, FileManagerActionsWriteBesideTheImageWithoutOverwriting)
{
    // A private home and private XDG folders keep the installed actions out of the real user's
    // configuration.
    QTemporaryDir home;
    QProcessEnvironment environment = this->environment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // The installed commands pass no --no-window themselves; this variable lets them finish
    // without anyone answering a window.
    environment.insert("QUILLON_EXT_NO_WINDOW", "1");
    // Runs a program in that environment and answers its exit code and standard error.
    const auto run = [&](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(60000);
        return std::pair(process.exitCode(), QString::fromUtf8(process.readAllStandardError()));
    };

    // Thunar's file holds an action of the person's own, which is kept.
    const QString uca = home.filePath("config/Thunar/uca.xml");
    // uca.xml's folder must exist before the file is written.
    QDir().mkpath(QFileInfo(uca).absolutePath());
    // An action with its own name, id and command. Installing and uninstalling must leave it
    // exactly as they found it.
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
    // One occurrence after two installs shows that the second install replaced the first.
    EXPECT_EQ(installed.count("quillon-watermark"), 1);

    // The script's name ends in a single ellipsis character, not three dots.
    const QString script = home.filePath("data/nautilus/scripts/Watermark with Quillon…");
    const QString serviceMenu = home.filePath("data/kio/servicemenus/quillon-watermark.desktop");
    ASSERT_TRUE(QFileInfo(script).isExecutable());
    ASSERT_TRUE(QFileInfo(home.filePath("data/nemo/actions/quillon-watermark.nemo_action")).exists());

    // Each action writes into its own folder, so the outputs do not mix; the space in each folder
    // name forces the paths to be quoted.
    QDir().mkpath(work.filePath("by nautilus"));
    QDir().mkpath(work.filePath("by dolphin"));
    const QByteArray jpeg = sidewaysJPEG();
    const QString forNautilus = writeFile("by nautilus/holiday.jpg", jpeg);
    const QString forDolphin = writeFile("by dolphin/holiday.jpg", jpeg);

    // Dolphin's entry: its Exec line with the file put in, as the file manager runs it.
    QFile menu(serviceMenu);
    ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(menu.readAll());
    // Finds the [Desktop Action watermarkWithQuillon] group and captures its Exec value. The
    // [^\[]* part stops the search at the next group's header.
    const auto match = QRegularExpression(R"(\[Desktop Action watermarkWithQuillon\][^\[]*\nExec=([^\n]*))").match(entry);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(entry);
    QString exec = match.captured(1);
    ASSERT_TRUE(exec.contains("%f")) << qPrintable(exec);
    // Single quotes keep the space in the folder name inside one shell argument. The command then
    // runs through /bin/sh, the way a file manager runs its Exec line.
    exec.replace("%f", "'" + forDolphin + "'");

    // Two rounds per action: the second must pick a new name beside the first output rather than
    // overwrite it.
    for (int round = 1; round <= 2; ++round) {
        const auto nautilus = run(script, {forNautilus});
        EXPECT_EQ(nautilus.first, 0) << qPrintable(nautilus.second);
        const auto dolphin = run("/bin/sh", {"-c", exec});
        EXPECT_EQ(dolphin.first, 0) << qPrintable(dolphin.second);
    }
    for (const QString folder : {"by nautilus", "by dolphin"}) {
        const QStringList written = QDir(work.filePath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Sorted by name, '-' (0x2D) comes before '.' (0x2E), so holiday-watermarked-2.png is
        // listed before holiday-watermarked.png.
        EXPECT_EQ(written, (QStringList{"holiday-watermarked-2.png", "holiday-watermarked.png", "holiday.jpg"}))
            << qPrintable(folder);
        // The first output used First, so it is 150 × 200.
        EXPECT_EQ(QImage(work.filePath(folder + "/holiday-watermarked.png")).size(), QSize(150, 200));
    }

    // Uninstalling removes the created files and leaves uca.xml byte for byte as it was written
    // above.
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
    // presses Cancel, or presses Escape, or closes the window, or presses Return while
    // Cancel has the focus (Return means Watermark wherever the focus is).
    enum class Act { Third, Cancel, Escape, Close, ReturnOnCancel };
    // Runs one session over a real window and answers its exit status. The single-shot timer fires
    // once runToEnd starts spinning the event loop. It waits for the window and its image before
    // acting, and an ASSERT inside it returns from the timer's lambda only.
    const auto runWith = [&](Act act, QByteArray *png) {
        VQExtensionWindow window;
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(VQTestSpinUntil([&] { return window.isVisible() && window.editorView()->hasImage(); }));
            // Three stored presets appear in the pop-up, and Watermark is the default button.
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
            case Act::Close: window.close(); break;
            case Act::ReturnOnCancel:
                // Focus only lands in the active window, so the window is made active before focus
                // is moved to Cancel.
                QApplication::setActiveWindow(&window);
                window.cancelButton()->setFocus();
                EXPECT_TRUE(window.cancelButton()->hasFocus());
                QTest::keyClick(window.cancelButton(), Qt::Key_Return);
                break;
            }
        });
        // A fresh buffer is opened over the caller's array for each run.
        QBuffer out(png);
        out.open(QIODevice::WriteOnly);
        return runToEnd(VQExtensionSession(options, window), nullptr, &out, errorStream);
    };
    QByteArray png;
    EXPECT_EQ(runWith(Act::Third, &png), 0);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(120, 160)); // Third's 40 %
    png.clear();
    // Cancel, Escape and closing the window each end with status 3 and write nothing. png stays
    // empty from the clear above, so each check covers its own run.
    EXPECT_EQ(runWith(Act::Cancel, &png), 3);
    EXPECT_TRUE(png.isEmpty());
    EXPECT_EQ(runWith(Act::Escape, &png), 3);
    EXPECT_TRUE(png.isEmpty());
    EXPECT_EQ(runWith(Act::Close, &png), 3);
    EXPECT_TRUE(png.isEmpty());
    // Nothing was chosen in the pop-up, so its first entry, First, is rendered.
    EXPECT_EQ(runWith(Act::ReturnOnCancel, &png), 0);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(150, 200)); // First's 200 pixels
}

TEST_F(Extension, TheRunWaitsForTheWindowOnTheProgramsOwnLoop)
{
    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    VQExtensionOptions options;
    QString error;
    ASSERT_TRUE(options.parse({input}, &error));
    QByteArray errors;
    QTextStream errorStream(&errors);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);

    // Without a window the run has ended when start returns.
    VQNoWindowPresetChooser noWindow;
    std::optional<int> status;
    VQExtensionSession(options, noWindow).start(nullptr, &out, errorStream, [&](int finished) { status = finished; });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());

    // With one, start returns with the window open and nothing written; the answer ends the
    // run later, once, from the event loop.
    png.clear();
    out.seek(0);
    status.reset();
    int ends = 0;
    VQExtensionWindow window;
    // A named session, not a temporary, so it outlives start while the window waits.
    VQExtensionSession session(options, window);
    session.start(nullptr, &out, errorStream, [&](int finished) {
        status = finished;
        ++ends;
    });
    EXPECT_FALSE(status);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(png.isEmpty());
    // Queued for the spin below; the click is the answer that ends the run.
    QTimer::singleShot(0, &window, [&] { QTest::mouseClick(window.watermarkButton(), Qt::LeftButton); });
    ASSERT_TRUE(VQTestSpinUntil([&] { return status.has_value(); }, 60000));
    EXPECT_EQ(status, 0);
    // Answering hides the window.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(150, 200));
    // Nothing the window does afterwards ends the run again.
    window.reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 1);
}

TEST(ExtensionWindow, PresetsThatShareANameAreToldApart)
{
    const QList<VQPresetPtr> presets{VQPreset::presetWithName("Web"), VQPreset::presetWithName("Print"),
                                     VQPreset::presetWithName("Web")};
    // Each name shared by several presets gets its position among them, 1 then 2. A name used once
    // is left bare.
    EXPECT_EQ(VQExtensionWindow::presetTitles(presets), (QStringList{"Web (1)", "Print", "Web (2)"}));
}

namespace {

// Every file of the store (presets.bin and the pictures) by its path inside the container.
QMap<QString, QByteArray> storeFiles(const QString &container)
{
    // Walks the folder recursively, hidden files included, so comparing two snapshots with ==
    // catches any file added, removed or changed.
    QMap<QString, QByteArray> files;
    QDirIterator it(container, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        files.insert(QDir(container).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Counts strong red pixels: red above 200, green and blue under 60. The pale backgrounds have
// green 255 and the black text has red 0, so only the red picture watermark counts.
int redPixels(const QImage &image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
        }
    return red;
}

// A pseudo-terminal's two ends; the far one is named for a process's standard output.
struct Terminal {
    Terminal()
    {
        // Opens a pseudo-terminal master. O_NOCTTY keeps the test from taking it as its
        // controlling terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            name = QString::fromLocal8Bit(ptsname(master));
        if (master >= 0)
            fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal()
    {
        if (master >= 0)
            ::close(master);
    }
    // Reads until read returns 0 or fails (EAGAIN once drained), and answers every byte read so
    // far.
    QByteArray readAvailable() const
    {
        QByteArray data;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            data.append(buffer, n);
        return data;
    }
    // Stays -1 when opening failed; the destructor closes it only when it is open.
    int master = -1;
    QString name;
};

} // namespace

TEST_F(Extension, RunsThatWouldMisleadAreRefusedOrTold)
{
    const QByteArray jpeg = sidewaysJPEG();
    const QString photo = writeFile("photo.jpg", jpeg);
    Terminal terminal;
    // Without a slave path the terminal cases cannot run.
    ASSERT_FALSE(terminal.name.isEmpty());

    // Three means the fixture's presets, Fresh an empty container, and FirstRunOnly whatever a
    // newly opened store saves by itself.
    enum class Store { Three, Fresh, FirstRunOnly };
    struct Case {
        const char *what;
        Store store;
        QStringList arguments;
        bool toTerminal;
        int status;
        QStringList told;  // on standard error
        QSize size;        // of the PNG written, when one is
    };
    // An invalid size (QSize's default) means the PNG's size is not checked. The equals form of
    // --preset is trimmed like the separate one, so "--preset= Third" picks Third at 120 × 160.
    std::vector<Case> cases = {
        {"PNG bytes to a terminal", Store::Three, {photo, "--no-window"}, true, 2, {"not written to a terminal", "--output", "--beside"}, {}},
        {"a file to a terminal is fine", Store::Three, {photo, "--no-window", "--output", work.filePath("t.png")}, true, 0, {}, {}},
        {"a fresh home", Store::Fresh, {photo, "--no-window"}, false, 2, {"no preset is stored"}, {}},
        {"only the first-run preset", Store::FirstRunOnly, {photo, "--no-window"}, false, 2, {"no preset is stored"}, {}},
        {"an unknown name", Store::Three, {photo, "--no-window", "--preset", "Nope"}, false, 0, {"warning: no preset named \"Nope\"; using \"First\""}, QSize(150, 200)},
        {"a preset without watermarks", Store::Three, {photo, "--no-window", "--preset=Second"}, false, 0, {"warning: the preset \"Second\" has no watermarks"}, QSize(300, 400)},
        {"--preset=NAME", Store::Three, {photo, "--no-window", "--preset= Third"}, false, 0, {}, QSize(120, 160)},
    };
    // A camera photo tagged with an sRGB profile: written without a word from the PNG encoder.
    const QString tagged = VQTestFixturesDir() + "/metadata/photoshop-ducky-app12.jpg";
    // The profile-tagged case is added only when the fixture file is present.
    if (QFileInfo::exists(tagged))
        cases.push_back({"an sRGB profile", Store::Three, {tagged, "--no-window", "--preset", "Second"}, false, 0, {"has no watermarks"}, {}});
    for (const Case &c : cases) {
        // Each case starts from its own store. The container is wiped first so that Fresh really
        // is empty.
        QDir(container.path()).removeRecursively();
        QDir().mkpath(container.path());
        if (c.store == Store::Three)
            storePresets();
        else if (c.store == Store::FirstRunOnly)
            VQPresetManager(false).waitForPendingSaves(); // what the application writes on a first run
        // Removed so the existence check below reflects this case, and so --output never meets a
        // file left by an earlier case.
        QFile::remove(work.filePath("t.png"));

        QProcess process;
        process.setProcessEnvironment(environment());
        // The child's standard output becomes the terminal's slave, so the program sees a terminal
        // there. Whatever it writes is read back from the master.
        if (c.toTerminal)
            process.setStandardOutputFile(terminal.name);
        process.start(QStringLiteral(QUILLON_EXT_BINARY), c.arguments);
        // No input is given, so standard input reaches end-of-file at once.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000)) << c.what;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QByteArray out = c.toTerminal ? terminal.readAvailable() : process.readAllStandardOutput();
        EXPECT_EQ(process.exitCode(), c.status) << c.what << ": " << qPrintable(err);
        for (const QString &told : c.told) {
            EXPECT_TRUE(err.contains(told)) << c.what << ": " << qPrintable(err);
        }
        // A refused run must write nothing to standard output.
        if (c.status != 0) {
            EXPECT_TRUE(out.isEmpty()) << c.what;
        }
        if (c.size.isValid()) {
            EXPECT_EQ(QImage::fromData(out, "PNG").size(), c.size) << c.what;
        } else if (c.toTerminal && c.status == 0) {
            EXPECT_TRUE(QFileInfo::exists(work.filePath("t.png"))) << c.what;
        }
        // No libpng message may reach standard error, including for the profile-tagged photo.
        EXPECT_FALSE(err.contains("libpng")) << c.what << ": " << qPrintable(err);
        // Nothing about the choice is said when there is nothing to say.
        if (c.told.isEmpty()) {
            EXPECT_FALSE(err.contains("warning")) << c.what << ": " << qPrintable(err);
        }
    }
}

TEST_F(Extension, NothingDoneInTheWindowReachesTheStore)
{
    // "Logo": a red picture at the top of the stack and a black text below it.
    {
        QDir(container.path()).removeRecursively();
        QDir().mkpath(container.path());
        VQPresetManager store(false);
        // As in storePresets, the entry at index 0 is removed, so Logo is the only preset stored.
        store.removeObjectFromPresetsAtIndex(0);
        auto preset = VQPreset::presetWithName("Logo");
        auto text = VQTextWatermark::textWatermark();
        text->setStringValue("MARK");
        text->setFontColor(Qt::black);
        text->setOrigin(QPointF(0, 0));
        preset->insertWatermark(text, 0);
        auto logo = VQImageWatermark::imageWatermark();
        QImage red(60, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(logo->setImage(red));
        logo->setOrigin(QPointF(100, 150));
        // Both watermarks are inserted at index 0, so the picture ends up first in the stack and
        // the text second.
        preset->insertWatermark(logo, 0);
        store.insertObject(preset, 0);
        store.savePresets();
        ASSERT_TRUE(store.waitForPendingSaves());
    }
    const QMap<QString, QByteArray> before = storeFiles(container.path());
    // Exactly two files exist before the window runs. This snapshot is what every later run is
    // compared with.
    ASSERT_EQ(before.size(), 2) << qPrintable(before.keys().join(' ')); // presets.bin and the picture

    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    VQExtensionOptions options;
    QString error;
    ASSERT_TRUE(options.parse({input}, &error));
    QByteArray errors;
    QTextStream errorStream(&errors);

    // In the window: the logo is selected and deleted with the Delete key, the text nudged
    // with the arrow keys; then Cancel or Watermark.
    for (const bool confirm : {false, true}) {
        VQExtensionWindow window;
        QTimer::singleShot(0, &window, [&] {
            ASSERT_TRUE(VQTestSpinUntil([&] { return window.isVisible() && window.editorView()->hasImage(); }));
            const VQPresetPtr shown = window.editorView()->preset();
            ASSERT_EQ(shown->watermarks().size(), 2);
            // The logo is found by its type rather than by its position.
            const VQWatermarkPtr logo = shown->watermarks().first()->type() == VQWatermarkTypeImage
                                            ? shown->watermarks().first()
                                            : shown->watermarks().last();
            // Selects the logo so the Delete key acts on it.
            shown->enableEditingForWatermark(logo);
            window.editorView()->setFocus();
            QTest::keyClick(window.editorView(), Qt::Key_Delete);
            EXPECT_EQ(shown->watermarks().size(), 1) << "the canvas deletes the logo";
            // Then selects the remaining text and moves it with Shift+Up.
            shown->enableEditingForWatermark(shown->watermarks().first());
            QTest::keyClick(window.editorView(), Qt::Key_Up, Qt::ShiftModifier);
            QTest::mouseClick(confirm ? window.watermarkButton() : window.cancelButton(), Qt::LeftButton);
        });
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        // Cancel ends with status 3, and Watermark ends with status 0.
        EXPECT_EQ(runToEnd(VQExtensionSession(options, window), nullptr, &out, errorStream), confirm ? 0 : 3);
        if (confirm) {
            // The image is written as the canvas showed it: without the logo.
            const QImage image = QImage::fromData(png, "PNG");
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(redPixels(image), 0);
            EXPECT_GT(darkPixels(image), 20);
        }
        // After either button the store's files must match the snapshot byte for byte, so deleting
        // and moving in the canvas left nothing stored changed.
        EXPECT_EQ(storeFiles(container.path()), before) << (confirm ? "after Watermark" : "after Cancel");
    }

    // And the stored preset still draws its logo.
    FixedChooser first(0);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_EQ(runToEnd(VQExtensionSession(options, first), nullptr, &out, errorStream), 0);
    // The picture is 60 × 60 = 3600 pixels before any scaling, so more than 1000 red pixels shows
    // it is still drawn.
    EXPECT_GT(redPixels(QImage::fromData(png, "PNG")), 1000);
    EXPECT_EQ(storeFiles(container.path()), before);
}

TEST_F(Extension, TheWindowShowsWhatWentWrong)
{
    // The preset named is not there; the file to write cannot be made (its folder is missing).
    const QString input = writeFile("photo.jpg", sidewaysJPEG());
    VQExtensionOptions options;
    QString error;
    // Parsing succeeds; both problems only show later, in the window.
    ASSERT_TRUE(options.parse({input, "--output", work.filePath("missing/out.png"), "--preset", "Nope"}, &error));
    QByteArray errors;
    QTextStream errorStream(&errors);
    // Collects whatever the session would send to its notifier.
    QStringList notified;
    VQExtensionWindow window;
    QString notice, message;
    QTimer::singleShot(0, &window, [&] {
        ASSERT_TRUE(VQTestSpinUntil([&] { return window.isVisible() && window.editorView()->hasImage(); }));
        // The notice text is kept only when the notice is visible.
        notice = window.notice()->isVisible() ? window.notice()->text() : QString();
        // Another preset (with watermarks): nothing to say about it.
        window.presetPopUp()->setCurrentIndex(2);
        EXPECT_FALSE(window.notice()->isVisible()) << qPrintable(window.notice()->text());
        // Second draws nothing, so the notice must say so.
        window.presetPopUp()->setCurrentIndex(1);
        EXPECT_TRUE(window.notice()->text().contains("\"Second\" has no watermarks")) << qPrintable(window.notice()->text());
        // Back on First, pressing Watermark tries to write into the missing folder.
        window.presetPopUp()->setCurrentIndex(0);
        QTest::mouseClick(window.watermarkButton(), Qt::LeftButton);
        // The error box may not exist until the write fails, hence the null check.
        ASSERT_TRUE(VQTestSpinUntil([&] { return window.errorBox() && window.errorBox()->isVisible(); }));
        message = window.errorBox()->text();
        // Escape dismisses the box, and the run then ends with status 2.
        QTest::keyClick(window.errorBox(), Qt::Key_Escape);
    });
    VQExtensionSession session(options, window);
    session.setNotifier([&](const QString &line) { notified << line; });
    // There is no output device because the PNG goes to the --output file. The window showed both
    // problems, so the notifier must have received nothing.
    EXPECT_EQ(runToEnd(session, nullptr, nullptr, errorStream), 2);
    EXPECT_TRUE(notice.contains("No preset named \"Nope\"; using \"First\"")) << qPrintable(notice);
    EXPECT_TRUE(message.contains("missing/out.png")) << qPrintable(message);
    EXPECT_TRUE(notified.isEmpty()) << "the window said it: " << qPrintable(notified.join('|'));
}

namespace {

// A key file's groups: name → key → value, with the key file's escapes undone.
using KeyFile = QMap<QString, QMap<QString, QString>>;

KeyFile readKeyFile(const QString &path)
{
    // Lines before any header fall under the group "". A repeated key keeps its last value.
    KeyFile groups;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('[') && line.endsWith(']')) {
            group = line.mid(1, line.size() - 2);
        } else if (const qsizetype equals = line.indexOf('='); equals > 0 && !line.startsWith('#')) {
            QString value;
            const QString raw = line.mid(equals + 1);
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // \s, \n and \t become space, newline and tab. Any other escaped character is
                // taken as it is, so two backslashes give one. A backslash at the very end is
                // kept.
                if (raw.at(i) == '\\' && i + 1 < raw.size()) {
                    const QChar next = raw.at(++i);
                    value += next == 's' ? QChar(' ') : next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
                } else {
                    value += raw.at(i);
                }
            }
            groups[group][line.left(equals)] = value;
        }
    }
    return groups;
}

// An Exec value split into its arguments: double quotes group, and inside them a backslash
// takes the next character as it is.
QStringList execArguments(const QString &exec)
{
    // For example, the value "/a b/\$x" --notify %f splits into /a b/$x, --notify and %f.
    QStringList arguments;
    QString current;
    // any records that the current argument had quotes, so a bare "" still yields an empty
    // argument.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            current += exec.at(++i);
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            // Runs of unquoted spaces add no empty arguments.
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        arguments << current;
    return arguments;
}

} // namespace

TEST(ExtensionInstall, TheInstalledActionsRunTheProgramsUnderThePrefix)
{
    // The install tree goes into a temporary root, so nothing is installed system-wide.
    QTemporaryDir root;
    // A prefix that needs quoting in an Exec line.
    const QString prefix = root.filePath("opt/My \"Apps\" $HOME");
    QProcess install;
    // Installs only the extension component into the prefix.
    install.start(QUILLON_CMAKE, {"--install", QUILLON_BUILD_DIR, "--prefix", prefix, "--component", "extension"});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().constData();
    const QString ext = prefix + "/bin/quillon-ext";
    ASSERT_TRUE(QFileInfo(ext).isExecutable());

    struct Case {
        QString file;
        QString group;
        QString program;
        QStringList arguments;           // after the program
        QMap<QString, QString> keys;     // in the file's main group
    } cases[] = {
        {"share/kio/servicemenus/quillon-watermark.desktop", "Desktop Action watermarkWithQuillon", ext,
         {"--beside", "--notify", "%f"}, {{"X-KDE-Protocols", "file"}, {"X-KDE-MaxNumberOfUrls", "1"}}},
        {"share/kio/servicemenus/quillon-open.desktop", "Desktop Action openInQuillon", prefix + "/bin/quillon", {"%F"},
         {{"X-KDE-Protocols", "file"}, {"X-KDE-MinNumberOfUrls", "2"}}},
        {"share/nemo/actions/quillon-watermark.nemo_action", "Nemo Action", ext, {"--beside", "--notify", "%F"},
         {{"Selection", "s"}}},
        {"share/nemo/actions/quillon-open.nemo_action", "Nemo Action", prefix + "/bin/quillon", {"%F"}, {{"Selection", "m"}}},
    };
    // Each file's Exec is unescaped by readKeyFile, split by execArguments, and compared with the
    // program's full path plus its arguments. The prefix's spaces, quotes and $ must therefore all
    // survive both layers of escaping.
    for (const Case &c : cases) {
        const KeyFile file = readKeyFile(prefix + "/" + c.file);
        ASSERT_TRUE(file.contains(c.group)) << qPrintable(c.file);
        const QStringList exec = execArguments(file[c.group].value("Exec"));
        EXPECT_EQ(exec, QStringList{c.program} + c.arguments) << qPrintable(c.file) << ": " << qPrintable(exec.join('|'));
        // Service menus keep their keys under [Desktop Entry]; the .nemo_action files have only
        // their action group.
        const QString head = file.contains("Desktop Entry") ? "Desktop Entry" : c.group;
        for (auto it = c.keys.cbegin(); it != c.keys.cend(); ++it) {
            // Compared as std::string so gtest prints both values on failure.
            EXPECT_EQ(file[head].value(it.key()).toStdString(), it.value().toStdString()) << qPrintable(c.file) << " " << qPrintable(it.key());
        }
    }
}

TEST_F(Extension, SeveralImagesOpenInQuillonFromTheActions)
{
    QTemporaryDir home, bin;
    QProcessEnvironment environment = this->environment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("QUILLON_EXT_NO_WINDOW", "1");
    // A stand-in for the application, found on the PATH: it notes what it was given.
    const QString opened = bin.filePath("opened.txt");
    {
        // The block closes the file before it is made executable and run, since executing a file
        // still open for writing can fail with "text file busy".
        QFile fake(bin.filePath("quillon"));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // The script prints each argument it receives on its own line into opened.txt.
        fake.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(opened).toUtf8());
    }
    QFile::setPermissions(bin.filePath("quillon"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Its folder goes first on PATH, so the bare name quillon finds it.
    environment.insert("PATH", bin.path() + ":" + environment.value("PATH"));
    const auto run = [&](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(60000);
        return process.exitCode();
    };
    ASSERT_EQ(run(QUILLON_EXT_BINARY, {"--install-actions"}), 0);

    const QString a = writeFile("a b.jpg", sidewaysJPEG());
    const QString b = writeFile("c.jpg", sidewaysJPEG());
    // The two images given to the watermark script are handed on to quillon rather than
    // watermarked.
    EXPECT_EQ(run(home.filePath("data/nautilus/scripts/Watermark with Quillon…"), {a, b}), 0);
    QFile list(opened);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(list.readAll()), a + "\n" + b + "\n");
    // Only the two inputs remain in the working folder.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files).size(), 2) << "nothing watermarked";

    // The other file managers' "Open in Quillon" run the same program.
    for (const QString &path : {home.filePath("data/kio/servicemenus/quillon-open.desktop"),
                                home.filePath("data/nemo/actions/quillon-open.nemo_action")}) {
        const KeyFile file = readKeyFile(path);
        // Picks the group holding Exec, whatever its name.
        const auto group = std::find_if(file.cbegin(), file.cend(), [](const auto &keys) { return keys.contains("Exec"); });
        ASSERT_NE(group, file.cend()) << qPrintable(path);
        // Actions installed by the program name quillon bare, to be found on PATH, whereas the
        // cmake install above writes the full path.
        EXPECT_EQ(execArguments(group->value("Exec")), (QStringList{"quillon", "%F"})) << qPrintable(path);
    }
    QFile uca(home.filePath("config/Thunar/uca.xml"));
    ASSERT_TRUE(uca.open(QIODevice::ReadOnly));
    const QByteArray actions = uca.readAll();
    uca.close();
    EXPECT_TRUE(actions.contains("<unique-id>quillon-open</unique-id>"));
    // &quot; is the XML escape for a double quote, so the command reads "quillon" %F.
    EXPECT_TRUE(actions.contains("<command>&quot;quillon&quot; %F</command>"));

    ASSERT_EQ(run(QUILLON_EXT_BINARY, {"--uninstall-actions"}), 0);
    for (const char *path : {"data/kio/servicemenus/quillon-open.desktop", "data/nemo/actions/quillon-open.nemo_action"})
        EXPECT_FALSE(QFileInfo::exists(home.filePath(path))) << path;
    ASSERT_TRUE(uca.open(QIODevice::ReadOnly));
    // Nothing mentioning quillon may be left in uca.xml.
    EXPECT_FALSE(uca.readAll().contains("quillon"));
}

namespace {

// A stand-in for the desktop's notification service, on a bus of the test's own.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Bodies and summaries of the Notify calls, in arrival order.
    QStringList bodies;
    QStringList summaries;

public Q_SLOTS:
    // Records the call and answers the count so far as the notification's id, 1 for the first.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body, const QStringList &,
                const QVariantMap &, int)
    {
        summaries << summary;
        bodies << body;
        return uint(bodies.size());
    }
};

} // namespace

TEST_F(Extension, WithNotifyTheDesktopIsToldWhatWentWrong)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    // The test is skipped when no dbus-daemon is available.
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    // Starts a private session bus. --print-address=1 writes its address on standard output, and
    // the first line is read as the address.
    bus.start(daemon, {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    NotificationServer server;
    {
        // A named connection. It stays open after the QDBusConnection object goes out of scope,
        // until disconnectFromBus at the end.
        QDBusConnection connection = QDBusConnection::connectToBus(address, "notifications");
        ASSERT_TRUE(connection.isConnected());
        // ExportAllSlots makes Notify callable at the standard object path, and the registered
        // name makes the server this bus's notification service.
        ASSERT_TRUE(connection.registerObject("/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService("org.freedesktop.Notifications"));
    }

    const QString photo = writeFile("photo.jpg", sidewaysJPEG());
    struct Case {
        QStringList arguments;
        int status;
        QStringList told; // each in one notification, in order
    } cases[] = {
        {{work.filePath("gone.jpg"), "--beside", "--notify"}, 2, {"no such file"}},
        {{photo, "--beside", "--notify", "--preset", "Nope"}, 0, {"No preset named \"Nope\"; using \"First\"."}},
        {{photo, "--beside", "--notify", "--preset", "Second"}, 0, {"has no watermarks"}},
        {{photo, "--beside", "--preset", "Nope"}, 0, {}}, // without --notify: standard error only
    };
    QProcessEnvironment environment = this->environment();
    // The child uses this bus, so its notifications reach the server here.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    environment.insert("QUILLON_EXT_NO_WINDOW", "1");
    for (const Case &c : cases) {
        server.bodies.clear();
        server.summaries.clear();
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QUILLON_EXT_BINARY, c.arguments);
        // Waits by spinning the event loop rather than blocking in waitForFinished. The server's
        // Notify runs on this thread's loop, and the child may be waiting for its reply.
        ASSERT_TRUE(VQTestSpinUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(process.exitCode(), c.status) << process.readAllStandardError().constData();
        // One notification per expected message, and none at all without --notify.
        ASSERT_EQ(server.bodies.size(), c.told.size()) << qPrintable(server.bodies.join('|'));
        for (qsizetype i = 0; i < c.told.size(); ++i) {
            EXPECT_TRUE(server.bodies.at(i).contains(c.told.at(i))) << qPrintable(server.bodies.at(i));
            EXPECT_EQ(server.summaries.at(i), "Watermark with Quillon");
        }
    }
    // Closes the named connection, then stops the private bus.
    QDBusConnection::disconnectFromBus("notifications");
    bus.kill();
    bus.waitForFinished();
}

#include "VQExtensionTest.moc"

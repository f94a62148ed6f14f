// The application as a person starts it: `quillon a.jpg b.png c.tif` opens the window with
// the three photos, saving them with a pattern writes the watermarked files, and a second
// `quillon d.jpg` hands its photo to the window already open.
//
// Runs on a session bus of its own (a private dbus-daemon); ctest also runs it under Xvfb.

#include "TestSupport.h"
#include "VQShellTestSupport.h"

#include "VQAppDelegate.h"
#include "imageio/VQImageSource.h"
#include "VQMainController.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetJSON.h"
#include "pipeline/VQPresetManager.h"
#include "VQSaveAccessory.h"
#include "pipeline/VQSaveManager.h"
#include "VQSavePanel.h"
#include "VQSaveProgressController.h"
#include "VQSheet.h"
#include "VQTokenField.h"
#include "VQWindow.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A session bus for this process and the programs it starts.
class PrivateSessionBus
{
public:
    // Starts dbus-daemon and has it print its address on standard output. If the executable is
    // missing or prints nothing within 5 seconds, the address stays empty, isRunning() returns
    // false and the test skips.
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_process.waitForReadyRead(5000))
            return;
        // The first line of output is the bus address, and only that line is read.
        m_address = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        // Set in this process's environment, so later session bus connections here use this
        // private bus, and so does the second quillon process started at the end, which inherits
        // the environment.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
    }
    // Kills the daemon and waits up to 2 seconds for it to end.
    ~PrivateSessionBus()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool isRunning() const { return !m_address.isEmpty(); }

private:
    QProcess m_process;
    QString m_address;
};

// Imitates dragging a token out of the field from and dropping it on field. A drag-enter is sent
// before the drop, as a real drag does, so the field can accept the drag first.
void dropToken(VQTokenField *field, const QString &token, VQTokenField *from)
{
    std::unique_ptr<QMimeData> data(VQTokenField::createMimeData({token, false}, from, -1));
    // Two pixels in from the right edge at half height, so the dropped token lands after the
    // tokens already in the field.
    const QPoint end(field->width() - 2, field->height() / 2);
    QDragEnterEvent enter(end, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    QDropEvent drop(end, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
}

// How many pixels of two pictures of one size differ clearly.
int differingPixels(const QImage &a, const QImage &b)
{
    // Both pictures are read over a's width and height, so b must be at least as large. Converting
    // to RGB32 makes pixel() return comparable colours whatever the stored formats.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            // A pixel counts when its summed channel differences exceed 60: (100,100,100) against
            // (130,130,130) gives 90 and counts, while against (110,110,110) it gives 30 and does
            // not.
            if (qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q)) > 60)
                ++count;
        }
    return count;
}

TEST(EndToEndTest, OpensPhotosFromTheCommandLineSavesThemWithAPatternAndTakesASecondLaunch)
{
    // Constructed first, so the address is set before anything opens the session bus, and
    // destroyed last, after the delegate.
    PrivateSessionBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    VQTestContainer container;
    VQTestClearSettings();
    VQRecordingDesktop desktop;

    // The Sample preset first in the store, as the demo sets it up.
    {
        QFile json(QStringLiteral(QUILLON_SOURCE_DIR "/examples/sample-preset.json"));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        QString error;
        const VQPresetPtr sample = VQPresetJSON::importPreset(json.readAll(), &error);
        ASSERT_TRUE(sample) << error.toStdString();
        VQPresetManager store(false);
        store.insertObject(sample, 0);
        store.savePresets();
        // Waiting for the save makes the preset reach storage before the application starts and
        // reads it. The enclosing block also destroys this store before the delegate exists.
        ASSERT_TRUE(store.waitForPendingSaves());
    }

    QTemporaryDir photos, out;
    ASSERT_TRUE(VQTestWriteImage(photos.filePath("a.jpg"), "JPEG", 640, 480));
    ASSERT_TRUE(VQTestWriteImage(photos.filePath("b.png"), "PNG", 480, 640));
    ASSERT_TRUE(VQTestWriteImage(photos.filePath("c.tif"), "TIFF", 640, 400));
    ASSERT_TRUE(VQTestWriteImage(photos.filePath("d.jpg"), "JPEG", 320, 240));
    // The command-line paths below are relative, so they resolve against this folder, and the
    // model is then expected to hold the absolute paths.
    ASSERT_TRUE(QDir::setCurrent(photos.path()));

    VQAppDelegate delegate;
    const QStringList arguments = {QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("c.tif")};
    // claimInstance has to answer Primary before launch, because the second launch at the end
    // expects to find this instance and hand its photo to it.
    ASSERT_EQ(delegate.claimInstance(VQAppDelegate::pathsFromArguments(arguments)), VQAppDelegate::Instance::Primary);
    delegate.launch(VQAppDelegate::pathsFromArguments(arguments), false);
    VQMainController *controller = delegate.mainController();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    // Waits up to 5 seconds for all three photos to reach the model.
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 3; }, 5000));
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->editorView() && controller->currentImageIndex() == 0; }));
    EXPECT_EQ(controller->model()->URLAtIndex(0), photos.filePath("a.jpg"));
    const VQPresetPtr sample = controller->presetManager()->presetAtIndex(0);
    ASSERT_EQ(sample->name(), QStringLiteral("Sample"));
    // The third photo carries the Sample preset's uuid, the preset that was stored at index 0
    // above.
    EXPECT_EQ(controller->model()->objectAtIndex(2)->presetID(), sample->uuid());

    // Save: folder, pattern filename,-,increment, Save.
    QTest::mouseClick(controller->saveToolbarButton(), Qt::LeftButton);
    // sheetOver returns the sheet shown over the content view, or nullptr once it is gone; the
    // wait after Close relies on that.
    VQSheet *sheet = VQSheet::sheetOver(controller->window()->contentView());
    ASSERT_NE(sheet, nullptr);
    auto *panel = qobject_cast<VQSavePanel *>(sheet->panel());
    ASSERT_NE(panel, nullptr);
    // The recording desktop answers the folder chooser opened by the next click with the output
    // folder.
    desktop.folderToChoose = out.path();
    QTest::mouseClick(panel->chooseButton(), Qt::LeftButton);
    VQSaveAccessory *accessory = panel->accessory();
    // The separator and then the increment token go after the filename token, giving names such as
    // a-001.jpg. The count follows the order of the photos, as the expected outputs show.
    dropToken(accessory->filenameTokenField(), QStringLiteral("-"), accessory->optionsTokenField());
    dropToken(accessory->filenameTokenField(), QStringLiteral("increment"), accessory->optionsTokenField());
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    // The sheet says how it went; Close ends it.
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->saveProgress() && !controller->saveProgress()->isSaving(); }, 30000));
    EXPECT_EQ(controller->saveProgress()->fileLabel()->text(), QStringLiteral("3 of 3 saved"));
    // Once saving has ended, the cancel button acts as the Close that dismisses the sheet.
    QTest::mouseClick(controller->saveProgress()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(VQTestSpinUntil([&] { return VQSheet::sheetOver(controller->window()->contentView()) == nullptr; }, 30000));

    const struct {
        const char *source, *written;
    } outputs[] = {{"a.jpg", "a-001.jpg"}, {"b.png", "b-002.png"}, {"c.tif", "c-003.tif"}};
    for (const auto &o : outputs) {
        const QString written = QDir(out.path()).filePath(QString::fromLatin1(o.written));
        const auto result = VQImageSource::createWithURL(written);
        ASSERT_TRUE(result) << o.written;
        const auto source = VQImageSource::createWithURL(photos.filePath(QString::fromLatin1(o.source)));
        // Each output keeps the file type of its source photo.
        EXPECT_EQ(result->typeIdentifier(), source->typeIdentifier()) << o.written;
        // Watermarked: as the renderer stamps it, and visibly unlike the photo.
        const QImage expected = VQSaveManager::watermarkCGImageSource(source.get(), sample->renderingCopy().get());
        const QImage actual = result->createImage();
        ASSERT_EQ(actual.size(), expected.size()) << o.written;
        // Stretched to the output's size, ignoring aspect ratio, so the pixels line up one for
        // one.
        const QImage plain = source->createImage().scaled(actual.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GT(differingPixels(actual, plain), 200) << o.written;
        // Fewer than 1% of pixels may differ from the reference: for a 640 x 480 output that means
        // fewer than 3072.
        EXPECT_LT(differingPixels(actual, expected), actual.width() * actual.height() / 100) << o.written;
    }
    // Exactly the three outputs, with nothing else left in the folder.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 3);

    // The scripting interface answers on the same object.
    QDBusInterface scripting(QStringLiteral("com.talvenor.Quillon"), QStringLiteral("/com/talvenor/Quillon"),
                             QStringLiteral("com.talvenor.Quillon.Scripting"), QDBusConnection::sessionBus());
    // The Presets call over the private bus must list the stored Sample preset.
    const QDBusReply<QStringList> names = scripting.call(QStringLiteral("Presets"));
    ASSERT_TRUE(names.isValid()) << names.error().message().toStdString();
    EXPECT_TRUE(names.value().contains(QStringLiteral("Sample")));

    // A second launch hands its photo to this window and ends with 0.
    QProcess second;
    second.setWorkingDirectory(photos.path());
    // The second process inherits the private bus address and runs in the photos folder, so d.jpg
    // resolves there.
    second.start(QStringLiteral(QUILLON_BINARY), {QStringLiteral("d.jpg")});
    // Allows up to 20 seconds for it to exit; a non-zero exit code prints its error output.
    ASSERT_TRUE(VQTestSpinUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 4; }, 5000));
    EXPECT_EQ(controller->model()->URLAtIndex(3), photos.filePath("d.jpg"));
    // The handed-over photo is appended at index 3 and becomes the current image.
    EXPECT_EQ(controller->currentImageIndex(), 3);
}

} // namespace

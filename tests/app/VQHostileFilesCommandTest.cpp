// The command line over real photographs and over files built to break it: every run ends
// by itself, every good image is written whole, every bad one is named with a reason, and a
// batch killed in the middle leaves only whole files under final names.

#include "TestSupport.h"
#include "files/VQAtomicFile.h"
#include "VQHostileFiles.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

// Outcome of one command run. status is -1 when the process did not exit normally, and err holds
// its standard error.
struct CommandRun {
    bool finished = false;
    int status = -1;
    QString err;
};

class HostileFiles : public ::testing::Test
{
protected:
    QProcessEnvironment environment() const
    {
        // Display variables are removed so the command runs with no display. QUILLON_CONTAINER
        // points it at this test's own container folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("QUILLON_CONTAINER", container.path());
        return env;
    }

    // Runs the binary for at most timeoutMs, four minutes by default. On timeout the process is
    // killed and finished is false; status then comes out -1, because a killed process does not
    // exit normally.
    CommandRun quillon(const QStringList &arguments, int timeoutMs = 240000)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(QUILLON_BINARY), arguments);
        CommandRun run;
        run.finished = process.waitForFinished(timeoutMs);
        if (!run.finished) {
            process.kill();
            process.waitForFinished();
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(input.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Lists files in the output folder sorted by name. Passing QDir::Hidden also lists hidden
    // temporary files, so comparing the two listings shows whether any were left.
    QStringList outputs(QDir::Filters extra = {}) const
    {
        return QDir(output.path()).entryList(QDir::Files | extra, QDir::Name);
    }

    // The reason the run gave for a file, or an empty string when it named none.
    static QString reasonFor(const CommandRun &run, const QString &path)
    {
        // A reason line reads "quillon watermark: <path>: <reason>". The text after the prefix on
        // the first matching line is returned.
        const QString prefix = QStringLiteral("quillon watermark: ") + path + QStringLiteral(": ");
        for (const QString &line : run.err.split('\n'))
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        return {};
    }

    static bool decodesWhole(const QString &path)
    {
        QImageReader reader(path);
        QImage image;
        // Whole means the reader decodes the file into a non-null image.
        return reader.read(&image) && !image.isNull();
    }

    // The fixture is built afresh for each test, so every test gets empty container, input and
    // output folders.
    QTemporaryDir container, input, output;
};

} // namespace

TEST_F(HostileFiles, EveryFixturePhotographIsWritten)
{
    const QString fixtures = VQTestFixturesDir();
    if (fixtures.isEmpty())
        GTEST_SKIP() << "no shared fixtures";
    QStringList photos;
    // Photos are also found in subfolders, while outputs() lists only the top of the output
    // folder, so every photo must be written directly there.
    QDirIterator it(fixtures, {"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff", "*.webp", "*.gif", "*.bmp"},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        photos << it.next();
    ASSERT_FALSE(photos.isEmpty());

    const CommandRun run = quillon({"watermark", fixtures, "--to", output.path(), "--quiet"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    const QStringList written = outputs();
    EXPECT_EQ(written.size(), photos.size()) << qPrintable(run.err);
    for (const QString &name : written)
        EXPECT_TRUE(decodesWhole(output.filePath(name))) << qPrintable(name);
    // Adding Hidden to the listing gives an equal count only when no hidden temporary file
    // remains.
    EXPECT_TRUE(outputs(QDir::Hidden).size() == written.size()); // no temporary file left
}

TEST_F(HostileFiles, BadFilesAreNamedAndGoodOnesWritten)
{
    const QStringList good{"good.jpg", "good.png", "good.tif", "good.webp", "good.bmp", "good.gif"};
    write("good.jpg", VQHostile::encoded("jpeg"));
    write("good.png", VQHostile::encoded("png"));
    write("good.tif", VQHostile::encoded("tiff"));
    write("good.webp", VQHostile::encoded("webp"));
    write("good.bmp", VQHostile::encoded("bmp"));
    write("good.gif", VQHostile::smallGif());
    const auto refused = VQHostile::refusedFiles();
    for (const auto &file : refused)
        write(file.name, file.bytes);
    const auto damaged = VQHostile::damagedFiles();
    for (const auto &file : damaged)
        write(file.name, file.bytes);

    QElapsedTimer clock;
    clock.start();
    const CommandRun run = quillon({"watermark", input.path(), "--to", output.path(), "--quiet"});
    ASSERT_TRUE(run.finished) << "the batch hung";
    // Status 1 is expected because some of the inputs fail.
    EXPECT_EQ(run.status, 1) << qPrintable(run.err);

    const QStringList written = outputs();
    for (const QString &name : good) {
        EXPECT_TRUE(written.contains(name)) << qPrintable(name) << "\n" << qPrintable(run.err);
        EXPECT_TRUE(decodesWhole(output.filePath(name))) << qPrintable(name);
    }
    for (const auto &file : refused) {
        EXPECT_FALSE(written.contains(file.name)) << qPrintable(file.name);
        EXPECT_FALSE(reasonFor(run, input.filePath(file.name)).isEmpty())
            << qPrintable(file.name) << " not named in\n" << qPrintable(run.err);
    }
    for (const auto &file : damaged) {
        const bool wasWritten = written.contains(file.name);
        // A damaged file must be either written or named with a reason: never both, and never
        // neither.
        EXPECT_NE(wasWritten, !reasonFor(run, input.filePath(file.name)).isEmpty()) << qPrintable(file.name);
        if (wasWritten) {
            EXPECT_TRUE(decodesWhole(output.filePath(file.name))) << qPrintable(file.name);
        }
    }
    EXPECT_EQ(outputs(QDir::Hidden), written); // nothing temporary left behind
}

TEST_F(HostileFiles, AKilledBatchLeavesOnlyWholeFilesAndTheNextRunSweeps)
{
    const int count = 24;
    // 24 large photos with two jobs keep the batch running long enough to be killed midway.
    const QByteArray photo = VQHostile::encoded("jpeg", 1600, 1200);
    for (int i = 0; i < count; ++i)
        write(QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')), photo);

    QProcess batch;
    batch.setProcessEnvironment(environment());
    batch.start(QStringLiteral(QUILLON_BINARY), {"watermark", input.path(), "--to", output.path(), "--jobs", "2"});
    ASSERT_TRUE(batch.waitForStarted(10000));
    // Killed once the first image is written, in the middle of the others.
    ASSERT_TRUE(VQTestSpinUntil([&] { return !outputs().isEmpty() || batch.state() == QProcess::NotRunning; }, 120000));
    ::kill(pid_t(batch.processId()), SIGKILL);
    ASSERT_TRUE(batch.waitForFinished(10000));

    const QStringList written = outputs();
    // If all 24 files were written, the kill came too late to test anything.
    EXPECT_LT(written.size(), count) << "the batch ended before the kill";
    for (const QString &name : written) {
        EXPECT_TRUE(name.startsWith("photo-")) << qPrintable(name);
        EXPECT_TRUE(decodesWhole(output.filePath(name))) << qPrintable(name) << " is not whole";
    }
    // Every hidden file that is not a final output must be a temporary file, recognised by its
    // prefix.
    for (const QString &name : outputs(QDir::Hidden)) {
        if (!written.contains(name)) {
            EXPECT_TRUE(name.startsWith(VQAtomicFile::temporaryPrefix())) << qPrintable(name);
        }
    }

    // What the kill left is hidden; made old, the next run in the folder sweeps it, while a
    // fresh temporary file (another batch writing now) stays.
    QStringList leftovers;
    for (const QString &name : outputs(QDir::Hidden))
        if (name.startsWith(VQAtomicFile::temporaryPrefix()))
            leftovers << name;
    // old stands for a leftover of a dead batch, and fresh for a file another batch is writing
    // now. Both get the temporary prefix.
    const QString old = VQAtomicFile::temporaryPrefix() + "old.jpg.AbCd12";
    const QString fresh = VQAtomicFile::temporaryPrefix() + "fresh.jpg.EfGh34";
    for (const QString &name : QStringList{old, fresh}) {
        QFile file(output.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("half a photo");
    }
    leftovers << old;
    // Backdating the kill's leftovers and old by one hour makes them old, while fresh keeps the
    // current time.
    for (const QString &name : leftovers) {
        QFile file(output.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    write("extra.png", VQHostile::encoded("png"));
    // A run that writes a single file into the same folder must delete every old temporary file,
    // keep fresh, and write its own output.
    const CommandRun next = quillon({"watermark", input.filePath("extra.png"), "--to", output.path(), "--quiet"});
    ASSERT_TRUE(next.finished);
    EXPECT_EQ(next.status, 0) << qPrintable(next.err);
    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(output.filePath(name))) << qPrintable(name);
    EXPECT_TRUE(QFile::exists(output.filePath(fresh)));
    EXPECT_TRUE(outputs().contains("extra.png"));
}

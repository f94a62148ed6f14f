// Durability against a process killed at any moment: presets.bin is always a readable
// list (the old one or the new one), and temporary files a killed writer leaves are hidden
// and swept once they are old.

#include "TestSupport.h"
#include "files/VQAtomicFile.h"
#include "pipeline/VQPresetManager.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

// Makes a file look as if it was last written seconds ago.
void age(const QString &path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

} // namespace

TEST(CrashSafety, PresetsSurviveAKillAtAnyMoment)
{
    VQTestContainer container;
    QRandomGenerator random(2024);
    int sawFullList = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess saver;
        saver.start(QStringLiteral(QUILLON_PRESET_SAVER), {"--container", container.path()});
        ASSERT_TRUE(saver.waitForStarted(10000));
        ASSERT_TRUE(saver.waitForReadyRead(30000)) << "the saver never saved";
        QThread::msleep(random.bounded(5, 150));
        ::kill(pid_t(saver.processId()), SIGKILL);
        ASSERT_TRUE(saver.waitForFinished(10000));

        VQPresetManager store(false);
        ASSERT_FALSE(store.loadFailed()) << "round " << round;
        const auto presets = store.allPresets();
        ASSERT_GE(presets.size(), 1) << "round " << round;
        EXPECT_EQ(presets.first()->name(), "Default") << "round " << round;
        for (qsizetype i = 1; i < presets.size(); ++i)
            EXPECT_EQ(presets.at(i)->name(), QStringLiteral("Preset %1").arg(i)) << "round " << round;
        sawFullList = std::max<int>(sawFullList, int(presets.size()));
        // No file but presets.bin under a visible name: a cut-short save left at most hidden
        // temporary files.
        const QStringList visible = QDir(container.filePath("Quillon")).entryList(QDir::Files);
        EXPECT_EQ(visible, QStringList{"presets.bin"}) << "round " << round;
    }
    EXPECT_GT(sawFullList, 1); // the kills landed while the list was being saved
}

TEST(CrashSafety, StaleTemporaryFilesAreSweptAndFreshOnesKept)
{
    QTemporaryDir folder;
    const QString prefix = VQAtomicFile::temporaryPrefix();
    const QString stale = folder.filePath(prefix + "a.jpg.Xy12ab");
    const QString fresh = folder.filePath(prefix + "b.jpg.Qw34cd");
    const QString visible = folder.filePath("quillon-tmp-c.jpg");
    for (const QString &path : {stale, fresh, visible}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
    }
    age(stale, 3600);
    age(visible, 3600);
    // A link with the prefix is never followed or removed.
    ASSERT_TRUE(QFile::link(visible, folder.filePath(prefix + "link")));

    EXPECT_EQ(VQAtomicFile::removeStaleTemporaryFiles(folder.path()), 1);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(QFile::exists(visible));
    EXPECT_TRUE(QFileInfo(folder.filePath(prefix + "link")).isSymLink());

    // The preset store sweeps its own folder when it loads.
    VQTestContainer container;
    {
        VQPresetManager first(false);
        ASSERT_TRUE(first.waitForPendingSaves());
    }
    const QString leftover = container.filePath("Quillon/" + prefix + "presets.bin.Zz99zz");
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bplist00");
    }
    age(leftover, 3600);
    VQPresetManager second(false);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_EQ(second.count(), 1);
}

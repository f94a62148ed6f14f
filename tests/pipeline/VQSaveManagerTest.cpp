#include "TestSupport.h"
#include "VQFilenamePattern.h"
#include "VQImageSource.h"
#include "VQModel.h"
#include "VQPresetManager.h"
#include "VQSaveManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

class SaveManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = std::make_shared<VQPresetManager>(false);
        model = std::make_shared<VQModel>();
    }
    void TearDown() override
    {
        store->waitForPendingSaves();
    }

    // Adds synthetic sources named name (format by extension) from the sources folder.
    void addSource(const QString &relativePath)
    {
        const QString path = sources.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        static const QMap<QString, const char *> formats{
            {"jpg", "JPEG"}, {"png", "PNG"}, {"tif", "TIFF"}, {"webp", "WEBP"}, {"gif", "GIF"}};
        ASSERT_TRUE(VQTestWriteImage(path, formats.value(QFileInfo(path).suffix())));
        ASSERT_EQ(model->addURL(path, store->firstPreset()->uuid()), 1) << qPrintable(path);
    }

    std::shared_ptr<VQSaveManager> manager(const QString &folder)
    {
        auto saver = VQSaveManager::saveManagerWithURL(folder);
        saver->setModel(model);
        saver->setPresetManager(store);
        return saver;
    }

    QList<VQSaveOutcome> saveAll(const std::shared_ptr<VQSaveManager> &saver)
    {
        QList<qsizetype> indexes;
        for (qsizetype i = 0; i < model->count(); ++i)
            indexes << i;
        saver->saveImageAtIndexes(indexes);
        saver->waitForDone();
        return saver->outcomes();
    }

    static QStringList listing(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    VQTestContainer container;
    QTemporaryDir sources, output;
    std::shared_ptr<VQPresetManager> store;
    std::shared_ptr<VQModel> model;
};

QString typeOf(const QString &path)
{
    auto source = VQImageSource::createWithURL(path);
    return source ? source->typeIdentifier() : QString();
}

} // namespace

TEST_F(SaveManager, KeepsNamesAndNeverOverwrites)
{
    for (int i = 0; i < 10; ++i)
        addSource(QString("photo%1.jpg").arg(i));
    QFile existing(output.filePath("photo3.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("precious");
    existing.close();

    const auto outcomes = saveAll(manager(output.path()));
    ASSERT_EQ(outcomes.size(), 10);
    for (const auto &outcome : outcomes) {
        EXPECT_TRUE(outcome.written()) << qPrintable(outcome.reason);
        EXPECT_EQ(typeOf(outcome.destination), "public.jpeg");
    }
    EXPECT_EQ(outcomes.at(3).destination.toStdString(), output.filePath("photo3_Watermarked_1.jpg").toStdString());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "precious");
    EXPECT_EQ(listing(output.path()).size(), 11); // and no temporary files
}

TEST_F(SaveManager, PatternNamesEveryImageInItsOwnFormat)
{
    addSource("a.jpg");
    addSource("b.png");
    addSource("c.tif");
    auto saver = manager(output.path());
    auto pattern = std::make_shared<VQFilenamePattern>();
    pattern->setTokens({"filename", "-", "increment"});
    saver->setFilenamePattern(pattern);
    const auto outcomes = saveAll(saver);
    EXPECT_EQ(listing(output.path()), (QStringList{"a-001.jpg", "b-002.png", "c-003.tif"}));
    EXPECT_EQ(typeOf(output.filePath("a-001.jpg")), "public.jpeg");
    EXPECT_EQ(typeOf(output.filePath("b-002.png")), "public.png");
    EXPECT_EQ(typeOf(output.filePath("c-003.tif")), "public.tiff");
}

TEST_F(SaveManager, SameNamesInOneBatchAreKeptApart)
{
    addSource("one/x.jpg");
    addSource("two/x.jpg");
    auto saver = manager(output.path());
    const auto outcomes = saveAll(saver);
    EXPECT_EQ(listing(output.path()), (QStringList{"x.jpg", "x_Watermarked_1.jpg"}));

    // A date-only pattern gives every image the same name: still all written.
    QTemporaryDir second;
    auto patterned = manager(second.path());
    auto pattern = std::make_shared<VQFilenamePattern>();
    pattern->setTokens({"Trip"});
    patterned->setFilenamePattern(pattern);
    saveAll(patterned);
    EXPECT_EQ(listing(second.path()), (QStringList{"Trip.jpg", "Trip_Watermarked_1.jpg"}));
}

TEST_F(SaveManager, SkipsWhatItCannotWriteAndSaysWhy)
{
    addSource("good.png");
    QFile svg(sources.filePath("drawing.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"red\"/></svg>");
    svg.close();
    ASSERT_EQ(model->addURL(svg.fileName(), store->firstPreset()->uuid()), 1);
    addSource("vanishing.png");
    ASSERT_TRUE(QFile::remove(sources.filePath("vanishing.png")));
    const auto outcomes = saveAll(manager(output.path()));
    ASSERT_EQ(outcomes.size(), 3);
    EXPECT_TRUE(outcomes.at(0).written());
    EXPECT_EQ(outcomes.at(1).status, VQSaveOutcome::UnwritableFormat);
    EXPECT_EQ(outcomes.at(2).status, VQSaveOutcome::Unreadable);
    EXPECT_FALSE(outcomes.at(2).reason.isEmpty());
    EXPECT_EQ(listing(output.path()), QStringList{"good.png"});
}

TEST_F(SaveManager, CancelStopsTheRestAndCompletesOnce)
{
    for (int i = 0; i < 12; ++i)
        addSource(QString("p%1.png").arg(i, 2, 10, QChar('0')));
    auto saver = manager(output.path());
    saver->setMaxConcurrentImages(1);

    struct Delegate : VQSaveProgressDelegate {
        std::function<void()> onFirstFile;
        int cancelled = 0;
        qint64 lastCompleted = 0;
        void saveManagerDidStartFile(const QString &) override
        {
            if (onFirstFile)
                std::exchange(onFirstFile, nullptr)();
        }
        void saveManagerDidUpdateProgress(qint64 completed, qint64) override { lastCompleted = completed; }
        void saveManagerDidCancel() override { ++cancelled; }
    };
    auto delegate = std::make_shared<Delegate>();
    delegate->onFirstFile = [saver] { saver->cancelProgress(); };
    saver->setDelegate(delegate);

    int completions = 0;
    QList<VQSaveOutcome> outcomes;
    QList<qsizetype> all;
    for (qsizetype i = 0; i < model->count(); ++i)
        all << i;
    saver->beginSaving(all, [&](const QList<VQSaveOutcome> &result) {
        ++completions;
        outcomes = result;
    });
    ASSERT_TRUE(VQTestSpinUntil([&] { return completions > 0; }, 10000));
    VQTestSpin(100);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(outcomes.size(), 12);
    const auto written = std::count_if(outcomes.begin(), outcomes.end(), [](const auto &o) { return o.written(); });
    EXPECT_LT(written, 12);
    EXPECT_EQ(listing(output.path()).size(), written);
    EXPECT_EQ(delegate->lastCompleted, 12); // the count reaches the total
}

TEST_F(SaveManager, FullOrReadOnlyDiskLeavesNothingAndSaysWhy)
{
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        VQTestSmallFileSystem disk(readOnly ? 64 : 8, readOnly);
        if (!disk.isMounted())
            GTEST_SKIP() << "cannot mount a small file system here";
        model->removeAllObjects();
        addSource("big.png");
        // A picture of noise, far larger than the 8 KiB disk in any format.
        QImage noise(400, 300, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
        ASSERT_TRUE(noise.save(sources.filePath("big.png"), "PNG"));
        const auto outcomes = saveAll(manager(disk.path()));
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes.at(0).status, VQSaveOutcome::WriteFailed);
        EXPECT_TRUE(outcomes.at(0).reason.contains(readOnly ? "Read-only" : "space")) << qPrintable(outcomes.at(0).reason);
        EXPECT_EQ(listing(disk.path()).join(" ").toStdString(), "");
    }
}

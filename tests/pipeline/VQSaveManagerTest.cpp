/*
 * Exercises the save manager end to end: each test writes synthetic pictures into a temporary
 * sources folder, adds them to a model under the first preset, and saves them into a temporary
 * output folder. The fixture wires a fresh model and preset manager into each saver. The blocking
 * helper calls saveImageAtIndexes and then waitForDone. The asynchronous tests call beginSaving
 * with a completion callback and spin the event loop until it runs. The checks cover name
 * collisions, filename patterns, kept formats, unreadable and unwritable sources, cancellation,
 * full or read-only disks, HEIF orientation and metadata, animated GIF frames, the batch as a
 * snapshot, and names taken by another program mid-save.
 */
#include "TestSupport.h"
#include "pipeline/VQFilenamePattern.h"
#include "imageio/VQImageSource.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"
#include "model/VQShapeWatermark.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <libheif/heif.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstring>
#include <optional>

namespace {

// The container is declared first, so it is constructed before, and destroyed after, the folders
// and shared pointers. The sources and output folders are distinct temporary directories, removed
// when the test ends.
class SaveManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh store for each test keeps preset edits, such as inserted watermarks or the strip
        // flag, from leaking into later tests.
        store = std::make_shared<VQPresetManager>(false);
        model = std::make_shared<VQModel>();
    }
    void TearDown() override
    {
        // Waits for any preset saves the store has queued, so none is still running once the
        // fixture is torn down.
        store->waitForPendingSaves();
    }

    // Adds synthetic sources named name (format by extension) from the sources folder.
    void addSource(const QString &relativePath)
    {
        // The relative path may name a subfolder, as in "one/x.jpg"; mkpath creates it first, so
        // two sources can share a file name.
        const QString path = sources.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The writer format is chosen from the suffix. A suffix missing from this map yields a
        // null format pointer from QMap::value.
        static const QMap<QString, const char *> formats{
            {"jpg", "JPEG"}, {"png", "PNG"}, {"tif", "TIFF"}, {"webp", "WEBP"}, {"gif", "GIF"}};
        ASSERT_TRUE(VQTestWriteImage(path, formats.value(QFileInfo(path).suffix())));
        // addURL returns how many images it added; exactly one is expected for a single readable
        // file.
        ASSERT_EQ(model->addURL(path, store->firstPreset()->uuid()), 1) << qPrintable(path);
    }

    // A saver needs both the model and the preset manager set before it saves; this helper sets
    // both for the given destination folder.
    std::shared_ptr<VQSaveManager> manager(const QString &folder)
    {
        auto saver = VQSaveManager::saveManagerWithURL(folder);
        saver->setModel(model);
        saver->setPresetManager(store);
        return saver;
    }

    // Requests every model index in order. The tests read outcomes by position (photo3 at index
    // 3), so outcomes are expected in request order.
    QList<VQSaveOutcome> saveAll(const std::shared_ptr<VQSaveManager> &saver)
    {
        QList<qsizetype> indexes;
        for (qsizetype i = 0; i < model->count(); ++i)
            indexes << i;
        saver->saveImageAtIndexes(indexes);
        saver->waitForDone();
        return saver->outcomes();
    }

    // Hidden files are included so leftover dot or temporary files would show up. Sorting by name
    // lets the tests compare against literal lists.
    static QStringList listing(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    VQTestContainer container;
    QTemporaryDir sources, output;
    std::shared_ptr<VQPresetManager> store;
    std::shared_ptr<VQModel> model;
};

// Reads the written file back and reports its type identifier, such as "public.jpeg", or an empty
// string when no source can be created.
QString typeOf(const QString &path)
{
    auto source = VQImageSource::createWithURL(path);
    return source ? source->typeIdentifier() : QString();
}

} // namespace

// Ten JPEGs are saved into a folder that already holds a file named like the fourth. That image
// must get a suffixed name while the existing bytes stay untouched. Eleven files are expected: ten
// written plus the original.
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
    // Index 3 is photo3, because sources were added in loop order. Its plain name is taken, so it
    // falls back to the first suffix.
    EXPECT_EQ(outcomes.at(3).destination.toStdString(), output.filePath("photo3_Watermarked_1.jpg").toStdString());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "precious");
    EXPECT_EQ(listing(output.path()).size(), 11); // and no temporary files
}

// The pattern joins the source name, a literal dash and a batch counter starting at 001. Each
// image keeps its own container format and extension, checked by reading the type back.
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
    // The same file name in two subfolders ends up in one output folder; the second image gets the
    // suffix.
    addSource("one/x.jpg");
    addSource("two/x.jpg");
    auto saver = manager(output.path());
    const auto outcomes = saveAll(saver);
    EXPECT_EQ(listing(output.path()), (QStringList{"x.jpg", "x_Watermarked_1.jpg"}));

    // A date-only pattern gives every image the same name: still all written.
    QTemporaryDir second;
    auto patterned = manager(second.path());
    auto pattern = std::make_shared<VQFilenamePattern>();
    // The only token is literal text, so both images ask for Trip.jpg, and the second falls back
    // to the suffixed name.
    pattern->setTokens({"Trip"});
    patterned->setFilenamePattern(pattern);
    saveAll(patterned);
    EXPECT_EQ(listing(second.path()), (QStringList{"Trip.jpg", "Trip_Watermarked_1.jpg"}));
}

// Three sources in order: a writable PNG, an SVG that can be read but not written back, and a PNG
// deleted after being added. Each gets its own status, and only the first produces a file.
TEST_F(SaveManager, SkipsWhatItCannotWriteAndSaysWhy)
{
    addSource("good.png");
    QFile svg(sources.filePath("drawing.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"red\"/></svg>");
    svg.close();
    // The SVG is added directly because addSource only writes raster formats.
    ASSERT_EQ(model->addURL(svg.fileName(), store->firstPreset()->uuid()), 1);
    addSource("vanishing.png");
    // Removed after adding, so the model holds a path that no longer exists when the batch reads
    // it.
    ASSERT_TRUE(QFile::remove(sources.filePath("vanishing.png")));
    const auto outcomes = saveAll(manager(output.path()));
    ASSERT_EQ(outcomes.size(), 3);
    EXPECT_TRUE(outcomes.at(0).written());
    EXPECT_EQ(outcomes.at(1).status, VQSaveOutcome::UnwritableFormat);
    EXPECT_EQ(outcomes.at(2).status, VQSaveOutcome::Unreadable);
    EXPECT_FALSE(outcomes.at(2).reason.isEmpty());
    EXPECT_EQ(listing(output.path()), QStringList{"good.png"});
}

// Cancelling from the first file's start callback must stop the rest, report the cancel once and
// call the completion once. Outcomes must still cover all twelve images, and the progress count
// must reach the total.
TEST_F(SaveManager, CancelStopsTheRestAndCompletesOnce)
{
    for (int i = 0; i < 12; ++i)
        addSource(QString("p%1.png").arg(i, 2, 10, QChar('0')));
    auto saver = manager(output.path());
    // With one image at a time, most images are still queued when the cancel arrives, so fewer
    // than twelve get written.
    saver->setMaxConcurrentImages(1);

    struct Delegate : VQSaveProgressDelegate {
        std::function<void()> onFirstFile;
        int cancelled = 0;
        qint64 lastCompleted = 0;
        void saveManagerDidStartFile(const QString &) override
        {
            // std::exchange clears the member before the call, so later starts do not cancel
            // again, and the captured saver is released after the first call.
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
    // Spins the event loop until the completion has run, failing once the limit passes.
    ASSERT_TRUE(VQTestSpinUntil([&] { return completions > 0; }, 10000));
    // Keeps spinning briefly so a second completion call, if any, would be counted.
    VQTestSpin(100);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(delegate->cancelled, 1);
    // Cancelled images still get an outcome, so the list keeps all twelve entries.
    EXPECT_EQ(outcomes.size(), 12);
    const auto written = std::count_if(outcomes.begin(), outcomes.end(), [](const auto &o) { return o.written(); });
    EXPECT_LT(written, 12);
    // The folder must hold exactly the written files, with no partial file left by a cancelled
    // one.
    EXPECT_EQ(listing(output.path()).size(), written);
    EXPECT_EQ(delegate->lastCompleted, 12); // the count reaches the total
}

TEST_F(SaveManager, ACancelBeforeTheBatchStartsIsNotLost)
{
    for (int i = 0; i < 3; ++i)
        addSource(QString("q%1.png").arg(i));
    auto saver = manager(output.path());
    bool done = false;
    QList<VQSaveOutcome> outcomes;
    // Every thread of the shared pool is held, so the batch's worker cannot begin before
    // the cancel.
    QSemaphore held, release;
    QThreadPool *pool = QThreadPool::globalInstance();
    // One blocking task per pool thread. held.acquire(threads) returns only once every task is
    // running, so the pool is fully occupied before the batch is queued.
    const int threads = pool->maxThreadCount();
    for (int i = 0; i < threads; ++i)
        pool->start([&] {
            held.release();
            release.acquire();
        });
    held.acquire(threads);
    saver->beginSaving({0, 1, 2}, [&](const QList<VQSaveOutcome> &result) {
        done = true;
        outcomes = result;
    });
    // The cancel lands while the batch's worker is still queued behind the blocked tasks.
    saver->cancelProgress();
    // Frees the pool; the worker must now see the earlier cancel and write nothing.
    release.release(threads);
    ASSERT_TRUE(VQTestSpinUntil([&] { return done; }, 10000));
    EXPECT_TRUE(listing(output.path()).isEmpty());
    for (const VQSaveOutcome &outcome : outcomes)
        EXPECT_EQ(outcome.status, VQSaveOutcome::Cancelled);
}

TEST_F(SaveManager, FullOrReadOnlyDiskLeavesNothingAndSaysWhy)
{
    // Runs first against a full small disk, then against a read-only one; SCOPED_TRACE labels
    // failures with the round.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        VQTestSmallFileSystem disk(readOnly ? 64 : 8, readOnly);
        // GTEST_SKIP returns from the whole test, so a failed first mount skips the read-only
        // round as well.
        if (!disk.isMounted())
            GTEST_SKIP() << "cannot mount a small file system here";
        // Clears the previous round's image so each round saves exactly one.
        model->removeAllObjects();
        addSource("big.png");
        // A picture of noise, far larger than the 8 KiB disk in any format.
        QImage noise(400, 300, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
        // Overwrites the small picture addSource wrote; the model entry still points at this path.
        ASSERT_TRUE(noise.save(sources.filePath("big.png"), "PNG"));
        const auto outcomes = saveAll(manager(disk.path()));
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes.at(0).status, VQSaveOutcome::WriteFailed);
        // The reason must carry the system's error text, matching "Read-only" or "space" depending
        // on the round.
        EXPECT_TRUE(outcomes.at(0).reason.contains(readOnly ? "Read-only" : "space")) << qPrintable(outcomes.at(0).reason);
        // Joined into one string so a failure prints any leftover names; an empty listing means no
        // partial file remains.
        EXPECT_EQ(listing(disk.path()).join(" ").toStdString(), "");
    }
}

namespace {

// A phone photo in the HEIF family as phones write it: the picture stored sideways (48 × 32,
// red on the left, blue on the right) with the container's rotation to show it upright
// (32 × 48, red on top), and an EXIF block that states the same turn (orientation 6), a
// camera make, a resolution and a location. Some converters write the EXIF orientation
// alone, without the container's rotation (containerRotation false).
QByteArray phoneHeif(heif_compression_format format, bool containerRotation)
{
    // Left half red (x < 24) and right half blue. Turned 90° clockwise for display, the left
    // column becomes the top row, so red ends up on top.
    QImage stored(48, 32, QImage::Format_RGB888);
    for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixel(x, y, x < 24 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));

    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Quillon Test";
    // Orientation 6 is the EXIF code for a 90° clockwise turn, matching the container rotation
    // below.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.ResolutionUnit"] = uint16_t(2);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    // Degrees, minutes and seconds as three rationals.
    latitude.read("48/1 8/1 0/1");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    Exiv2::Blob blob;
    // Serialises the tags into a little-endian EXIF block, which libheif attaches as-is.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);

    heif_context *context = heif_context_alloc();
    heif_image *image = nullptr;
    heif_image_create(stored.width(), stored.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, stored.width(), stored.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Row by row, because the plane stride may exceed width × 3 bytes of pixel data.
    for (int y = 0; y < stored.height(); ++y)
        std::memcpy(plane + y * stride, stored.constScanLine(y), size_t(stored.width() * 3));
    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context, format, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoding_options *options = heif_encoding_options_alloc();
    // Without the container rotation, only the EXIF orientation states the turn.
    options->image_orientation = containerRotation ? heif_orientation_rotate_90_cw : heif_orientation_normal;
    heif_image_handle *handle = nullptr;
    heif_context_encode_image(context, image, encoder, options, &handle);
    // The EXIF block is attached to the encoded image's handle.
    heif_context_add_exif_metadata(context, handle, blob.data(), int(blob.size()));
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // A captureless lambda converts to the plain function pointer libheif expects; it appends each
    // chunk to the QByteArray passed as userdata.
    writer.write = [](heif_context *, const void *data, size_t size, void *userdata) {
        static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
    };
    heif_context_write(context, &writer, &bytes);
    // Releases the libheif objects in roughly the reverse order of creation.
    heif_encoding_options_free(options);
    heif_image_handle_release(handle);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return bytes;
}

bool isReddish(QRgb c)
{
    // Loose thresholds tolerate the colour drift of lossy encoding at quality 90.
    return qRed(c) > 150 && qBlue(c) < 100;
}

bool isBluish(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 100;
}

// What exiftool reads from a file, as name → value, or nothing when it is not installed.
std::optional<QJsonObject> exiftool(const QString &path)
{
    // A missing exiftool gives nullopt, so callers skip its checks.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    // -j asks for JSON, -n for numeric values rather than printed forms, and -G for group-prefixed
    // names such as "EXIF:Make".
    process.start(program, {"-j", "-n", "-G", path});
    // A timeout returns an empty object rather than nullopt, so the caller's checks run and fail
    // instead of being skipped.
    if (!process.waitForFinished(30000))
        return QJsonObject();
    const QJsonArray array = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
    // exiftool returns one array element per file; only one file is passed.
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

} // namespace

// Each HEIF kind is saved twice. In one round the source has the container rotation and the
// location is kept; in the other, only EXIF orientation is present and metadata is stripped. Both
// times the output keeps the source name and type, shows upright pixels, drops the orientation
// tag, keeps the camera make, and keeps GPS only when not stripped.
TEST_F(SaveManager, HeifPhotosComeOutUprightInTheirOwnFormat)
{
    const struct {
        const char *name;
        heif_compression_format format;
        const char *type;
    } kinds[] = {{"phone.heic", heif_compression_HEVC, "public.heic"},
                 {"phone.avif", heif_compression_AV1, "public.avif"}};
    for (const auto &kind : kinds) {
        // GTEST_SKIP ends the whole test, so a missing AV1 encoder also skips any later kinds.
        if (!heif_have_encoder_for_format(kind.format))
            GTEST_SKIP() << "no encoder for " << kind.name;
        for (const bool strip : {false, true}) {
            // The location case with the container's rotation, the other with EXIF alone.
            QFile file(sources.filePath(kind.name));
            // Clears the previous round's file before rewriting it.
            file.remove();
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(phoneHeif(kind.format, !strip));
            file.close();
            SCOPED_TRACE(std::string(kind.name) + (strip ? ", location removed, EXIF orientation alone"
                                                         : ", location kept, container rotation"));
            model->removeAllObjects();
            ASSERT_EQ(model->addURL(file.fileName(), store->firstPreset()->uuid()), 1);
            // The strip flag lives on the preset, so it is set before the saver is created for
            // this round.
            store->firstPreset()->setShouldStripMetadata(strip);
            QTemporaryDir folder;
            const auto outcomes = saveAll(manager(folder.path()));
            ASSERT_EQ(outcomes.size(), 1);
            ASSERT_TRUE(outcomes.at(0).written()) << qPrintable(outcomes.at(0).reason);
            const QString written = outcomes.at(0).destination;
            EXPECT_EQ(QFileInfo(written).fileName(), QString::fromLatin1(kind.name));

            const auto back = VQImageSource::createWithURL(written);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->typeIdentifier(), QLatin1String(kind.type));
            // Stored as 48 × 32 and turned a quarter, the output must already be 32 × 48 in its
            // pixels.
            EXPECT_EQ(back->pixelSize(), QSizeF(32, 48));
            const QImage pixels = back->createImage();
            ASSERT_EQ(pixels.size(), QSize(32, 48));
            // Near the top middle (red) and near the bottom middle (blue), away from the edges and
            // the boundary.
            EXPECT_TRUE(isReddish(pixels.pixel(16, 4))) << std::hex << pixels.pixel(16, 4);
            EXPECT_TRUE(isBluish(pixels.pixel(16, 44))) << std::hex << pixels.pixel(16, 44);

            const VQImageProperties properties = back->properties();
            EXPECT_EQ(properties.metadataValue("Exif.Image.Make"), "Quillon Test");
            // With the pixels already upright, the orientation tag must be gone, or readers would
            // turn the image again.
            EXPECT_FALSE(properties.metadataKeys().contains("Exif.Image.Orientation"));
            // The source EXIF said 300; 72 is expected in the written file.
            EXPECT_EQ(properties.value(kVQImagePropertyDPIWidth).toDouble(), 72.0);
            EXPECT_EQ(properties.contains(kVQImagePropertyGPSDictionary), !strip);

            if (const auto tags = exiftool(written)) {
                EXPECT_FALSE(tags->contains("ExifTool:Error")) << qPrintable(tags->value("ExifTool:Error").toString());
                EXPECT_EQ(tags->value("EXIF:Make").toString(), "Quillon Test");
                EXPECT_FALSE(tags->contains("EXIF:Orientation"));
                EXPECT_EQ(tags->contains("EXIF:GPSLatitude"), !strip);
                EXPECT_EQ(tags->value("File:ImageWidth").toInt(), 32);
                EXPECT_EQ(tags->value("File:ImageHeight").toInt(), 48);
                EXPECT_FALSE(tags->contains("QuickTime:AuxiliaryImageType")); // no alpha plane for an opaque photo
                EXPECT_FALSE(tags->contains("QuickTime:Rotation") && tags->value("QuickTime:Rotation").toInt() != 0);
            }
        }
    }
}

// Saves a three-frame animated GIF with a watermark and checks that the frame count, per-frame
// delays and loop setting survive, and that every frame is stamped.
TEST_F(SaveManager, AnimatedGifKeepsEveryFrameAndItsTiming)
{
    // Three frames of one colour each, shown for 0.1, 0.2 and 0.3 seconds, looping forever.
    const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 200)};
    QList<VQGifCodec::Frame> frames;
    for (int i = 0; i < 3; ++i) {
        QImage frame(60, 40, QImage::Format_RGB32);
        frame.fill(colours[i]);
        // The delay is in milliseconds: 100, 200 and 300.
        frames.append({frame, 100 * (i + 1)});
    }
    QString error;
    // Loop count 0 is passed here; on reading back, Qt reports infinite looping as -1.
    const QByteArray gif = VQGifCodec::encode(frames, 0, &error);
    ASSERT_FALSE(gif.isEmpty()) << qPrintable(error);
    QFile file(sources.filePath("spinner.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();
    ASSERT_EQ(model->addURL(file.fileName(), store->firstPreset()->uuid()), 1);

    // A white square in the middle of every frame.
    auto square = VQShapeWatermark::squareShapeWatermark();
    square->setFillColor(Qt::white);
    square->setStrokeColor(Qt::white);
    store->firstPreset()->insertWatermark(square, 0);
    // The square is set up after insertion, so the preset must hold the same object rather than a
    // copy made on insert.
    square->setRelativeQuadrant(VQRelativeQuadrantTopLeft);
    square->setRelativePosition(QPointF(0.25, 0.25));
    // On a 60 × 40 frame, position 0.25 and size 0.5 cover x 15–45 and y 10–30. So (30, 20) is
    // inside the square and (2, 2) is outside.
    square->setRelativeSize(QSizeF(0.5, 0.5));
    square->setShouldUseRelativePosition(true);
    square->setShouldUseRelativeSize(true);

    const auto outcomes = saveAll(manager(output.path()));
    ASSERT_EQ(outcomes.size(), 1);
    ASSERT_TRUE(outcomes.at(0).written()) << qPrintable(outcomes.at(0).reason);
    QImageReader reader(output.filePath("spinner.gif"), "gif");
    ASSERT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), -1); // forever, as the source
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QImage frame;
        ASSERT_TRUE(reader.read(&frame));
        EXPECT_EQ(reader.nextImageDelay(), 100 * (i + 1));
        ASSERT_EQ(frame.size(), QSize(60, 40));
        // Masked to RGB so differences in the alpha byte do not matter.
        EXPECT_EQ(frame.pixel(2, 2) & 0xFFFFFF, colours[i] & 0xFFFFFF);
        EXPECT_EQ(frame.pixel(30, 20) & 0xFFFFFF, 0xFFFFFFu); // stamped
    }
}

namespace {

// Same setup as SaveManager under its own fixture name.
class SaveManagerSnapshot : public SaveManager
{
};

// The batch is what the list and the presets were when it started: removing images and
// editing the preset while it runs changes neither a file's name nor its pixels.
TEST_F(SaveManagerSnapshot, AListChangedMidSaveWritesEachImageUnderItsOwnName)
{
    // Six distinct opaque colours, one per image, so each output can be matched to its source by
    // pixel.
    const QList<QRgb> colours{0xFFC00000, 0xFF00C000, 0xFF0000C0, 0xFFC0C000, 0xFF00C0C0, 0xFFC000C0};
    QStringList names;
    for (int i = 0; i < colours.size(); ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i);
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(colours[i]);
        ASSERT_TRUE(picture.save(sources.filePath(name), "PNG"));
        ASSERT_EQ(model->addURL(sources.filePath(name), store->firstPreset()->uuid()), 1);
        names << name;
    }
    // Two rounds: source names, then a pattern.
    for (bool pattern : {false, true}) {
        SCOPED_TRACE(pattern ? "pattern" : "source names");
        QTemporaryDir folder;
        auto saver = manager(folder.path());
        // One image at a time keeps most of the batch unstarted when the list and preset change.
        saver->setMaxConcurrentImages(1);
        if (pattern) {
            auto tokens = std::make_shared<VQFilenamePattern>();
            // Filename, separator and the literal "copy" give names like p0-copy.png.
            tokens->setTokens({QString::fromLatin1(kVQPatternFilenameKey), QString::fromLatin1(kVQPatternSeparatorKey),
                               QStringLiteral("copy")});
            saver->setFilenamePattern(tokens);
        }
        QList<VQSaveOutcome> outcomes;
        bool done = false;
        saver->beginSaving({0, 1, 2, 3, 4, 5}, [&](const QList<VQSaveOutcome> &result) {
            outcomes = result;
            done = true;
        });
        // At once, before the batch's workers have looked: the strip loses its first
        // images and the preset gains a white square over the middle.
        const auto kept = model->objectAtIndex(0);
        model->removeObjectAtIndex(0);
        // Removing index 0 twice drops the first two images from the live list.
        model->removeObjectAtIndex(0);
        auto square = VQShapeWatermark::squareShapeWatermark();
        square->setFillColor(Qt::white);
        square->setStrokeColor(Qt::white);
        square->setRelativeQuadrant(VQRelativeQuadrantTopLeft);
        square->setRelativePosition(QPointF(0.25, 0.25));
        square->setRelativeSize(QSizeF(0.5, 0.5));
        square->setShouldUseRelativePosition(true);
        square->setShouldUseRelativeSize(true);
        // The square is added after the batch began; no output may show it.
        store->firstPreset()->insertWatermark(square, 0);
        ASSERT_TRUE(VQTestSpinUntil([&] { return done; }, 20000));

        ASSERT_EQ(outcomes.size(), colours.size());
        for (int i = 0; i < colours.size(); ++i) {
            SCOPED_TRACE(i);
            const VQSaveOutcome &outcome = outcomes.at(i);
            ASSERT_TRUE(outcome.written()) << qPrintable(outcome.reason);
            EXPECT_EQ(QFileInfo(outcome.source).fileName(), names[i]);
            const QString expected = pattern ? QStringLiteral("p%1-copy.png").arg(i) : names[i];
            EXPECT_EQ(QFileInfo(outcome.destination).fileName(), expected);
            const QImage written(outcome.destination);
            ASSERT_EQ(written.size(), QSize(60, 40));
            // The centre pixel would be white if the square added mid-batch had been applied.
            EXPECT_EQ(written.pixel(30, 20) & 0xFFFFFF, colours[i] & 0xFFFFFF); // its own, unstamped
        }
        // Back as it was for the next round.
        store->firstPreset()->removeWatermark(square);
        model->removeAllObjects();
        for (const QString &name : names)
            ASSERT_EQ(model->addURL(sources.filePath(name), store->firstPreset()->uuid()), 1);
        Q_UNUSED(kept);
    }
}

} // namespace

namespace {

// Another program (a second window, the command line) takes the name chosen for an image
// just before it is written: the image gets the next free name after the one it asked for,
// not a suffix on a suffix.
TEST_F(SaveManager, ANameTakenMeanwhileIsReplacedFromTheNameAskedFor)
{
    // Noise takes a while to encode: time enough to take the name from the main thread.
    QImage noise(2400, 1600, QImage::Format_RGB32);
    quint32 seed = 11;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    // A large noise image is used so the write takes long enough for the name to be taken from the
    // main thread.
    ASSERT_TRUE(noise.save(sources.filePath("big.png"), "PNG", 0));
    ASSERT_EQ(model->addURL(sources.filePath("big.png"), store->firstPreset()->uuid()), 1);
    // The folder has the plain name already, so the first choice is a suffixed one.
    QFile earlier(output.filePath("big.png"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    struct Thief : VQSaveProgressDelegate {
        QString folder;
        void saveManagerDidStartFile(const QString &name) override
        {
            // Creates the announced name with NewOnly, which fails if the file exists, standing in
            // for another program taking the name.
            QFile other(folder + QLatin1Char('/') + name);
            if (other.open(QIODevice::NewOnly))
                other.write("another program");
        }
        void saveManagerDidUpdateProgress(qint64, qint64) override {}
    };
    auto thief = std::make_shared<Thief>();
    thief->folder = output.path();
    auto saver = manager(output.path());
    saver->setDelegate(thief);
    QList<VQSaveOutcome> outcomes;
    bool done = false;
    saver->beginSaving({0}, [&](const QList<VQSaveOutcome> &result) {
        outcomes = result;
        done = true;
    });
    ASSERT_TRUE(VQTestSpinUntil([&] { return done; }, 30000));
    ASSERT_EQ(outcomes.size(), 1);
    ASSERT_TRUE(outcomes[0].written()) << qPrintable(outcomes[0].reason);
    // The saver moves on to _2 from the name it asked for, rather than adding a suffix to the
    // taken suffixed name.
    EXPECT_EQ(listing(output.path()), (QStringList{"big.png", "big_Watermarked_1.png", "big_Watermarked_2.png"}));
    EXPECT_EQ(QFileInfo(outcomes[0].destination).fileName(), "big_Watermarked_2.png");
    QFile taken(output.filePath("big_Watermarked_1.png"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "another program"); // never replaced
}

} // namespace

/*
 * Tests the text token values drawn from a photo's metadata and its file. A helper builds
 * in-memory JPEGs carrying chosen EXIF and XMP tags through Exiv2, and another writes them to disk
 * with a fixed modification date. The tests check the token map per photo, the medium date format
 * across locales, and the warnings a save batch reports for tokens with no value.
 */
#include "TestSupport.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetManager.h"
#include "pipeline/VQSaveManager.h"
#include "pipeline/VQTextTokenValues.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// A small JPEG carrying the given EXIF and XMP tags (values as text).
QByteArray jpegWith(const QList<std::pair<const char *, const char *>> &exifTags,
                    const QList<std::pair<const char *, const char *>> &xmpTags)
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encodes a plain grey picture into memory as the base for the tags.
    picture.save(&buffer, "JPEG");
    // With no tags, Exiv2 is skipped and the bare JPEG is returned.
    if (exifTags.isEmpty() && xmpTags.isEmpty())
        return jpeg;
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), jpeg.size());
    // Reads the existing metadata before it is replaced.
    image->readMetadata();
    Exiv2::ExifData exif;
    for (const auto &[key, value] : exifTags)
        exif[key] = std::string(value);
    Exiv2::XmpData xmp;
    for (const auto &[key, value] : xmpTags) {
        // The creator is written as an ordered XMP array, and the rights as a language alternative
        // under x-default, the shapes these properties take in XMP. Other keys are written as
        // simple text.
        if (std::string(key) == "Xmp.dc.creator") {
            Exiv2::XmpArrayValue creators(Exiv2::xmpSeq);
            creators.read(value);
            xmp.add(Exiv2::XmpKey(key), &creators);
        } else if (std::string(key) == "Xmp.dc.rights") {
            Exiv2::LangAltValue rights;
            rights.read(std::string("lang=\"x-default\" ") + value);
            xmp.add(Exiv2::XmpKey(key), &rights);
        } else {
            xmp[key] = std::string(value);
        }
    }
    image->setExifData(exif);
    image->setXmpData(xmp);
    // Rewrites the metadata into the in-memory io. The code then seeks back to the start and reads
    // the whole buffer as the result.
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const auto bytes = io.read(io.size());
    return QByteArray(reinterpret_cast<const char *>(bytes.pData_), qsizetype(bytes.size_));
}

bool writeFile(const QString &path, const QByteArray &bytes, const QDate &modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close(); // the last write would otherwise stamp the time after it was set
    // setFileTime needs an open file, so it is reopened read-only after the write is flushed.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The time is set at noon on the given date.
    return file.setFileTime(QDateTime(modified, QTime(12, 0)), QFileDevice::FileModificationTime);
}

} // namespace

// Each token against a photo with known EXIF and XMP, one with XMP alone (the fallbacks),
// and one with no metadata at all (the file's name and date only).
TEST(TextTokenValues, FilledFromMetadataAndTheFile)
{
    QTemporaryDir dir;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char *name;
        QByteArray bytes;
        QHash<QString, QString> expected;
    };
    // The first case's expected camera is the model alone, which already begins with the make's
    // first word; the second joins make and model with a space. Tokens with no value, such as lens
    // in the second case, are absent from the map. filename drops only the last extension.
    const Case cases[] = {
        {"D850_0042.final.jpg",
         jpegWith({{"Exif.Image.Make", "NIKON CORPORATION"},
                   {"Exif.Image.Model", "NIKON D850"},
                   {"Exif.Photo.DateTimeOriginal", "2021:07:14 09:30:00"},
                   {"Exif.Photo.LensModel", "24.0-70.0 mm f/2.8"},
                   {"Exif.Image.Artist", "Ana Ruiz"},
                   {"Exif.Image.Copyright", "© Ana Ruiz"}},
                  {{"Xmp.dc.creator", "Someone Else"}, {"Xmp.dc.rights", "Not this"}}),
         {{"filename", "D850_0042.final"},
          {"date", "Jul 14, 2021"},
          {"year", "2021"},
          {"camera", "NIKON D850"},
          {"lens", "24.0-70.0 mm f/2.8"},
          {"artist", "Ana Ruiz"},
          {"copyright", "© Ana Ruiz"}}},
        {"xmp-only.jpg",
         jpegWith({{"Exif.Image.Make", "Fujifilm"}, {"Exif.Image.Model", "X-T5"}},
                  {{"Xmp.dc.creator", "Jo Park"}, {"Xmp.dc.rights", "CC BY 4.0"}}),
         {{"filename", "xmp-only"},
          {"date", "Mar 2, 2019"},
          {"year", "2019"},
          {"camera", "Fujifilm X-T5"},
          {"artist", "Jo Park"},
          {"copyright", "CC BY 4.0"}}},
        {"bare.jpg", jpegWith({}, {}),
         {{"filename", "bare"}, {"date", "Mar 2, 2019"}, {"year", "2019"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeFile(path, c.bytes, QDate(2019, 3, 2)));
        const auto source = VQImageSource::createWithURL(path);
        ASSERT_TRUE(source);
        EXPECT_EQ(VQTextTokenValues::valuesForSource(source.get(), path, english), c.expected);
    }
    // No file behind the picture: nothing to name it or date it by.
    const auto bytesOnly = VQImageSource::createWithData(jpegWith({}, {}));
    EXPECT_TRUE(VQTextTokenValues::valuesForSource(bytesOnly.get(), QString(), english).isEmpty());
}

TEST(TextTokenValues, MediumDateFollowsTheLocale)
{
    const QDate date(2024, 3, 5);
    EXPECT_EQ(VQTextTokenValues::mediumDate(date, QLocale(QLocale::English, QLocale::UnitedStates)), "Mar 5, 2024");
    // The German date is checked loosely by its start and end. It must not include the weekday
    // name, since 5 March 2024 is a Tuesday.
    EXPECT_EQ(VQTextTokenValues::mediumDate(date, QLocale(QLocale::English, QLocale::UnitedKingdom)), "5 Mar 2024");
    const QString german = VQTextTokenValues::mediumDate(date, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.startsWith("5. M")) << qPrintable(german);
    EXPECT_TRUE(german.endsWith("2024")) << qPrintable(german);
    EXPECT_FALSE(german.contains("Dienstag"));
}

// A batch fills each photo's tokens; a token the photo has no value for becomes empty text
// and the photo's outcome names it as a warning.
TEST(TextTokenValues, BatchReportsTokensWithoutValue)
{
    VQTestContainer container;
    QTemporaryDir sources, output;
    auto store = std::make_shared<VQPresetManager>(false);
    auto model = std::make_shared<VQModel>();
    auto text = VQTextWatermark::textWatermark();
    // The bare photo has neither token, so it should get two warnings, in the order the tokens
    // appear in the text.
    text->setStringValue(QStringLiteral("{artist} {lens}"));
    text->setUsesTokens(true);
    store->firstPreset()->addWatermark(text);

    const QString known = sources.filePath("known.jpg"), bare = sources.filePath("bare.jpg");
    ASSERT_TRUE(writeFile(known, jpegWith({{"Exif.Image.Artist", "Ana"}, {"Exif.Photo.LensModel", "50mm"}}, {}),
                          QDate(2020, 1, 1)));
    ASSERT_TRUE(writeFile(bare, jpegWith({}, {}), QDate(2020, 1, 1)));
    ASSERT_EQ(model->addURL(known, store->firstPreset()->uuid()), 1);
    ASSERT_EQ(model->addURL(bare, store->firstPreset()->uuid()), 1);

    auto saver = VQSaveManager::saveManagerWithURL(output.path());
    saver->setModel(model);
    saver->setPresetManager(store);
    saver->saveImageAtIndexes({0, 1});
    saver->waitForDone();
    const QList<VQSaveOutcome> outcomes = saver->outcomes();
    ASSERT_EQ(outcomes.size(), 2);
    for (const VQSaveOutcome &outcome : outcomes) {
        EXPECT_TRUE(outcome.written()) << qPrintable(outcome.reason);
        if (outcome.source.endsWith("known.jpg")) {
            EXPECT_TRUE(outcome.warnings.isEmpty()) << qPrintable(outcome.warnings.join("; "));
        } else {
            EXPECT_EQ(outcome.warnings, QStringList({"{artist} has no value for this photo",
                                                     "{lens} has no value for this photo"}));
        }
    }
    // The stored preset keeps its text as written.
    EXPECT_EQ(text->stringValue(), QStringLiteral("{artist} {lens}"));
    // Waits for any preset saves queued during the test before the store goes out of scope.
    store->waitForPendingSaves();
}

// Settings Quillon has beyond the Mac application's (tiles, text tokens, vector logos) through
// presets.bin, preset JSON and the picture sweep.

#include "TestSupport.h"
#include "files/VQContainer.h"
#include "model/VQImageWatermark.h"
#include "model/VQTextWatermark.h"
#include "model/VQWatermarkTiling.h"
#include "pipeline/VQPresetJSON.h"
#include "pipeline/VQPresetManager.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A minimal SVG with a 40 by 20 viewBox. The 2048 by 1024 picture expected from it keeps the same
// 2:1 shape.
const QByteArray kLogo = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 20"><rect width="40" height="20" fill="#234"/></svg>)svg";

// Builds an enabled tiling with the given angle and spacing. expectEverything compares tilings
// with ==, so a stored or imported tiling must keep all three values.
VQWatermarkTiling tiling(double angle, double spacing)
{
    VQWatermarkTiling t;
    t.setEnabled(true);
    t.setAngle(angle);
    t.setSpacing(spacing);
    return t;
}

// A preset with a tiled text holding tokens and a tiled vector logo.
VQPresetPtr presetWithEverything()
{
    auto preset = VQPreset::presetWithName("Beyond");
    auto text = VQTextWatermark::textWatermark();
    text->setStringValue("© {year} {artist}");
    // The braces count as tokens only because usesTokens is set. The third watermark holds braces
    // without it and must come back with usesTokens false.
    text->setUsesTokens(true);
    text->setTiling(tiling(-20, 0.75));
    preset->insertWatermark(text, 0);
    auto logo = VQImageWatermark::imageWatermark();
    // setVectorPicture returns false when it refuses the SVG. EXPECT is used rather than ASSERT
    // because gtest's ASSERT macros only work in functions returning void.
    EXPECT_TRUE(logo->setVectorPicture(kLogo));
    logo->setTiling(tiling(45, 2));
    // Although each watermark is inserted at index 0, expectEverything expects watermarks() to
    // list them in creation order: text, logo, plain.
    preset->insertWatermark(logo, 0);
    auto plain = VQTextWatermark::textWatermark();
    plain->setStringValue("{not a token} as written");
    preset->insertWatermark(plain, 0);
    return preset;
}

// Checks the three watermarks by position and kind. The ASSERTs end the helper early, because the
// checks after them dereference the casts.
void expectEverything(const VQPresetPtr &preset)
{
    ASSERT_TRUE(preset);
    ASSERT_EQ(preset->numberOfWatermarks(), 3);
    const auto text = std::dynamic_pointer_cast<VQTextWatermark>(preset->watermarks().at(0));
    const auto logo = std::dynamic_pointer_cast<VQImageWatermark>(preset->watermarks().at(1));
    const auto plain = std::dynamic_pointer_cast<VQTextWatermark>(preset->watermarks().at(2));
    ASSERT_TRUE(text && logo && plain);
    EXPECT_TRUE(text->usesTokens());
    EXPECT_EQ(text->tiling(), tiling(-20, 0.75));
    EXPECT_EQ(logo->tiling(), tiling(45, 2));
    EXPECT_EQ(logo->vectorPicture(), kLogo);
    EXPECT_EQ(logo->image().size(), QSize(2048, 1024));
    EXPECT_FALSE(plain->usesTokens());
    EXPECT_FALSE(plain->tiling().isEnabled());
}

QStringList pictures()
{
    // Lists every file in the images folder, hidden ones included and sorted by name. Leftover
    // temporary files are therefore counted, and the sorted list can be compared whole.
    return QDir(VQContainer::imagesFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(PresetExtraKeys, RoundTripThroughTheStoreAndJSON)
{
    VQTestContainer container;
    {
        // The store lives in its own scope and waits for its save, so the reread store below sees
        // only what reached disk.
        VQPresetManager store(false);
        store.insertObject(presetWithEverything(), store.count());
        ASSERT_TRUE(store.waitForPendingSaves());
    }
    VQPresetManager reread(false);
    const VQPresetPtr stored = reread.presetWithName("Beyond");
    expectEverything(stored);

    // JSON: the extra keys under their own names, the SVG beside its PNG.
    const QByteArray json = VQPresetJSON::exportPreset(stored);
    for (const char *key : {"\"usesTokens\"", "\"tiled\"", "\"tileAngle\"", "\"tileSpacing\"", "\"vectorPictures\""})
        EXPECT_TRUE(json.contains(key)) << key;
    QString error;
    const VQPresetPtr imported = VQPresetJSON::importPreset(json, &error);
    expectEverything(imported);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // The count is four: the stored logo's PNG and SVG, plus a second pair the import wrote under
    // new uuids.
    EXPECT_EQ(pictures().size(), 4); // a PNG and an SVG for each logo, under their own uuids

    // A document whose SVG is hostile is refused whole, and nothing is written.
    QJsonObject document = QJsonDocument::fromJson(json).object();
    QJsonObject vectors = document.value("vectorPictures").toObject();
    // Swaps the one logo's SVG for one that refers to a file outside the document. The import must
    // fail and report both the vectorPictures key and the outside file.
    const QString id = vectors.keys().first();
    vectors.insert(id, QString::fromLatin1(
        QByteArray(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9"><image href="file:///etc/shadow"/></svg>)svg").toBase64()));
    document.insert("vectorPictures", vectors);
    EXPECT_FALSE(VQPresetJSON::importPreset(QJsonDocument(document).toJson(), &error));
    EXPECT_TRUE(error.contains("vectorPictures.")) << qPrintable(error);
    EXPECT_TRUE(error.contains("outside file")) << qPrintable(error);
    // Still four: the refused import left no picture behind.
    EXPECT_EQ(pictures().size(), 4);
}

// The sweep keeps a stored logo's SVG with its PNG and removes an orphaned SVG.
TEST(PresetExtraKeys, SweepKeepsVectorsOfStoredPresets)
{
    VQTestContainer container;
    VQPresetManager store(false);
    const VQPresetPtr preset = presetWithEverything();
    store.insertObject(preset, store.count());
    ASSERT_TRUE(store.waitForPendingSaves());
    const auto logo = std::dynamic_pointer_cast<VQImageWatermark>(preset->watermarks().at(1));
    const QString images = VQContainer::imagesFolder();
    // The orphan is an SVG under a fresh uuid that no preset names. The logo's own PNG and SVG are
    // opened only so they can be backdated.
    const QString orphan = images + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".svg";
    for (const QString &path : {orphan, images + "/" + logo->filename(), images + "/" + logo->vectorFilename()}) {
        QFile file(path);
        // ReadWrite keeps the logo's files intact, since WriteOnly on a QFile truncates. Only the
        // orphan receives content.
        ASSERT_TRUE(file.open(path == orphan ? QIODevice::WriteOnly : QIODevice::ReadWrite));
        if (path == orphan)
            file.write(kLogo);
        // Flushing first keeps the pending write from landing after the backdated time.
        file.flush();
        // All three files are set an hour old, so their age alone cannot protect any of them from
        // the sweep.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    // A new store runs the sweep; it reads presets.bin, where the logo's two files are named.
    VQPresetManager later(false);
    later.sweepOrphanedPresetAssets();
    // Only the logo's PNG and SVG remain. The orphaned SVG is gone, and the folder holds nothing
    // else.
    EXPECT_EQ(pictures(), QStringList({logo->filename(), logo->vectorFilename()}));
}

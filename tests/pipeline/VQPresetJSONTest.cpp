/*
 * Tests VQPresetJSON, which turns a preset into a JSON document and back, carrying image
 * watermarks' pictures inside the document. Each test runs in its own VQTestContainer. The
 * fixture's pictures() lists the images folder, which tells what an import wrote to disk. The
 * tests cover a round trip of each watermark kind and the refusal of broken documents with a
 * located error and nothing written. They also cover keeping colours and fonts read from a Mac
 * keyed archive, and importing documents in an earlier form.
 */
#include "TestSupport.h"

#include "files/VQContainer.h"
#include "model/VQImageWatermark.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "VQMacArchiveFixtures.h"
#include "pipeline/VQPresetJSON.h"
#include "model/VQShapeWatermark.h"
#include "model/VQTextWatermark.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class PresetJSON : public ::testing::Test
{
protected:
    // Hidden files are listed too, so a half-written temporary picture would change the list.
    QStringList pictures() const { return QDir(VQContainer::imagesFolder()).entryList(QDir::Files | QDir::Hidden); }
    VQTestContainer dir;
};

} // namespace

TEST_F(PresetJSON, RoundTripKeepsEveryKindAndItsPicture)
{
    auto preset = VQPreset::presetWithName("Shared");
    preset->setShouldResize(true);
    preset->setResizeValue(1024);
    auto text = VQTextWatermark::textWatermark();
    // The quotes and the trailing newline exercise JSON string escaping in both directions.
    text->setStringValue("Hello \"world\"\n");
    // The colour is compared through rgba(), at 8 bits per channel, so only a change visible at
    // that precision fails the check.
    text->setFontColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f));
    text->setRotation(12.5);
    preset->insertWatermark(text, 0);
    auto logo = VQImageWatermark::imageWatermark();
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(QColor(200, 10, 10, 128));
    // setImage returns false when it refuses the image; the test stops there, since the picture
    // checks below depend on it.
    ASSERT_TRUE(logo->setImage(picture));
    preset->insertWatermark(logo, 0);
    preset->insertWatermark(VQShapeWatermark::circleShapeWatermark(), 0);

    const QByteArray json = VQPresetJSON::exportPreset(preset);
    ASSERT_TRUE(QJsonDocument::fromJson(json).isObject());
    // Checks that the output is indented, with an array value opening on one line and continuing
    // on the next.
    EXPECT_TRUE(json.contains("\"rgba\": [\n"));

    QString error;
    const VQPresetPtr imported = VQPresetJSON::importPreset(json, &error);
    ASSERT_TRUE(imported) << qPrintable(error);
    EXPECT_EQ(imported->name(), "Shared");
    EXPECT_EQ(imported->resizeValue(), 1024);
    ASSERT_EQ(imported->numberOfWatermarks(), 3);
    const auto importedText = std::dynamic_pointer_cast<VQTextWatermark>(imported->watermarks().at(0));
    ASSERT_TRUE(importedText);
    EXPECT_EQ(importedText->stringValue(), "Hello \"world\"\n");
    EXPECT_EQ(importedText->fontColor().rgba(), text->fontColor().rgba());
    // 12.5 is exact as a float, so the check holds whether rotation passes through float or
    // double.
    EXPECT_EQ(importedText->rotation(), double(12.5f));
    // The circle, inserted last, is expected at index 2, after the text and the logo.
    EXPECT_EQ(imported->watermarks().at(2)->type(), unsigned(VQWatermarkTypeShape));

    // The picture travels, under a uuid of its own.
    const auto importedLogo = std::dynamic_pointer_cast<VQImageWatermark>(imported->watermarks().at(1));
    ASSERT_TRUE(importedLogo);
    // The imported logo gets a new uuid, so its picture is written under a new file name beside
    // the source logo's.
    EXPECT_NE(importedLogo->uuid(), logo->uuid());
    // Two files: the source logo's picture and the copy the import wrote.
    EXPECT_EQ(pictures().size(), 2);
    EXPECT_EQ(importedLogo->image().size(), QSize(30, 20));
    // A pixel inside the image still has red 200, which shows the pixel data arrived and not only
    // the size.
    EXPECT_EQ(importedLogo->image().pixelColor(5, 5).red(), 200);
}

TEST_F(PresetJSON, RefusesBrokenDocumentsAndWritesNothing)
{
    auto preset = VQPreset::presetWithName("P");
    auto logo = VQImageWatermark::imageWatermark();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(logo->setImage(picture));
    preset->insertWatermark(logo, 0);
    // The export of a valid one-picture preset is the base that each case edits.
    const QJsonObject good = QJsonDocument::fromJson(VQPresetJSON::exportPreset(preset)).object();
    const QString id = logo->uuidString();

    // Copies the good document, applies one edit and serialises it, so each case differs from a
    // valid document in exactly one place.
    const auto edited = [&](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject document = good;
        edit(document);
        return QJsonDocument(document).toJson();
    };
    struct Case {
        const char *name;
        QByteArray json;
        QString message;
    } cases[] = {
        {"syntax", "{\n \"format\": \"quillon-preset\",\n \"preset\": [1,,2]\n}", "line 3"},
        {"not a preset", "[1, 2, 3]", "not a Quillon preset"},
        {"version", edited([](QJsonObject &d) { d["version"] = 7; }), "version"},
        {"unknown class", edited([](QJsonObject &d) {
             // QJsonObject and QJsonArray values are copies, so each level, from the watermark
             // through the list and the preset, is written back in turn.
             QJsonObject p = d["preset"].toObject();
             QJsonArray list = p["watermarks"].toArray();
             QJsonObject w = list[0].toObject();
             w["class"] = "VQRocket";
             list[0] = w;
             p["watermarks"] = list;
             d["preset"] = p;
         }),
         "preset.watermarks[0]: unknown class \"VQRocket\""},
        {"picture missing", edited([](QJsonObject &d) { d.remove("pictures"); }), "pictures." + id},
        {"picture not PNG", edited([&](QJsonObject &d) {
             // Replaces the whole pictures object with one entry under the logo's uuid whose bytes
             // begin with a GIF header. The data decodes from base64 but fails the PNG check.
             d["pictures"] = QJsonObject{{id, QString::fromLatin1(QByteArray("GIF89a....").toBase64())}};
         }),
         "not a PNG"},
    };
    // Taken once before the cases, because every refused import must leave the images folder
    // exactly as it was.
    const QStringList before = pictures();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(VQPresetJSON::importPreset(c.json, &error));
        EXPECT_TRUE(error.contains(c.message)) << qPrintable(error);
        EXPECT_EQ(pictures(), before);
    }
}

// Colours and fonts from a Mac archive survive export and import object by object; a
// document from before they kept their archived form still imports.
TEST_F(PresetJSON, MacColoursAndFontsSurviveARoundTrip)
{
    const auto colours = VQMacColorFixtures();
    const auto fonts = VQMacFontFixtures();
    auto preset = VQPreset::presetWithName("From a Mac");
    for (size_t i = 0; i < colours.size(); ++i) {
        auto text = VQTextWatermark::textWatermark();
        // Archives a fresh text watermark, then swaps its font colour and font objects for Mac
        // fixtures. When there are more colours than fonts, the font becomes an empty archive.
        QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(std::static_pointer_cast<VQCoding>(text)));
        data = VQReplaceArchivedObject(data, kVQTextWatermarkFontColor, colours[i].archive);
        data = VQReplaceArchivedObject(data, kVQTextWatermarkFont, i < fonts.size() ? fonts[i].archive : QByteArray());
        auto read = std::dynamic_pointer_cast<VQTextWatermark>(
            VQKeyedUnarchiver::unarchivedObject(data, VQWatermark::archiveClassNames()).value<VQCodingPtr>());
        ASSERT_TRUE(read) << colours[i].name;
        preset->insertWatermark(read, 0);
    }

    const QByteArray json = VQPresetJSON::exportPreset(preset);
    QString error;
    const VQPresetPtr imported = VQPresetJSON::importPreset(json, &error);
    ASSERT_TRUE(imported) << qPrintable(error);
    // Exporting the import again yields byte-identical JSON, so one trip loses or reorders
    // nothing.
    EXPECT_EQ(VQPresetJSON::exportPreset(imported), json);
    ASSERT_EQ(imported->numberOfWatermarks(), preset->numberOfWatermarks());
    for (int i = 0; i < imported->numberOfWatermarks(); ++i) {
        const auto before = std::static_pointer_cast<VQTextWatermark>(preset->watermarks().at(i));
        const auto after = std::static_pointer_cast<VQTextWatermark>(imported->watermarks().at(i));
        EXPECT_EQ(after->archivedFontColor(), before->archivedFontColor()) << i;
        // VQCompareArchivedObjects is expected to give an empty string here, meaning the archived
        // colours agree object by object, beyond the == check above.
        EXPECT_EQ(VQCompareArchivedObjects(before->archivedFontColor().archive(), after->archivedFontColor().archive()), QString());
        EXPECT_EQ(after->archivedFont(), before->archivedFont()) << i;
        EXPECT_EQ(after->fontName(), before->fontName()) << i;
    }

    // Components edited by hand in the document win over the archived form.
    QJsonObject document = QJsonDocument::fromJson(json).object();
    QJsonObject body = document.value("preset").toObject();
    QJsonArray marks = body.value("watermarks").toArray();
    QJsonObject first = marks.at(0).toObject();
    QJsonObject colour = first.value("fontColor").toObject();
    // The exported colour carries its archived form next to its components, and the rgba edit
    // below must take precedence over it.
    ASSERT_TRUE(colour.contains("archived"));
    colour.insert("rgba", QJsonArray{1, 0, 0, 1});
    first.insert("fontColor", colour);
    marks.replace(0, first);
    body.insert("watermarks", marks);
    document.insert("preset", body);
    const VQPresetPtr edited = VQPresetJSON::importPreset(QJsonDocument(document).toJson(), &error);
    ASSERT_TRUE(edited) << qPrintable(error);
    const auto editedText = std::static_pointer_cast<VQTextWatermark>(edited->watermarks().at(0));
    EXPECT_EQ(editedText->fontColor(), QColor(Qt::red));
    // The archived form is rebuilt from the edited red, so it must match a fresh archive of
    // Qt::red.
    EXPECT_EQ(VQCompareArchivedObjects(editedText->archivedFontColor().archive(),
                                       VQKeyedArchiver::archivedDataWithRootObject(QVariant(QColor(Qt::red)))),
              QString());

    // The earlier form: a colour by its components alone, a font without flags.
    const QByteArray earlier = R"({"format": "quillon-preset", "version": 1, "preset": {"class": "VQPreset", "name": "Old",
        "uuid": {"uuid": "317E46BD-F5BA-48F2-9546-733CD5FA73BE"}, "watermarks": [{"class": "VQTextWatermark", "type": 0,
        "stringValue": "x", "font": {"class": "NSFont", "NSName": "Helvetica-Bold", "NSSize": 12},
        "fontSize": 64, "fontColor": {"rgba": [0.25, 0.5, 0.75]}, "uuid": {"uuid": "E74D979A-7476-4A89-925F-854E0EAC48BC"}}]}})";
    // This document has a colour with only three components and a font with only a name and a
    // size, and it must still import.
    const VQPresetPtr old = VQPresetJSON::importPreset(earlier, &error);
    ASSERT_TRUE(old) << qPrintable(error);
    const auto oldText = std::static_pointer_cast<VQTextWatermark>(old->watermarks().at(0));
    // Green is compared within 1e-4 to allow for the precision at which the colour is stored.
    EXPECT_NEAR(oldText->fontColor().greenF(), 0.5, 1e-4);
    EXPECT_EQ(oldText->fontName(), QStringLiteral("Helvetica-Bold"));
}

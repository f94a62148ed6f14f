#include "TestSupport.h"

#include "VQContainer.h"
#include "VQImageWatermark.h"
#include "VQPresetJSON.h"
#include "VQShapeWatermark.h"
#include "VQTextWatermark.h"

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
    text->setStringValue("Hello \"world\"\n");
    text->setFontColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f));
    text->setRotation(12.5);
    preset->insertWatermark(text, 0);
    auto logo = VQImageWatermark::imageWatermark();
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(QColor(200, 10, 10, 128));
    ASSERT_TRUE(logo->setImage(picture));
    preset->insertWatermark(logo, 0);
    preset->insertWatermark(VQShapeWatermark::circleShapeWatermark(), 0);

    const QByteArray json = VQPresetJSON::exportPreset(preset);
    ASSERT_TRUE(QJsonDocument::fromJson(json).isObject());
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
    EXPECT_EQ(importedText->rotation(), double(12.5f));
    EXPECT_EQ(imported->watermarks().at(2)->type(), unsigned(VQWatermarkTypeShape));

    // The picture travels, under a uuid of its own.
    const auto importedLogo = std::dynamic_pointer_cast<VQImageWatermark>(imported->watermarks().at(1));
    ASSERT_TRUE(importedLogo);
    EXPECT_NE(importedLogo->uuid(), logo->uuid());
    EXPECT_EQ(pictures().size(), 2);
    EXPECT_EQ(importedLogo->image().size(), QSize(30, 20));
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
    const QJsonObject good = QJsonDocument::fromJson(VQPresetJSON::exportPreset(preset)).object();
    const QString id = logo->uuidString();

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
             d["pictures"] = QJsonObject{{id, QString::fromLatin1(QByteArray("GIF89a....").toBase64())}};
         }),
         "not a PNG"},
    };
    const QStringList before = pictures();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(VQPresetJSON::importPreset(c.json, &error));
        EXPECT_TRUE(error.contains(c.message)) << qPrintable(error);
        EXPECT_EQ(pictures(), before);
    }
}

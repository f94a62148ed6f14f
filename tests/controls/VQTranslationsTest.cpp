#include "controls/VQPseudoTranslator.h"
#include "controls/VQTranslations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// The catalogues compiled into the library answer in their language, and the toolkit's own
// catalogue for the same language is where the loader looks for it.
TEST(Translations, ShippedCataloguesAnswerInTheirLanguage)
{
    struct Case {
        const char *locale;
        const char *save;
        const char *opacity;
    };
    for (const Case &c : {Case{"de_DE", "Speichern", "Deckkraft"}, Case{"fr_FR", "Enregistrer", "Opacité"},
                          Case{"de_AT", "Speichern", "Deckkraft"}}) {
        SCOPED_TRACE(c.locale);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QLocale(QString::fromLatin1(c.locale)), "quillon", "_", ":/i18n"));
        EXPECT_EQ(translator.translate("VQMainWindowLayout", "Save"), QString::fromUtf8(c.save));
        EXPECT_EQ(translator.translate("VQTextWatermarkSettingsView", "Opacity"), QString::fromUtf8(c.opacity));
        const QString language = QString::fromLatin1(c.locale).left(2);
        EXPECT_TRUE(QDir(VQTranslations::toolkitCatalogueFolder()).exists("qtbase_" + language + ".qm"))
            << qPrintable(VQTranslations::toolkitCatalogueFolder());
    }
    QTranslator english;
    EXPECT_FALSE(english.load(QLocale(QLocale::English, QLocale::UnitedStates), "quillon", "_", ":/i18n"));
}

TEST(Translations, PseudoTranslationMarksLengthensAndKeepsWhatCodeReads)
{
    struct Case {
        const char *source;
        QStringList kept; // pieces that must come through unchanged
    };
    const Case cases[] = {
        {"Save", {}},
        {"%1 of %2 images saved; these were not:", {"%1", "%2"}},
        {"<b>Quillon</b> %1<br>Watermarks", {"<b>", "</b>", "%1", "<br>"}},
        {"&Open Files…", {"&O"}},
        {"Tom &amp; Jerry", {"&amp;"}},
        {"%n image(s), %L1 pixels", {"%n", "%L1"}},
        {"line one\nline two", {"\n"}},
    };
    for (const Case &c : cases) {
        const QString source = QString::fromUtf8(c.source);
        SCOPED_TRACE(c.source);
        const QString pseudo = VQPseudoTranslator::pseudoTranslate(source);
        EXPECT_TRUE(pseudo.startsWith('[') && pseudo.endsWith(']')) << qPrintable(pseudo);
        // A third more than the letters a person sees (markup is not shown).
        const QString shown = QString(source).remove(QRegularExpression("<[^>]*>"));
        EXPECT_GE(pseudo.size() - 2, source.size() + shown.count(QRegularExpression("\\p{L}")) / 3) << qPrintable(pseudo);
        EXPECT_NE(pseudo.mid(1, source.size()), source) << "letters not marked: " << qPrintable(pseudo);
        for (const QString &piece : c.kept)
            EXPECT_TRUE(pseudo.contains(piece)) << qPrintable(piece) << " lost in " << qPrintable(pseudo);
        // Nothing of the source is dropped: the same count of placeholders comes back.
        EXPECT_EQ(pseudo.count('%'), source.count('%'));
    }
    EXPECT_EQ(VQPseudoTranslator::pseudoTranslate(QString()), QString());

    VQPseudoTranslator translator;
    EXPECT_FALSE(translator.isEmpty());
    EXPECT_EQ(translator.translate("Any", "Save"), VQPseudoTranslator::pseudoTranslate("Save"));
    EXPECT_TRUE(translator.translate("Any", "").isEmpty());
}

} // namespace

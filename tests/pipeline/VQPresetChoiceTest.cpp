/*
 * Tests VQPresetChoice, which picks one preset from a list by a name. An empty list, or a list
 * holding only the untouched first-run preset, gives no usable choice. Otherwise the name is
 * trimmed and matched, and an unknown name falls back to the first preset with a warning. Each
 * case builds a fresh choice and checks usable(), preset(), index(), fellBack() and the warnings
 * together, so they must agree for every input.
 */
#include "TestSupport.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQPresetChoice.h"

#include <gtest/gtest.h>

namespace {

// Builds a named preset holding one text watermark, so even when named "Default" it differs from
// the first-run template.
VQPresetPtr marked(const QString &name)
{
    auto preset = VQPreset::presetWithName(name);
    auto text = VQTextWatermark::textWatermark();
    text->setStringValue("MARK");
    preset->insertWatermark(text, 0);
    return preset;
}

// Builds a named preset with no watermarks whose only change is resizing. Named "Default", it
// shows that this one setting is enough to make the preset count.
VQPresetPtr resizing(const QString &name)
{
    auto preset = VQPreset::presetWithName(name);
    preset->setShouldResize(true);
    return preset;
}

} // namespace

TEST(PresetChoice, OnlyTheUntouchedFirstRunPresetCountsAsNone)
{
    struct Case {
        const char *what;
        QList<VQPresetPtr> presets;
        bool usable;
    } cases[] = {
        {"an empty store", {}, false},
        {"the first-run preset alone", {VQPreset::defaultPresetTemplate()}, false},
        {"the same, with a watermark", {marked("Default")}, true},
        {"the same, resizing", {resizing("Default")}, true},
        {"the same, renamed", {VQPreset::presetWithName("Mine")}, true},
        {"the first-run preset and another", {VQPreset::defaultPresetTemplate(), marked("Logo")}, true},
    };
    for (const Case &c : cases) {
        // An empty name asks for no particular preset, so only the usability rule decides the
        // outcome here.
        const VQPresetChoice choice(c.presets, QString());
        EXPECT_EQ(choice.usable(), c.usable) << c.what;
        EXPECT_EQ(choice.preset() != nullptr, c.usable) << c.what;
        // index() is -1 when nothing is usable and 0 otherwise. This holds even when the first-run
        // preset comes first in a list of two, where it is the one taken.
        EXPECT_EQ(choice.index(), c.usable ? 0 : -1) << c.what;
    }
}

TEST(PresetChoice, ANameIsLookedUpTrimmedAndAFallbackOrAnEmptyPresetIsSaid)
{
    // "Web" sits at 0 and 2 to test which match wins, and "Plain" has no watermarks so that the
    // empty-preset warning can be triggered.
    const QList<VQPresetPtr> presets{marked("Web"), VQPreset::presetWithName("Plain"), marked("Web"), marked("Print")};
    struct Case {
        QString name;
        qsizetype index;
        bool fellBack;
        QStringList warnings; // each contained in the warning at its place
    } cases[] = {
        {"", 0, false, {}},
        {" Print\n", 3, false, {}},
        {"Web", 0, false, {}}, // the first of two with the name
        {"Plain", 1, false, {"the preset \"Plain\" has no watermarks"}},
        {"Nope", 0, true, {"no preset named \"Nope\"; using \"Web\""}},
    };
    for (const Case &c : cases) {
        const VQPresetChoice choice(presets, c.name);
        ASSERT_TRUE(choice.usable());
        EXPECT_EQ(choice.index(), c.index) << qPrintable(c.name);
        EXPECT_EQ(choice.preset(), presets.at(c.index)) << qPrintable(c.name);
        EXPECT_EQ(choice.fellBack(), c.fellBack) << qPrintable(c.name);
        // The fallback warning is present exactly when the choice fell back. For example, "Nope"
        // gives index 0, fellBack true and one warning naming "Web".
        EXPECT_EQ(choice.fallbackWarning().isEmpty(), !c.fellBack) << qPrintable(c.name);
        const QStringList warnings = choice.warnings();
        // The sizes are compared first, and then each warning by substring at its own position, so
        // the order of the warnings is part of what is tested.
        ASSERT_EQ(warnings.size(), c.warnings.size()) << qPrintable(warnings.join('|'));
        for (qsizetype i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE(warnings.at(i).contains(c.warnings.at(i))) << qPrintable(warnings.at(i));
    }
    // An unknown name falling back onto an empty preset says both.
    const VQPresetChoice both({VQPreset::presetWithName("Plain"), marked("Web")}, "Nope");
    // The fallback lands on "Plain" at index 0, which has no watermarks. Both the unknown-name
    // warning and the empty-preset warning are therefore given.
    EXPECT_EQ(both.warnings().size(), 2);
}

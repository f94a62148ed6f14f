/*
 * Tests VQPreset's watermark list, selection by click, insertion mode, redraw areas, resize rule,
 * copying, periodic save check and archiving. The list is stored bottom first while indices count
 * from the top, so insertWatermark(w, 0) puts w on top and at the list's end. Notifications such
 * as kVQPresetChanged are queued, so tests run the loop with VQTestSpin before counting them
 * through the Counter helper. The save-check period is read when a preset is created, so tests set
 * it just around presetWithName and restore it right after for later tests.
 */
#include "TestSupport.h"
#include "archive/VQKeyedArchiver.h"
#include "archive/VQKeyedUnarchiver.h"
#include "runtime/VQNotificationCenter.h"
#include "model/VQPreset.h"
#include "base/VQScreen.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// The title is set only when one is given, leaving the default otherwise.
VQWatermarkPtr shapeAt(QPointF origin, QSizeF size = QSizeF(100, 100), QString title = QString())
{
    auto watermark = std::make_shared<VQWatermark>(VQWatermarkTypeShape);
    watermark->setOrigin(origin);
    watermark->setSize(size);
    if (!title.isEmpty())
        watermark->setTitle(title);
    return watermark;
}

// Counts a notification while alive.
struct Counter {
    // The observer captures this, so a Counter must stay where it was built; count is declared
    // before token and so is zero before the observer can fire.
    explicit Counter(const char *name)
        : token(VQNotificationCenter::defaultCenter().addObserver(name, [this](const VQNotification &) { ++count; }))
    {
    }
    int count = 0;
    VQNotificationToken token;
};

// In stored order, bottom-most first.
QStringList titles(const VQPreset &preset)
{
    QStringList list;
    for (const auto &watermark : preset.watermarks())
        list << watermark->title();
    return list;
}

} // namespace

TEST(Preset, ListPositionsCountFromTheTop)
{
    auto preset = VQPreset::presetWithName("P");
    for (const char *title : {"A", "B", "C"})
        preset->insertWatermark(shapeAt({0, 0}, {10, 10}, title), 0);
    ASSERT_EQ(titles(*preset), QStringList({"A", "B", "C"}));
    EXPECT_EQ(preset->watermarkAtIndex(0)->title(), "C");
    EXPECT_EQ(preset->watermarkAtIndex(2)->title(), "A");
    // Indices past either end answer nullptr.
    EXPECT_EQ(preset->watermarkAtIndex(3), nullptr);
    EXPECT_EQ(preset->watermarkAtIndex(-1), nullptr);
    EXPECT_EQ(preset->indexOfWatermark(preset->watermarkAtIndex(1)), 1);

    // Index 3 in a list of 3 is below the bottom one, so D goes to the front of the stored list.
    preset->insertWatermark(shapeAt({0, 0}, {10, 10}, "D"), 3);
    EXPECT_EQ(titles(*preset), QStringList({"D", "A", "B", "C"}));
    preset->insertWatermark(shapeAt({0, 0}, {10, 10}, "E"), 0);
    EXPECT_EQ(titles(*preset), QStringList({"D", "A", "B", "C", "E"}));

    Counter changed(kVQPresetChanged);
    preset->removeWatermarkAtIndex(0);
    EXPECT_EQ(titles(*preset), QStringList({"D", "A", "B", "C"}));
    // An out-of-range index leaves the list as it was.
    preset->removeWatermarkAtIndex(17);
    EXPECT_EQ(changed.count, 0); // delivered on the main queue, later
    VQTestSpin(50);
    EXPECT_EQ(changed.count, 2);
}

TEST(Preset, AddSelectsAndSetsRelativeFlagsBeforeAnnouncing)
{
    auto preset = VQPreset::presetWithName("P");
    auto first = shapeAt({0, 0});
    auto second = shapeAt({50, 50});
    second->setShouldUseRelativeSize(false);
    preset->addWatermark(first);
    // A null watermark is passed to check that adding it does not crash.
    preset->addWatermark(nullptr);

    bool flagSeenByObserver = false;
    auto token = VQNotificationCenter::defaultCenter().addObserver(kVQPresetChanged, [&](const VQNotification &) {
        flagSeenByObserver = second->shouldUseRelativeSize();
    });
    preset->addWatermark(second);
    // Adding selects the newcomer and drops the previous selection.
    EXPECT_FALSE(first->isEditable());
    EXPECT_TRUE(second->isEditable());
    EXPECT_EQ(preset->selectedWatermark(), second);
    VQTestSpin(50);
    EXPECT_TRUE(flagSeenByObserver);

    // Image, strikethrough and arrow keep their own flags.
    auto arrow = std::make_shared<VQWatermark>(VQWatermarkTypeArrow);
    arrow->setShouldUseRelativePosition(false);
    preset->addWatermark(arrow);
    VQTestSpin(20);
    EXPECT_FALSE(arrow->shouldUseRelativePosition());
}

TEST(Preset, ClickSelectsThenReturnsTopMost)
{
    // A fixed backing scale keeps hit areas predictable; it is set back to 0 at the end.
    VQScreen::setBackingScaleFactorOverride(1);
    auto preset = VQPreset::presetWithName("P");
    auto lower = shapeAt({0, 0});
    auto upper = shapeAt({50, 50});
    preset->insertWatermark(lower, 0);
    preset->insertWatermark(upper, 0);

    // First click on an unselected watermark selects it and answers none.
    EXPECT_EQ(preset->watermarkAtPoint(QPointF(75, 75), 1), nullptr);
    EXPECT_TRUE(upper->isEditable());
    EXPECT_FALSE(lower->isEditable());
    // Second click answers it, for dragging.
    EXPECT_EQ(preset->watermarkAtPoint(QPointF(75, 75), 1), upper);
    // A click where only the lower one is switches the selection.
    EXPECT_EQ(preset->watermarkAtPoint(QPointF(20, 20), 1), nullptr);
    EXPECT_TRUE(lower->isEditable());
    EXPECT_FALSE(upper->isEditable());
    // Empty canvas deselects all.
    EXPECT_EQ(preset->watermarkAtPoint(QPointF(500, 500), 1), nullptr);
    EXPECT_EQ(preset->selectedWatermark(), nullptr);

    // The out-argument form answers the hit every time.
    VQWatermarkPtr hit;
    // This form answers the hit and whether there was one, and selects the hit at once.
    EXPECT_TRUE(preset->watermarkAtPoint(&hit, QPointF(75, 75), 1));
    EXPECT_EQ(hit, upper);
    EXPECT_TRUE(upper->isEditable());
    EXPECT_FALSE(preset->watermarkAtPoint(&hit, QPointF(500, 500), 1));
    EXPECT_EQ(hit, nullptr);
    EXPECT_FALSE(upper->isEditable());

    // (150, 150) is upper's top-right corner in y-up coordinates.
    EXPECT_EQ(preset->handleAtPoint(QPointF(150, 150), upper, 1), VQWatermarkHandleTopRight);
    EXPECT_EQ(preset->handleAtPoint(QPointF(150, 150), nullptr, 1), VQWatermarkHandleNone);
    VQScreen::setBackingScaleFactorOverride(0);
}

TEST(Preset, InsertionModePlacesOnClickUntilCancelled)
{
    auto preset = VQPreset::presetWithName("P");
    auto text = std::make_shared<VQWatermark>(VQWatermarkTypeText);
    preset->enableInsertionForWatermark(text);
    EXPECT_TRUE(preset->insertionModeEnabled());
    // While inserting, any point answers the pending watermark, even far off the canvas.
    EXPECT_EQ(preset->watermarkAtPoint(QPointF(-900, -900), 1), text);

    preset->insertedWatermarkAtPoint(QPointF(300, 40));
    // 300 - 245 = 55 for a text watermark; the y stays at the click.
    EXPECT_EQ(text->origin(), QPointF(55, 40)); // text is placed 245 units left of the click
    EXPECT_EQ(preset->numberOfWatermarks(), 1);
    EXPECT_TRUE(text->isEditable());
    EXPECT_TRUE(preset->shouldSave());
    EXPECT_TRUE(preset->insertionModeEnabled());

    auto shape = shapeAt({0, 0});
    preset->enableInsertionForWatermark(shape);
    preset->insertedWatermarkAtPoint(QPointF(300, 40));
    // A shape's origin is the click itself.
    EXPECT_EQ(shape->origin(), QPointF(300, 40));

    Counter ended(kVQWatermarkInsertionEnded);
    preset->setWatermarkBounds(QRectF(0, 0, 1000, 1000));
    shape->setOrigin(QPointF(800, 800));
    preset->cancelWatermarkInsert();
    EXPECT_EQ(ended.count, 1); // synchronous
    EXPECT_FALSE(preset->insertionModeEnabled());
    // With bounds 1000×1000 and origin (800, 800), cancelling files the shape under the top-right
    // quadrant.
    EXPECT_EQ(shape->relativeQuadrant(), unsigned(VQRelativeQuadrantTopRight));
}

TEST(Preset, OffsetReportsAreaToRedraw)
{
    auto preset = VQPreset::presetWithName("P");
    auto shape = shapeAt({0, 0});
    preset->insertWatermark(shape, 0);
    // The area to redraw is the union of old and new frames: (0, 0, 100, 100) moved by (10, 20)
    // gives (0, 0, 110, 120).
    EXPECT_EQ(preset->offsetWatermark(shape, 10, 20), QRectF(0, 0, 110, 120));
    EXPECT_TRUE(shape->shouldSave());
    EXPECT_EQ(preset->offsetWatermark(nullptr, 1, 1), QRectF());

    auto arrow = std::make_shared<VQWatermark>(VQWatermarkTypeArrow);
    arrow->setSize(QSizeF(100, 50));
    // For an arrow the frame (0, 0, 100, 50) grows by 100 on every side, giving (-100, -100, 300,
    // 250).
    EXPECT_EQ(preset->offsetWatermark(arrow, 0, 0), QRectF(-100, -100, 300, 250));
}

TEST(Preset, OutputSizeRule)
{
    // The table shows that 0.5 acts like 50 %, that no case grows past the source, that a width
    // falling under 200 comes out as 200 (2 % and 100 px), and that an unknown method or
    // constraint leaves the size alone.
    struct Case {
        unsigned method;
        unsigned constraint;
        double value;
        QSizeF source;
        QSizeF expected;
    } cases[] = {
        {VQResizeMethodPercentage, VQResizeConstraintWidth, 50, {4000, 3000}, {2000, 1500}},
        {VQResizeMethodPercentage, VQResizeConstraintWidth, 0.5, {4000, 3000}, {2000, 1500}},
        {VQResizeMethodPercentage, VQResizeConstraintWidth, 2, {4000, 3000}, {200, 150}},
        {VQResizeMethodPercentage, VQResizeConstraintWidth, 250, {4000, 3000}, {4000, 3000}},
        {VQResizeMethodPercentage, VQResizeConstraintHeight, 25, {4000, 3000}, {1000, 750}},
        {VQResizeMethodPercentage, VQResizeConstraintLongerSide, 50, {3000, 4000}, {1500, 2000}},
        {VQResizeMethodPercentage, 7, 50, {4000, 3000}, {4000, 3000}},
        {VQResizeMethodPixels, VQResizeConstraintWidth, 800, {4000, 3000}, {800, 600}},
        {VQResizeMethodPixels, VQResizeConstraintWidth, 5000, {4000, 3000}, {4000, 3000}},
        {VQResizeMethodPixels, VQResizeConstraintWidth, 100, {4000, 3000}, {200, 150}},
        {VQResizeMethodPixels, VQResizeConstraintHeight, 600, {4000, 3000}, {800, 600}},
        {VQResizeMethodPixels, VQResizeConstraintLongerSide, 800, {3000, 4000}, {600, 800}},
        {VQResizeMethodPixels, VQResizeConstraintLongerSide, 800, {4000, 3000}, {800, 600}},
        {VQResizeMethodPixels, 9, 800, {4000, 3000}, {4000, 3000}},
        {5, VQResizeConstraintWidth, 800, {4000, 3000}, {4000, 3000}},
    };
    VQPreset preset;
    preset.setShouldResize(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("method %1 constraint %2 value %3").arg(c.method).arg(c.constraint).arg(c.value).toStdString());
        preset.setResizeMethod(c.method);
        preset.setResizeConstraint(c.constraint);
        preset.setResizeValue(c.value);
        const QSizeF size = preset.scaleSizeWithPresetResizeSettings(c.source);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-9);
    }
    preset.setShouldResize(false);
    EXPECT_EQ(preset.scaleSizeWithPresetResizeSettings(QSizeF(4000, 3000)), QSizeF(4000, 3000));
}

TEST(Preset, CopySharesIdentityAndNeverAnnounces)
{
    // The short period applies to this preset only, because it is set before creation and restored
    // right after.
    VQPreset::setSaveCheckInterval(std::chrono::milliseconds(40));
    auto preset = VQPreset::presetWithName("Holiday");
    preset->setShouldResize(true);
    preset->setResizeValue(640);
    preset->setShouldStripMetadata(true);
    preset->insertWatermark(shapeAt({1, 2}), 0);
    auto copy = preset->copy();
    VQPreset::setSaveCheckInterval(std::chrono::milliseconds(5000));

    // A copy keeps the uuid but gets its own watermarks, equal in content.
    EXPECT_EQ(copy->uuid(), preset->uuid());
    EXPECT_EQ(copy->name(), "Holiday");
    EXPECT_TRUE(copy->shouldResize());
    EXPECT_EQ(copy->resizeValue(), 640);
    EXPECT_TRUE(copy->shouldStripMetadata());
    ASSERT_EQ(copy->numberOfWatermarks(), 1);
    EXPECT_NE(copy->watermarkAtIndex(0), preset->watermarkAtIndex(0));
    EXPECT_TRUE(copy->watermarkAtIndex(0)->isEqualToWatermark(preset->watermarkAtIndex(0)));

    auto duplicate = preset->duplicateWatermark(preset->watermarkAtIndex(0));
    // A duplicate differs from its original and is not added to the preset.
    EXPECT_FALSE(duplicate->isEqualToWatermark(preset->watermarkAtIndex(0)));
    EXPECT_EQ(preset->numberOfWatermarks(), 1);

    preset.reset(); // the original's check stops with it
    // Even with a 40 ms period and a 200 ms wait, the copy never announces a save.
    Counter shouldSave(kVQPresetShouldSave);
    copy->setName("Edited");
    copy->watermarkAtIndex(0)->setShouldSave(true);
    VQTestSpin(200);
    EXPECT_EQ(shouldSave.count, 0);
}

TEST(Preset, SaveCheckAnnouncesOneDirtyObjectPerFiring)
{
    // A period long enough that a busy machine still clears each flag before the next firing.
    VQPreset::setSaveCheckInterval(std::chrono::milliseconds(250));
    auto preset = VQPreset::presetWithName("P");
    VQPreset::setSaveCheckInterval(std::chrono::milliseconds(5000));
    auto a = shapeAt({0, 0});
    auto b = shapeAt({0, 0});
    preset->insertWatermark(a, 0);
    preset->insertWatermark(b, 0);
    // The first firing comes at once; waiting it out keeps it from being counted.
    VQTestSpin(100); // let the first, immediate firing pass

    Counter shouldSave(kVQPresetShouldSave);
    // Three dirty objects: the preset and two watermarks.
    preset->setName("Renamed");
    a->setShouldSave(true);
    b->setShouldSave(true);

    // Three dirty objects take three firings: never more than one announcement each.
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(VQTestSpinUntil([&] { return shouldSave.count >= 1; }, 4000));
    EXPECT_LE(shouldSave.count, 1);
    ASSERT_TRUE(VQTestSpinUntil([&] { return shouldSave.count >= 3; }, 4000));
    // 400 rather than 500 leaves room for timer jitter on the two periods between first and third
    // firing.
    EXPECT_GE(elapsed.elapsed(), 400); // at least two more periods
    EXPECT_FALSE(preset->shouldSave());
    EXPECT_FALSE(a->shouldSave());
    EXPECT_FALSE(b->shouldSave());
    // Once all flags are cleared, no further announcements come.
    VQTestSpin(600);
    EXPECT_EQ(shouldSave.count, 3);
}

TEST(Preset, ArchiveRoundTripRestartsSaveCheck)
{
    auto preset = VQPreset::presetWithName("Travel");
    preset->setShouldResize(true);
    preset->setResizeConstraint(VQResizeConstraintLongerSide);
    preset->setResizeMethod(VQResizeMethodPercentage);
    preset->setResizeValue(33.3);
    preset->setShouldStripMetadata(true);
    preset->insertWatermark(shapeAt({1, 2}, {30, 40}, "Bottom"), 0);
    preset->insertWatermark(shapeAt({5, 6}, {70, 80}, "Top"), 0);

    const QByteArray data = VQKeyedArchiver::archivedDataWithRootObject(
        QVariantList{QVariant::fromValue(std::static_pointer_cast<VQCoding>(preset))});
    // Unarchiving accepts only the listed class names, so the watermark classes, the array and
    // VQPreset must all be allowed.
    QStringList allowed = VQWatermark::archiveClassNames();
    allowed << "NSArray" << "VQPreset";
    const QVariantList root = VQKeyedUnarchiver::unarchivedObject(data, allowed).toList();
    ASSERT_EQ(root.size(), 1);
    auto decoded = std::dynamic_pointer_cast<VQPreset>(root.first().value<VQCodingPtr>());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name(), "Travel");
    EXPECT_EQ(decoded->uuid(), preset->uuid());
    EXPECT_TRUE(decoded->shouldResize());
    EXPECT_EQ(decoded->resizeConstraint(), 2u);
    EXPECT_EQ(decoded->resizeMethod(), 1u);
    // The value comes back float-rounded, so it is compared with 33.3f widened to double.
    EXPECT_EQ(decoded->resizeValue(), double(33.3f));
    EXPECT_TRUE(decoded->shouldStripMetadata());
    EXPECT_FALSE(decoded->shouldSave());
    // Stored order survives: Bottom first, and index 0 is Top with its 70×80 size.
    EXPECT_EQ(titles(*decoded), QStringList({"Bottom", "Top"}));
    EXPECT_EQ(decoded->watermarkAtIndex(0)->size(), QSizeF(70, 80));
}

TEST(Preset, UnarchivingGarbageYieldsNothing)
{
    QStringList allowed = VQWatermark::archiveClassNames();
    allowed << "NSArray" << "VQPreset";
    // An empty buffer, a bare header, 4096 0xff bytes and an XML plist with an empty array all
    // unarchive to an empty list.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("bplist00"), QByteArray(4096, '\xff'),
                                    QByteArray("<?xml version=\"1.0\"?><plist><array/></plist>")}) {
        const QVariant root = VQKeyedUnarchiver::unarchivedObject(bytes, allowed);
        EXPECT_TRUE(root.toList().isEmpty());
    }
    // A well-formed archive whose root is a string, not presets.
    const QByteArray stringRoot = VQKeyedArchiver::archivedDataWithRootObject(QString("hello"));
    // A valid archive whose root is a string yields no VQCodingPtr.
    EXPECT_FALSE(VQKeyedUnarchiver::unarchivedObject(stringRoot, allowed).value<VQCodingPtr>());
}

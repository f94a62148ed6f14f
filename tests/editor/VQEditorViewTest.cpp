// The canvas driven as a person drives it: geometry, clicks, drags, keys, menus and drags in
// and out, on the offscreen platform.
#include "editor/VQEditorView.h"
#include "editor/VQFileDragMimeData.h"
#include "imageio/VQImageDestination.h"
#include "imageio/VQImageSource.h"
#include "model/VQPreset.h"
#include "base/VQRect.h"
#include "model/VQShapeWatermark.h"
#include "editor/VQStaticEditorView.h"
#include "model/VQTextWatermark.h"
#include "pipeline/VQWatermarkRendering.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Builds a source from a solid-colour picture encoded as JPEG, optionally tagged with an
// orientation value.
std::shared_ptr<VQImageSource> grayJPEG(int w, int h, unsigned orientation = 0)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 150));
    VQImageProperties properties;
    // An orientation of 0 leaves the property unset instead of writing a zero.
    if (orientation)
        properties.setValue(kVQImagePropertyOrientation, orientation);
    // The source is made from encoded bytes, so the view decodes the image and applies its
    // orientation as it would for a real file.
    return VQImageSource::createWithData(VQImageDestination::encodedData(image, properties, "public.jpeg"));
}

// A preset that resizes on saving with the given constraint, method and value, used to check that
// the canvas matches the saved size.
VQPresetPtr resizingPreset(unsigned constraint, unsigned method, double value)
{
    auto preset = VQPreset::presetWithName("Resize");
    preset->setShouldResize(true);
    preset->setResizeConstraint(constraint);
    preset->setResizeMethod(method);
    preset->setResizeValue(value);
    return preset;
}

// A square of the given size whose lower-left corner sits at (x, y) of the image.
std::shared_ptr<VQShapeWatermark> squareAt(double x, double y, double side = 100)
{
    auto square = VQShapeWatermark::squareShapeWatermark();
    square->setSize(QSizeF(side, side));
    square->setOrigin(QPointF(x, y));
    // With relative position and size off, origin and size are plain image units, which the click
    // coordinates below rely on.
    square->setShouldUseRelativePosition(false);
    square->setShouldUseRelativeSize(false);
    return square;
}

// An 800 × 600 canvas, shown, with a 400 × 300 picture drawn at scale 1 and centred: the
// image's lower-left corner is at view point (200, 150), its upper-left at widget (200, 150).
class Canvas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(800, 600);
        view.show();
        preset = VQPreset::presetWithName("Canvas");
        view.setPreset(preset);
        view.setSource(grayJPEG(400, 300), "/nowhere/holiday.jpg");
        // Spins the event loop until the view has an image. The assert fails the fixture if the
        // image never arrives.
        ASSERT_TRUE(VQTestSpinUntil([&] { return !view.image().isNull(); }));
        // at() assumes one image unit per widget pixel, which holds only at scale 1.
        ASSERT_DOUBLE_EQ(view.scale(), 1.0);
    }

    void add(const VQWatermarkPtr &watermark)
    {
        preset->addWatermark(watermark);
        // Passing nullptr leaves no watermark selected, so each test starts with a clean
        // selection.
        preset->enableEditingForWatermark(nullptr);
        // Hit tests use the bounds set during painting, so they would find nothing without this
        // repaint.
        view.repaint(); // a paint gives the watermarks their bounds
    }

    // Widget coordinates of an image point (y up from the image's lower-left corner).
    static QPoint at(double x, double y) { return QPoint(int(200 + x), int(600 - (150 + y))); }

    // Declared before preset, so the view is destroyed after the preset pointer it holds.
    VQEditorView view;
    VQPresetPtr preset;
};

} // namespace

TEST(EditorGeometry, FitsWithoutEnlargingAndShowsTheSavedPixels)
{
    struct Case {
        const char *what;
        QSize stored;
        unsigned orientation;
        VQPresetPtr preset;
        QSizeF canvasUnits;
        double scale;
    };
    // Fitting picks the smaller ratio and never exceeds 1. For 4000 × 3000, min(800/4000,
    // 600/3000) = 0.2. Turned sideways (3000 × 4000), min(0.267, 0.15) = 0.15. Halved to 2000 ×
    // 1500 gives 0.4. With a 1000-pixel width limit the stored 4000 × 3000 becomes 1000 × 750,
    // then turns into 750 × 1000, which gives min(1.07, 0.6) = 0.6.
    const Case cases[] = {
        {"smaller than the view: 1:1", {400, 300}, 1, VQPreset::presetWithName("Plain"), {400, 300}, 1.0},
        {"larger: fitted", {4000, 3000}, 1, VQPreset::presetWithName("Plain"), {4000, 3000}, 0.2},
        {"sideways: swapped", {4000, 3000}, 6, VQPreset::presetWithName("Plain"), {3000, 4000}, 0.15},
        {"halved on saving", {4000, 3000}, 1,
         resizingPreset(VQResizeConstraintWidth, VQResizeMethodPercentage, 50), {2000, 1500}, 0.4},
        {"sideways with a width limit: the size the renderer saves", {4000, 3000}, 6,
         resizingPreset(VQResizeConstraintWidth, VQResizeMethodPixels, 1000), {750, 1000}, 0.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh, unshown view per case, so one case's preset and source cannot affect the next.
        VQEditorView view;
        view.resize(800, 600);
        view.setPreset(c.preset);
        const auto source = grayJPEG(c.stored.width(), c.stored.height(), c.orientation);
        view.setSource(source);
        // The canvas size is after orientation and resizing, not the stored pixel size.
        EXPECT_EQ(view.originalImageSize(), c.canvasUnits);
        EXPECT_NEAR(view.scale(), c.scale, 1e-9);
        // Centred, in canvas units.
        const QSizeF shown = view.scaledImageSize();
        // The offset is in canvas units. In the 0.15 case the image shows as 450 × 600, so x = 175
        // / 0.15 ≈ 1166.7 and y = 0.
        EXPECT_NEAR(view.translatedOrigin().x(), (800 - shown.width()) / 2 / c.scale, 1e-6);
        EXPECT_NEAR(view.translatedOrigin().y(), (600 - shown.height()) / 2 / c.scale, 1e-6);
        // The canvas shows what the renderer stamps: same size, same proportions.
        const QImage saved = CGImageCreateWatermarkedImageWithPreset(source.get(), c.preset.get());
        // The renderer's output has the same size as the canvas, so the editor shows exactly what
        // gets saved.
        EXPECT_EQ(QSizeF(saved.size()), c.canvasUnits);
        // Only the proportions of the view's own image are checked, within 1 %.
        EXPECT_NEAR(double(view.image().width()) / view.image().height(), c.canvasUnits.width() / c.canvasUnits.height(),
                    0.01);
    }
}

TEST_F(Canvas, ClicksSelectMissesDeselectAndTheLaterOfTwoIsHit)
{
    auto lower = squareAt(50, 50);
    auto upper = squareAt(100, 100);
    add(lower);
    add(upper);

    // (75, 75) lies inside lower (50–150) but below upper's corner at 100.
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(75, 75));
    EXPECT_EQ(preset->selectedWatermark(), lower);
    // Where the two squares overlap, the one added later wins the hit test.
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(125, 125)); // both contain it
    EXPECT_EQ(preset->selectedWatermark(), upper);
    // Inside the image but outside both squares, so the click clears the selection.
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(350, 20)); // empty image area
    EXPECT_EQ(preset->selectedWatermark(), nullptr);
}

TEST_F(Canvas, DraggingMovesInCanvasUnitsAndStopsAtTheImageEdge)
{
    auto square = squareAt(50, 50);
    add(square);
    QSignalSpy began(&view, &VQEditorView::presetChangeBegan);
    QSignalSpy ended(&view, &VQEditorView::presetChangeEnded);

    QTest::mousePress(&view, Qt::LeftButton, {}, at(100, 100));
    // A move of (+30, −10) shifts the origin from (50, 50) to (80, 40).
    QTest::mouseMove(&view, at(130, 90));
    EXPECT_EQ(square->origin(), QPointF(80, 40));
    // A shift of +290 is applied even though the square then reaches past the image's 400-unit
    // width; only the pointer's position is limited.
    QTest::mouseMove(&view, at(390, 90));
    EXPECT_EQ(square->origin(), QPointF(340, 40));
    // at(700, 90) lies at widget x 900, outside the image and the view, so the square keeps its
    // last position.
    QTest::mouseMove(&view, at(700, 90)); // off the image: ignored
    EXPECT_EQ(square->origin(), QPointF(340, 40));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(700, 90));
    EXPECT_EQ(square->origin(), QPointF(340, 40));
    // The whole drag is one gesture.
    EXPECT_EQ(began.count(), 1);
    // Each signal fires once per drag, so the whole drag forms one gesture and not one per move.
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(Canvas, DraggingAHandleResizes)
{
    auto square = squareAt(50, 50);
    add(square);
    // The click selects the square, and the repaint that follows lays out its handles before the
    // press.
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(100, 100)); // select: handles show
    view.repaint();
    // The lower-right handle sits on the frame's corner (150, 50).
    QTest::mousePress(&view, Qt::LeftButton, {}, at(150, 50));
    // The lower-right corner is pulled 50 right and 20 down, so both width and height must grow.
    QTest::mouseMove(&view, at(200, 30));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(200, 30));
    // The left edge stays where it was; only the right side and the bottom move.
    EXPECT_EQ(square->origin().x(), 50);
    EXPECT_GT(square->size().width(), 140);
    EXPECT_GT(square->size().height(), 100);
}

TEST_F(Canvas, InsertionLandsLeftOfTheClickAndEndsWithTheRelease)
{
    auto square = squareAt(0, 0, 40);
    // Insertion mode holds the square without adding it to the preset.
    preset->enableInsertionForWatermark(square);
    QSignalSpy reloads(&view, &VQEditorView::presetShouldReloadWatermarks);
    QTest::mouseMove(&view, at(200, 120));
    // Hovering in insertion mode shows the cross cursor.
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(200, 120));
    EXPECT_EQ(preset->numberOfWatermarks(), 1);
    // The origin lands 25 units left of the click at the click's height, and the release ends
    // insertion.
    EXPECT_EQ(square->origin(), QPointF(175, 120));
    EXPECT_FALSE(preset->insertionModeEnabled());
    // The owner is told to reload its watermark list at least once after the insertion.
    EXPECT_GE(reloads.count(), 1);
}

TEST_F(Canvas, KeysNudgeRemoveAndEscape)
{
    auto square = squareAt(50, 50);
    add(square);
    preset->enableEditingForWatermark(square);
    QSignalSpy ended(&view, &VQEditorView::presetChangeEnded);

    QTest::keyClick(&view, Qt::Key_Right);
    // A plain arrow nudges by one unit.
    EXPECT_EQ(square->origin(), QPointF(51, 50));
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    // Shift multiplies the nudge to 20 units.
    EXPECT_EQ(square->origin(), QPointF(71, 50));
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(square->origin(), QPointF(71, 70));
    // Each keystroke counts as one finished change.
    EXPECT_EQ(ended.count(), 3); // one step each

    // Escape ends insertion and deselects.
    preset->enableInsertionForWatermark(squareAt(0, 0));
    // Escape ends insertion and clears the selection; the held square was never added.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(preset->insertionModeEnabled());
    EXPECT_EQ(preset->selectedWatermark(), nullptr);

    // Delete without a selection does nothing; with one it removes.
    QTest::keyClick(&view, Qt::Key_Delete);
    // Only the first square is in the preset, and with nothing selected Delete leaves it there.
    EXPECT_EQ(preset->numberOfWatermarks(), 1);
    preset->enableEditingForWatermark(square);
    // Backspace removes the selected watermark just as Delete does.
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_EQ(preset->numberOfWatermarks(), 0);
}

TEST_F(Canvas, RightClickOffersRemoveOnlyOnAWatermark)
{
    auto square = squareAt(50, 50);
    add(square);
    preset->enableEditingForWatermark(square);

    // Empty area: no menu, and the selection goes.
    QContextMenuEvent empty(QContextMenuEvent::Mouse, at(300, 250), view.mapToGlobal(at(300, 250)));
    // The event is sent directly, so no real mouse or window manager is involved.
    QApplication::sendEvent(&view, &empty);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(preset->selectedWatermark(), nullptr);

    QContextMenuEvent onIt(QContextMenuEvent::Mouse, at(100, 100), view.mapToGlobal(at(100, 100)));
    QApplication::sendEvent(&view, &onIt);
    // qobject_cast yields null unless the active popup really is a QMenu.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Remove");
    // Triggering the action removes the watermark. Closing the menu keeps it from staying open as
    // the active popup.
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_EQ(preset->numberOfWatermarks(), 0);
}

TEST_F(Canvas, ClicksOnAStaticViewChangeNothing)
{
    // Set up like the fixture view but never shown; it shares the fixture's preset.
    VQStaticEditorView still;
    still.resize(800, 600);
    still.setPreset(preset);
    still.setSource(grayJPEG(400, 300));
    auto square = squareAt(50, 50);
    // Added straight to the preset, since add() would repaint the fixture view instead of this
    // one.
    preset->addWatermark(square);
    preset->enableEditingForWatermark(nullptr);
    still.repaint();
    QTest::mousePress(&still, Qt::LeftButton, {}, at(100, 100));
    QTest::mouseMove(&still, at(150, 100));
    QTest::mouseRelease(&still, Qt::LeftButton, {}, at(150, 100));
    // Press, drag and release leave the square in place and nothing selected.
    EXPECT_EQ(square->origin(), QPointF(50, 50));
    EXPECT_EQ(preset->selectedWatermark(), nullptr);
}

TEST_F(Canvas, DroppedURLsReachTheOwnerUnfiltered)
{
    QSignalSpy dropped(&view, &VQEditorView::imagesDropped);
    QMimeData data;
    const QList<QUrl> urls{QUrl::fromLocalFile("/photos/a.jpg"), QUrl::fromLocalFile("/photos/notes.txt")};
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &enter);
    // Enter is accepted even though one URL is not a picture.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &drop);
    ASSERT_EQ(dropped.count(), 1);
    // The signal's first argument carries both URLs in their original order, the text file
    // included.
    EXPECT_EQ(dropped.first().first().value<QList<QUrl>>(), urls);
}

TEST(FileDrag, WritesTheFileABatchWouldUnderAWatermarkedName)
{
    const QString fixtures = VQTestFixturesDir();
    // The test is skipped, not failed, when the shared fixtures folder is not configured.
    if (fixtures.isEmpty())
        GTEST_SKIP() << "no shared fixtures";
    QTemporaryDir folder;
    const QString photo = folder.filePath("holiday.jpg");
    ASSERT_TRUE(QFile::copy(fixtures + "/gps/DSCN0010.jpg", photo));
    // Checking that the source has GPS data first means its absence in the output below shows that
    // stripping happened.
    ASSERT_TRUE(VQImageSource::createWithURL(photo)->properties().contains(kVQImagePropertyGPSDictionary));

    auto preset = resizingPreset(VQResizeConstraintWidth, VQResizeMethodPixels, 320);
    preset->setShouldStripMetadata(true);
    preset->addWatermark(squareAt(10, 10));
    // One pair of source path and preset to render into a temporary file.
    VQFileDragMimeData data({{photo, preset}});
    EXPECT_TRUE(data.hasFormat("text/uri-list"));

    // What a file manager reads: the uri-list bytes.
    const QList<QByteArray> lines = data.data("text/uri-list").trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1);
    const QString written = QUrl(QString::fromUtf8(lines.first().trimmed())).toLocalFile();
    // Never the source's own name: dropped into the photo's folder it sits beside it.
    EXPECT_EQ(QFileInfo(written).fileName(), "holiday_Watermarked.jpg");
    // The file is written to its own folder, never next to the photo.
    EXPECT_NE(QFileInfo(written).absolutePath(), folder.path());
    EXPECT_TRUE(written.startsWith(VQFileDragMimeData::temporaryRoot()));
    const auto output = VQImageSource::createWithURL(written);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->typeIdentifier(), "public.jpeg");
    // The 320-pixel width limit of the preset was applied.
    EXPECT_EQ(output->pixelSize().width(), 320);
    // The GPS data was removed because the preset strips metadata.
    EXPECT_FALSE(output->properties().contains(kVQImagePropertyGPSDictionary));
    // Asked again, the same file: rendered once per drag.
    EXPECT_EQ(data.urls(), QList<QUrl>{QUrl::fromLocalFile(written)});
    // Programs that take picture data get the PNG.
    QImage png;
    // The PNG flavour is rendered with the same preset, at the same 320 width.
    ASSERT_TRUE(png.loadFromData(data.data("image/png"), "PNG"));
    EXPECT_EQ(png.width(), 320);
    // Removes the temporary folder that held the rendered file.
    QDir(QFileInfo(written).absolutePath()).removeRecursively();
}

// Dropped into the photo's own folder, the copy never asks to replace the original.
TEST(FileDrag, TheCopyNeverTakesTheSourcesName)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath("beach.jpg");
    ASSERT_TRUE(VQTestWriteImage(photo, "JPEG", 64, 48));
    VQFileDragMimeData data({{photo, VQPreset::presetWithName("P")}});
    const QList<QUrl> urls = data.renderedFileURLs();
    // On a mismatch the failure messages are printed to explain it.
    ASSERT_EQ(urls.size(), 1) << qPrintable(data.failures().join('\n'));
    EXPECT_EQ(QFileInfo(urls.first().toLocalFile()).fileName(), "beach_Watermarked.jpg");
    // Removes the folder of the rendered copy.
    QDir(QFileInfo(urls.first().toLocalFile()).absolutePath()).removeRecursively();
}

TEST(FileDrag, AnUnreadableSourceIsNamedAndNothingIsOffered)
{
    QTemporaryDir folder;
    const QString bogus = folder.filePath("broken.jpg");
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Text bytes under a .jpg name, which cannot be decoded as a picture.
    file.write("not a picture");
    file.close();
    VQFileDragMimeData data({{bogus, VQPreset::presetWithName("P")}});
    // No file is offered for a source that cannot be read.
    EXPECT_TRUE(data.renderedFileURLs().isEmpty());
    ASSERT_EQ(data.failures().size(), 1);
    // The single failure message names the file that could not be read.
    EXPECT_TRUE(data.failures().first().contains("broken.jpg"));
}

TEST_F(Canvas, TheDragImageFitsTheBoxAndShowsTheWatermarks)
{
    auto square = squareAt(0, 0, 400); // covers the picture
    square->setFillColor(QColor(255, 0, 0));
    add(square);
    // The picture is 400 × 300, so fitting into a 150-wide box gives 150 × 112.5, stored as 113
    // rows.
    const QImage thumbnail = view.createDragThumbnail();
    EXPECT_EQ(thumbnail.width(), 150);
    EXPECT_EQ(thumbnail.height(), 113);
    // The centre of the thumbnail must show the red square covering the picture.
    const QColor centre = thumbnail.pixelColor(75, 56);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
}

TEST_F(Canvas, ADragDrawsWhatARestingCanvasDraws)
{
    // While a watermark is dragged the others come from layers drawn once: the picture must
    // be the one a full drawing gives, with the stacking kept.
    auto lower = squareAt(50, 50, 120);
    lower->setFillColor(QColor(200, 30, 30, 160));
    auto dragged = squareAt(100, 80, 100);
    dragged->setFillColor(QColor(30, 200, 30, 160));
    auto upper = squareAt(140, 60, 120);
    upper->setFillColor(QColor(30, 30, 200, 160));
    add(lower);
    add(dragged);
    add(upper);
    // Removing and reinserting at index 1 fixes the stacking order whatever position addWatermark
    // gave it.
    preset->removeWatermark(dragged); // list order: lower, dragged, upper
    preset->insertWatermark(dragged, 1);
    view.repaint();

    // The press selects the middle square and starts a drag of it.
    QTest::mousePress(&view, Qt::LeftButton, {}, at(110, 170)); // only the middle one is here
    ASSERT_EQ(preset->selectedWatermark(), dragged);
    QTest::mouseMove(&view, at(130, 160));
    // Painted mid-drag, so the grab shows the layered drawing used during the drag.
    view.repaint();
    const QImage during = view.grab().toImage();
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(130, 160));
    // After the release the square is selected again, so both grabs carry the same selection
    // frame.
    preset->enableEditingForWatermark(dragged); // the same selection frame as during the drag
    view.repaint();
    const QImage after = view.grab().toImage();
    ASSERT_EQ(during.size(), after.size());
    // The largest single-channel difference over all pixels.
    int worst = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb a = during.pixel(x, y), b = after.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // A difference of at most 2 levels allows rounding from the layers, but not a wrong colour or
    // a change in stacking.
    EXPECT_LE(worst, 2);
}

TEST(FileDrag, StartUpRemovesDragFoldersOlderThanADay)
{
    const QString root = VQFileDragMimeData::temporaryRoot();
    // The first call also creates the root folder that the test writes into.
    VQFileDragMimeData::removeStaleTemporaryFolders(); // makes the private root
    const QString old = root + "/drag-old-test", fresh = root + "/drag-fresh-test";
    // The nested folder makes the removal of the old folder recursive.
    ASSERT_TRUE(QDir().mkpath(old + "/inner"));
    ASSERT_TRUE(QDir().mkpath(fresh));
    const qint64 twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600;
    // Sets both the access and the modification time two days back.
    const timespec times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
    // Only the old folder is backdated; the fresh one keeps the current time.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), times, 0), 0);
    VQFileDragMimeData::removeStaleTemporaryFolders();
    EXPECT_FALSE(QFileInfo::exists(old));
    // A folder younger than a day survives the cleanup.
    EXPECT_TRUE(QFileInfo::exists(fresh));
    // The test removes the fresh folder itself.
    QDir(fresh).removeRecursively();
}

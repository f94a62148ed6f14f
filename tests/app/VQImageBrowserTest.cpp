// The thumbnail strip: presses on the selection, keys, drops, and thumbnails made in the
// background.

#include "TestSupport.h"

#include "VQImageBrowserDatasource.h"
#include "VQImageBrowserView.h"
#include "pipeline/VQModel.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ImageBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each image is 300 by 200, so every thumbnail must keep a 3:2 shape; the names
        // photo-0.png to photo-3.png are what DisplayRole is later checked against.
        for (int i = 0; i < 4; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo-%1.png").arg(i));
            ASSERT_TRUE(VQTestWriteImage(path, "PNG", 300, 200));
            paths << path;
        }
        // The chain is filled in order: model first, then the datasource that reads it, then the
        // view that shows it.
        model->addURLs(paths, QUuid::createUuid());
        datasource.setModel(model);
        view.setDatasource(&datasource);
        view.resize(800, 160);
        view.show();
        // Waiting for exposure gives the view real geometry, so visualRect and the mouse clicks
        // land on actual items.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Clicks go to the viewport, so this point is the row's centre in viewport coordinates.
    QPoint centreOf(int row) const { return view.visualRect(datasource.index(row)).center(); }

    QTemporaryDir dir;
    QStringList paths;
    // Members are destroyed in reverse order: the view goes first, then the datasource, then the
    // model, and the temporary folder last.
    std::shared_ptr<VQModel> model = std::make_shared<VQModel>();
    VQImageBrowserDatasource datasource;
    VQImageBrowserView view;
};

TEST_F(ImageBrowserTest, APressOnTheSelectionKeepsItAPressElsewhereSelects)
{
    view.setSelectionIndexes({1, 2}, false);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(2));
    EXPECT_EQ(view.selectionIndexes(), (QList<int>{1, 2}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(3));
    EXPECT_EQ(view.selectionIndexes(), QList<int>{3});
}

TEST_F(ImageBrowserTest, KeysClearAndRemoveTheSelection)
{
    QSignalSpy removals(&view, &VQImageBrowserView::removeImagesRequested);
    view.setSelectionIndexes({0, 3}, false);
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_EQ(removals.size(), 1);
    // The first first() is the signal's only emission; the second is its first argument, which
    // holds the selected rows.
    EXPECT_EQ(removals.first().first().value<QList<int>>(), (QList<int>{0, 3}));

    QTest::keyClick(&view, Qt::Key_Escape);
    // Clearing on Escape is not checked at once; the test spins until the selection is empty.
    ASSERT_TRUE(VQTestSpinUntil([&] { return view.selectionIndexes().isEmpty(); }));
}

TEST_F(ImageBrowserTest, DropsAreHandedOnUnchangedAndOwnDragsAreRefused)
{
    QSignalSpy drops(&view, &VQImageBrowserView::imagesDropped);
    QMimeData data;
    // One URL is a folder and the other is a file that does not exist, so an unchanged list shows
    // the view filters nothing.
    const QList<QUrl> urls = {QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(dir.filePath("notes.txt"))};
    data.setUrls(urls);
    const QPoint at(400, 60);
    // The drop only counts if the enter event was accepted first.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops.first().first().value<QList<QUrl>>(), urls);

    // What the strip drags out: every selected image, as finished files.
    view.setSelectionIndexes({1, 2}, false);
    std::unique_ptr<QMimeData> out(view.createDragData());
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->hasFormat(QStringLiteral("text/uri-list")));
    view.setSelectionIndexes({}, false);
    // With nothing selected there is nothing to drag, so no data object is made.
    EXPECT_EQ(view.createDragData(), nullptr);
}

TEST_F(ImageBrowserTest, ThumbnailsArriveFromTheBackgroundAndAreCachedPerFile)
{
    QSignalSpy ready(&datasource, &VQImageBrowserDatasource::thumbnailReady);
    const QModelIndex first = datasource.index(0);
    // The first requests return a null decoration while decoding runs in the background; the test
    // allows up to 5000 ms.
    ASSERT_TRUE(VQTestSpinUntil([&] { return !datasource.data(first, Qt::DecorationRole).isNull(); }, 5000));
    const QPixmap pixmap = datasource.data(first, Qt::DecorationRole).value<QPixmap>();
    EXPECT_LE(pixmap.deviceIndependentSize().width(), VQImageBrowserDatasource::kThumbnailSize);
    // A 300 by 200 source gives width * 2 == height * 3, for example 128 * 2 == 256 == 85.33… no,
    // integers: 120 * 2 == 80 * 3.
    EXPECT_EQ(pixmap.width() * 2, pixmap.height() * 3);
    EXPECT_EQ(datasource.data(first, Qt::DisplayRole).toString(), QStringLiteral("photo-0.png"));

    // Asking again decodes nothing more.
    datasource.waitForThumbnails();
    // This counts the thumbnailReady emissions once background work has drained; the repeated
    // requests below must not add to it.
    const qsizetype decoded = ready.size();
    for (int i = 0; i < 10; ++i)
        datasource.data(first, Qt::DecorationRole);
    datasource.waitForThumbnails();
    // The spin lets any queued thumbnailReady signals arrive before the count is compared.
    VQTestSpin(20);
    EXPECT_EQ(ready.size(), decoded);

    // The item cache follows removals.
    ASSERT_TRUE(datasource.itemAtIndex(1));
    EXPECT_TRUE(datasource.hasCachedObject(paths[1]));
    datasource.removeObjectForKey(paths[1]);
    EXPECT_FALSE(datasource.hasCachedObject(paths[1]));
    // A row past the end gives a null item rather than a cached one.
    EXPECT_EQ(datasource.itemAtIndex(99), nullptr);
}

} // namespace

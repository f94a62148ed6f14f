// Drops on the window: files from other programs join the batch at every drop target; drags
// this application made (from this window, from another of its processes, or its own
// temporary copies dragged back in) are refused everywhere, without rendering them.

#include "TestSupport.h"
#include "VQShellTestSupport.h"

#include "editor/VQEditorView.h"
#include "editor/VQFileDragMimeData.h"
#include "VQImageBrowserView.h"
#include "VQImageWell.h"
#include "VQMainController.h"
#include "VQTitlebarView.h"
#include "VQWindow.h"
#include "pipeline/VQModel.h"
#include "pipeline/VQPresetManager.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The four sources of drag data. Only ExternalFile is expected to join the batch; the other three
// are this application's own, reached by different routes.
enum class Data { ExternalFile, OurDrag, OtherProcessOfOurs, OurTemporaryCopy };

// One parameter row: the name of the drop target ("canvas", "strip", or anything else for the
// titlebar), the kind of data, and whether the file is expected to be added.
struct Case {
    const char *target;
    Data data;
    bool added; // the file joins the batch
};

// Counts the drag-* folders under the drag copies' temporary root. A rise during a test would mean
// the drop rendered copies of the dragged files.
int dragFolderCount()
{
    return int(QDir(VQFileDragMimeData::temporaryRoot())
                   .entryList({QStringLiteral("drag-*")}, QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

class DropRefusalTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        // Drag folders of this run's own: other suites running at the same time make and
        // remove theirs under the shared temporary folder, which the count below would see.
        savedTemporaryFolder = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporaries.path()));
        VQTestClearSettings();
        controller = std::make_unique<VQMainController>(false);
        controller->window()->resize(1000, 700);
        controller->window()->show();
        photo = images.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(VQTestWriteImage(photo, "JPEG", 160, 120));
        // One image in the batch already, so the strip and the canvas are filled.
        controller->addImages({images.filePath(QStringLiteral("photo.jpg"))});
        // Adding is asynchronous, so the event loop is spun until the strip's model shows the row
        // before any drop is sent.
        ASSERT_TRUE(VQTestSpinUntil([&] { return controller->imageBrowser()->model()->rowCount() == 1; }));
        VQTestSpin(20);
    }
    void TearDown() override
    {
        // The controller is destroyed first and the loop spun briefly, so its deferred work ends
        // while TMPDIR still points at this run's folder.
        controller.reset();
        VQTestSpin(10);
        // A null saved value means TMPDIR was unset before the test, so it is unset again rather
        // than set to an empty string.
        if (savedTemporaryFolder.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemporaryFolder);
    }

    QTemporaryDir temporaries;
    QByteArray savedTemporaryFolder;

    // Builds fresh mime data of the given kind and hands ownership to the caller. ExternalFile
    // writes a second image, so the drop adds a distinct file. OurDrag wraps the batch photo with
    // the first preset in the application's own drag class.
    std::unique_ptr<QMimeData> makeData(Data kind)
    {
        const VQPresetPtr preset = controller->presetManager()->presetAtIndex(0);
        switch (kind) {
        case Data::ExternalFile: {
            auto data = std::make_unique<QMimeData>();
            const QString other = images.filePath(QStringLiteral("other.jpg"));
            EXPECT_TRUE(VQTestWriteImage(other, "JPEG", 160, 120));
            data->setUrls({QUrl::fromLocalFile(other)});
            return data;
        }
        case Data::OurDrag:
            return std::make_unique<VQFileDragMimeData>(QList<VQFileDragMimeData::Item>{{photo, preset}});
        case Data::OtherProcessOfOurs: {
            // What another of our windows offers through the display: plain data, its mark.
            auto data = std::make_unique<QMimeData>();
            data->setUrls({QUrl::fromLocalFile(photo)});
            data->setData(VQFileDragMimeData::ownDragFormat(), "1");
            return data;
        }
        case Data::OurTemporaryCopy: {
            // A drag copy dragged back from a file manager.
            QDir().mkpath(VQFileDragMimeData::temporaryRoot() + QStringLiteral("/drag-test"));
            const QString copy = VQFileDragMimeData::temporaryRoot() + QStringLiteral("/drag-test/photo.jpg");
            EXPECT_TRUE(VQTestWriteImage(copy, "JPEG", 160, 120));
            // Removal is queued for the fixture's destructor, so the folder outlives both the drop
            // and TearDown.
            cleanups.push_back([] { QDir(VQFileDragMimeData::temporaryRoot() + QStringLiteral("/drag-test")).removeRecursively(); });
            auto data = std::make_unique<QMimeData>();
            data->setUrls({QUrl::fromLocalFile(copy)});
            return data;
        }
        }
        // Reached only for a value outside the enum.
        return nullptr;
    }

    // Maps a case's target name to the widget that receives the events. The strip takes them on
    // its viewport, where an item view handles drags.
    QWidget *target(const QString &name)
    {
        if (name == QLatin1String("canvas"))
            return controller->editorView();
        if (name == QLatin1String("strip"))
            return controller->imageBrowser()->viewport();
        return controller->titlebarView(); // the window's content beyond the two
    }

    QTemporaryDir images;
    QString photo;
    VQTestContainer container;
    VQRecordingDesktop desktop;
    std::unique_ptr<VQMainController> controller;
    std::vector<std::function<void()>> cleanups;

public:
    // Runs after TearDown, with the controller already gone, so no view still refers to the
    // removed temporary files.
    ~DropRefusalTest() override
    {
        for (const auto &cleanup : cleanups)
            cleanup();
    }
};

TEST_P(DropRefusalTest, OnlyFilesOfOtherProgramsJoinTheBatch)
{
    const Case c = GetParam();
    std::unique_ptr<QMimeData> data = makeData(c.data);
    const int foldersBefore = dragFolderCount();
    QWidget *widget = target(QString::fromLatin1(c.target));
    // Events are aimed at the centre of the target widget, in its own coordinates.
    const QPoint at(widget->width() / 2, widget->height() / 2);

    // sendEvent delivers synchronously and no real drag session runs, so acceptance can be read
    // from the event as soon as the call returns.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    const bool ours = c.data == Data::OurDrag || c.data == Data::OtherProcessOfOurs;
    // Data marked as ours, in this process or by its format, must be refused at enter. A temporary
    // copy carries only a plain file URL, so enter accepts it and only the drop refuses it.
    EXPECT_EQ(enter.isAccepted(), !ours);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even after a refused enter, so the drop handler must also refuse on its
    // own.
    QApplication::sendEvent(widget, &drop);

    // An expected addition is polled until the count reaches 2. A refusal gets a fixed spin so
    // that any late addition has time to appear before the count is checked.
    if (c.added)
        EXPECT_TRUE(VQTestSpinUntil([&] { return controller->model()->count() == 2; }));
    else
        VQTestSpin(200);
    EXPECT_EQ(controller->model()->count(), c.added ? 2 : 1);
    // Refusing never renders the drag's files.
    EXPECT_EQ(dragFolderCount(), foldersBefore);
}

// Builds names such as strip_OurDrag. The kinds array is indexed by the enum value, so it must
// keep the enum's order.
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    static const char *const kinds[] = {"ExternalFile", "OurDrag", "OtherProcessOfOurs", "OurTemporaryCopy"};
    return std::string(info.param.target) + "_" + kinds[int(info.param.data)];
}

// Every target paired with every data kind, 3 × 4 = 12 cases. Only the three ExternalFile rows
// expect an addition.
INSTANTIATE_TEST_SUITE_P(
    TargetsTimesData, DropRefusalTest,
    ::testing::Values(Case{"canvas", Data::ExternalFile, true}, Case{"canvas", Data::OurDrag, false},
                      Case{"canvas", Data::OtherProcessOfOurs, false}, Case{"canvas", Data::OurTemporaryCopy, false},
                      Case{"strip", Data::ExternalFile, true}, Case{"strip", Data::OurDrag, false},
                      Case{"strip", Data::OtherProcessOfOurs, false}, Case{"strip", Data::OurTemporaryCopy, false},
                      Case{"titlebar", Data::ExternalFile, true}, Case{"titlebar", Data::OurDrag, false},
                      Case{"titlebar", Data::OtherProcessOfOurs, false},
                      Case{"titlebar", Data::OurTemporaryCopy, false}),
    caseName);

// The image well on its own, outside any window. The same PNG is refused when offered through the
// application's drag class and accepted as a plain URL. Counting imageChanged shows that only the
// second drop sets the image.
TEST(DropRefusal, ImageWellTakesNoStampedPhotoOfOurs)
{
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(VQTestWriteImage(photo, "PNG", 40, 30));
    VQImageWell well;
    well.resize(200, 120);
    well.show();
    QSignalSpy changed(&well, &VQImageWell::imageChanged);

    // The item carries a null preset. Refusal here rests on the data's class, not on what the item
    // holds.
    VQFileDragMimeData ours({{photo, nullptr}});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &ours, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &ours, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &drop);
    EXPECT_EQ(changed.count(), 0);

    // A bare QMimeData with the same file URL is what another program would offer.
    QMimeData theirs;
    theirs.setUrls({QUrl::fromLocalFile(photo)});
    QDragEnterEvent otherEnter(QPoint(10, 10), Qt::CopyAction, &theirs, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &otherEnter);
    EXPECT_TRUE(otherEnter.isAccepted());
    QDropEvent other(QPointF(10, 10), Qt::CopyAction, &theirs, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &other);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace

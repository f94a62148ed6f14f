// Renders the main window in the states people see, into PNG files: empty, with photos,
// the save sheet, the progress sheet and the file information. scripts/screenshots runs it
// under Xvfb with the demo photos and the Sample preset.
//
//   quillon-screenshots OUTPUT_DIR PHOTO...

#include "VQAppDelegate.h"
#include "editor/VQEditorView.h"
#include "VQFileInfoViewController.h"
#include "VQImageBrowserDatasource.h"
#include "VQImageBrowserView.h"
#include "model/VQArrowWatermark.h"
#include "VQEditingController.h"
#include "VQMainController.h"
#include "model/VQPixellateWatermark.h"
#include "VQPresetManagementViewController.h"
#include "VQPresetViewController.h"
#include "model/VQShapeWatermark.h"
#include "model/VQStrikethroughWatermark.h"
#include "VQWatermarkSettingsView.h"
#include "VQWatermarkTableViewController.h"
#include <QAbstractButton>
#include <QTest>
#include "pipeline/VQModel.h"
#include "VQSaveProgressController.h"
#include "VQSheet.h"
#include "VQWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop for ms milliseconds instead of sleeping, so layouts, timers and repaints
// queued by the previous step take effect before a grab. Each pass handles events for at most 20
// ms and then pauses 5 ms, so the wait can overrun ms by roughly 25 ms.
void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Runs the event loop in 20 ms steps until done is true or ms has passed. It then asks done once
// more, so a condition met on the last pass still counts; a timeout gives false.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        spin(20);
    return done();
}

// Reports every file on stderr, whether written or not, and returns the outcome so main can fold
// each result into its exit status.
bool save(const QImage &image, const QString &path)
{
    const bool ok = image.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// The window as it stands on the screen, with any popup of it painted over it.
QImage grabWindow(QWidget *window, QWidget *popup = nullptr)
{
    // grab() renders only the window's own widgets, so a popup shown as a separate window is
    // missing from it and is painted in below.
    const QPixmap body = window->grab();
    QImage image(body.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(body.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, body);
    // The popup is placed at the difference of the two global origins. For example, a window at
    // (100,50) and a popup at (400,120) put the popup at (300,70) in the image.
    if (popup && popup->isVisible())
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // mid(1) drops the program name, so the first entry is the output directory and the rest are
    // photos. Fewer than two entries means no photo was given.
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: quillon-screenshots OUTPUT_DIR PHOTO...\n");
        return 2;
    }
    const QDir out(arguments.first());
    QDir().mkpath(out.path());
    QStringList photos;
    for (const QString &photo : arguments.mid(1))
        photos << QFileInfo(photo).absoluteFilePath();

    // With animations off, each sheet is fully in place after the short spins below rather than
    // caught mid-slide.
    VQSheet::setAnimationsEnabled(false);
    VQAppDelegate delegate;
    delegate.launch({}, false);
    VQMainController *controller = delegate.mainController();
    VQWindow *window = controller->window();
    window->resize(1280, 800);
    spin(500);
    bool ok = save(grabWindow(window), out.filePath("empty.png"));

    controller->openFiles(photos);
    // Waits up to 20 s for every photo to reach the model and for the editor to show an image. The
    // result is ignored, so on timeout the tool grabs anyway.
    spinUntil([&] { return controller->model()->count() == photos.size() && controller->editorView()->hasImage(); }, 20000);
    spin(300);
    controller->imageBrowserDatasource()->waitForThumbnails();
    spin(1500);
    ok &= save(grabWindow(window), out.filePath("main.png"));

    controller->saveButtonPressed();
    spin(300);
    ok &= save(grabWindow(window), out.filePath("save-panel.png"));
    // Closes the save sheet, if one opened, so it does not sit under or over the progress sheet in
    // the next screenshot.
    if (VQSheet *sheet = VQSheet::sheetOver(window->contentView()))
        sheet->end();
    spin(100);

    auto *progress = new VQSaveProgressController;
    // Names the second photo, or the first when only one was given, and shows progress as 1 of the
    // photo count.
    progress->setFileName(QFileInfo(photos.value(1, photos.first())).fileName());
    progress->setProgress(1, photos.size());
    VQSheet *progressSheet = VQSheet::beginSheet(progress, window->contentView());
    spin(300);
    ok &= save(grabWindow(window), out.filePath("progress.png"));
    progressSheet->end();
    spin(100);

    controller->fileinfoButtonPressed();
    spin(300);
    ok &= save(grabWindow(window, controller->fileInfoController()), out.filePath("file-info.png"));
    controller->fileInfoController()->hide();
    spin(100);

    // The editing parts: a row of every kind expanded in turn, the preset popover, and a
    // text placed on the photo.
    auto *editing = controller->findChild<VQEditingController *>();
    // Exits with 1 here even though the earlier screenshots were already written.
    if (!editing)
        return 1;
    VQPresetViewController *sidebar = editing->sidebar();
    const VQPresetPtr preset = sidebar->currentPreset();
    if (!preset)
        return 1;
    // One watermark of each of these kinds is added to the current preset, and reload makes the
    // table list them, so the loop below can capture each kind's expanded row.
    auto square = VQShapeWatermark::squareShapeWatermark();
    square->setStrokeColor(QColor(240, 200, 40));
    square->setStrokeThickness(6);
    preset->addWatermark(square);
    preset->addWatermark(VQStrikethroughWatermark::strikethroughWatermark());
    preset->addWatermark(VQArrowWatermark::arrowWatermark());
    preset->addWatermark(VQPixellateWatermark::pixellateWatermark());
    sidebar->tableViewController()->reload();
    spin(200);
    VQWatermarkTableViewController *list = sidebar->tableViewController();
    for (int row = 0; row < list->numberOfRows(); ++row) {
        list->selectRow(row);
        spin(400);
        // The file name joins the row index and the lower-cased title. For example, row 1 with the
        // title "Shape" gives sidebar-1-shape.png.
        const QString kind = QStringLiteral("sidebar-%1-%2.png").arg(row).arg(list->rowView(row)->watermark()->title().toLower());
        ok &= save(grabWindow(window), out.filePath(kind));
    }
    // Row -1 clears the selection so no row stays expanded behind the popover.
    list->selectRow(-1);
    sidebar->showPresetPopover();
    spin(300);
    ok &= save(grabWindow(window, sidebar->presetManagementViewController()), out.filePath("preset-popover.png"));
    sidebar->presetManagementViewController()->hide();

    sidebar->addButton(VQWatermarkTypeText)->click();
    spin(100);
    ok &= save(grabWindow(window), out.filePath("text-armed.png"));
    VQEditorView *canvas = controller->editorView();
    // The text goes at half the canvas width and a third of its height, for example (400,200) on
    // an 800 by 600 canvas.
    const QPoint at(canvas->width() / 2, canvas->height() / 3);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    spin(600);
    ok &= save(grabWindow(window), out.filePath("text-inserted.png"));
    // The exit status is 0 only when every save succeeded.
    return ok ? 0 : 1;
}

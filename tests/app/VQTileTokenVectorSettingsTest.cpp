/*
 * Tests of the watermark settings views that viewForWatermark builds: the tiling checkbox and
 * sliders of text and image watermarks, token insertion into the text field, and the image well's
 * handling of SVG files. Each test finds controls by object name, drives them as a person would,
 * then reads both the widgets and the watermark model, so a control wired to the wrong property
 * shows up as a mismatch. The tiling test also counts configuration-changed notifications and the
 * view's editBegan and editEnded signals, expecting one of each per change.
 */
#include "TestSupport.h"
#include "VQImageWell.h"
#include "VQTextWatermarkSettingsView.h"
#include "VQWatermarkConfigurationViewController.h"
#include "VQWatermarkSettingsView.h"
#include "controls/VQEditingNotifications.h"
#include "model/VQImageWatermark.h"
#include "model/VQShapeWatermark.h"
#include "model/VQTextWatermark.h"
#include "model/VQWatermarkTiling.h"
#include "runtime/VQNotificationCenter.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// "Repeat across photo" and its two sliders write the tiling of the kinds that tile, each
// change one undoable edit that tells the canvas.
TEST(TileTokenVectorSettings, RepeatAcrossPhotoWritesTheTiling)
{
    int posted = 0;
    // The observer counts every configuration-changed notification; keeping token alive keeps the
    // registration for the whole test.
    auto token = VQNotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kVQWatermarkConfigurationChanged), [&](const VQNotification &) { ++posted; });
    // Both kinds that tile go through the same checks, and SCOPED_TRACE names the one that failed.
    const VQWatermarkPtr marks[] = {VQTextWatermark::textWatermark(), VQImageWatermark::imageWatermark()};
    for (const VQWatermarkPtr &mark : marks) {
        SCOPED_TRACE(mark->title().toStdString());
        std::unique_ptr<VQWatermarkSettingsView> view(VQWatermarkConfigurationViewController::viewForWatermark(mark));
        ASSERT_TRUE(view);
        int began = 0, ended = 0;
        QObject::connect(view.get(), &VQWatermarkSettingsView::editBegan, [&] { ++began; });
        QObject::connect(view.get(), &VQWatermarkSettingsView::editEnded, [&] { ++ended; });
        auto *repeat = view->findChild<QCheckBox *>("repeatCheckBox");
        auto *angle = view->findChild<QSlider *>("angleSlider");
        auto *spacing = view->findChild<QSlider *>("spacingSlider");
        // An ASSERT, since every later line dereferences all three controls.
        ASSERT_TRUE(repeat && angle && spacing);
        EXPECT_FALSE(repeat->isChecked());
        EXPECT_FALSE(angle->isEnabled());
        // With tiling off the angle slider reads 30 and spacing 50, and the angle stays disabled
        // until Repeat is checked.
        EXPECT_EQ(angle->value(), 30);
        EXPECT_EQ(spacing->value(), 50);

        // Cleared so that the true read below can come only from the edits that follow.
        mark->setShouldSave(false);
        const int before = posted;
        repeat->click();
        EXPECT_TRUE(VQWatermarkTiling::of(mark.get()).isEnabled());
        EXPECT_TRUE(angle->isEnabled());
        angle->setFocus();
        // One Left step takes the angle slider from 30 to 29.
        QTest::keyClick(angle, Qt::Key_Left); // one step: 29°
        // The tiling's spacing is the slider over 100, so 125 becomes 1.25.
        spacing->setValue(125);
        const VQWatermarkTiling tiling = VQWatermarkTiling::of(mark.get());
        EXPECT_EQ(tiling.angle(), 29);
        EXPECT_EQ(tiling.spacing(), 1.25);
        EXPECT_TRUE(mark->shouldSave());
        // Three changes, the checkbox, the angle and the spacing, each post once and each come
        // between one editBegan and one editEnded.
        EXPECT_EQ(posted - before, 3);
        EXPECT_EQ(began, 3);
        EXPECT_EQ(ended, 3);

        // Loading another watermark shows its own state.
        const VQWatermarkPtr other = mark->type() == VQWatermarkTypeText
                                         ? VQWatermarkPtr(VQTextWatermark::textWatermark())
                                         : VQWatermarkPtr(VQImageWatermark::imageWatermark());
        // The view is pointed at a new watermark of the same kind, which starts with tiling off.
        view->setWatermark(other);
        EXPECT_FALSE(repeat->isChecked());
        EXPECT_FALSE(angle->isEnabled());
        // Switching the view writes nothing back into the first watermark's tiling.
        EXPECT_EQ(VQWatermarkTiling::of(mark.get()), tiling); // the first is left as it was
    }
    // Kinds that do not tile have no such controls.
    std::unique_ptr<VQWatermarkSettingsView> square(
        VQWatermarkConfigurationViewController::viewForWatermark(VQShapeWatermark::squareShapeWatermark()));
    // The square's view is built without a Repeat checkbox at all.
    EXPECT_FALSE(square->findChild<QCheckBox *>("repeatCheckBox"));
}

// A token from the menu goes in at the cursor and turns tokens on for the text; typed
// braces alone do not.
TEST(TileTokenVectorSettings, TokenMenuInsertsAtTheCursorAndOptsIn)
{
    auto text = VQTextWatermark::textWatermark();
    std::unique_ptr<VQWatermarkSettingsView> view(VQWatermarkConfigurationViewController::viewForWatermark(text));
    auto *field = view->findChild<QLineEdit *>("textDisplayTextField");
    ASSERT_TRUE(field);
    EXPECT_TRUE(view->findChild<QWidget *>("tokenButton"));
    field->setText("© by");
    // setText does not emit textEdited, so it is emitted by hand to stand for typing; text typed
    // that way leaves tokens off.
    emit field->textEdited(field->text());
    EXPECT_FALSE(text->usesTokens());
    field->setCursorPosition(2);
    static_cast<VQTextWatermarkSettingsView *>(view.get())->insertToken("year");
    EXPECT_EQ(text->stringValue(), "© {year}by");
    EXPECT_EQ(field->text(), "© {year}by");
    EXPECT_TRUE(text->usesTokens());
}

// An SVG chosen or dropped is kept as vectors; a hostile one is refused with its reason and
// the picture stays as it was.
TEST(TileTokenVectorSettings, ImageWellTakesSvgAsVectorsAndRefusesHostileOnes)
{
    VQTestContainer container;
    QTemporaryDir files;
    // Writes the bytes into the temporary folder and returns the full path; a failed open is
    // reported without ending the test.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The viewBox is 30 by 10; the test expects a raster 2048 wide and 2048 x 10 / 30 = 682.7,
    // rounded to 683, high.
    const QString logo = write("logo.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 10"><rect width="30" height="10"/></svg>)svg");
    // This file's DOCTYPE declares an entity built from three references to another entity and
    // uses it in the text, which the well must refuse and name as entities.
    const QString hostile = write("bomb.svg", R"svg(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;">]><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9"><text>&b;</text></svg>)svg");

    auto image = VQImageWatermark::imageWatermark();
    std::unique_ptr<VQWatermarkSettingsView> view(VQWatermarkConfigurationViewController::viewForWatermark(image));
    auto *well = view->findChild<VQImageWell *>("imageWell");
    ASSERT_TRUE(well);
    EXPECT_TRUE(well->takeFile(logo));
    EXPECT_TRUE(image->isVector());
    EXPECT_EQ(image->image().size(), QSize(2048, 683));
    EXPECT_FALSE(well->image().isNull());

    EXPECT_FALSE(well->takeFile(hostile));
    // The refusal names the file and the reason, and is printed if the check fails.
    EXPECT_TRUE(well->refusal().contains("bomb.svg")) << qPrintable(well->refusal());
    EXPECT_TRUE(well->refusal().contains("entities")) << qPrintable(well->refusal());
    // The refused file replaces nothing: the watermark still holds the logo's vector bytes,
    // exactly as long as the logo file.
    EXPECT_TRUE(image->isVector());
    EXPECT_EQ(image->vectorPicture().size(), QFile(logo).size());
    // Drops the picture before the temporary folder and the container go.
    image->removeImage();
}

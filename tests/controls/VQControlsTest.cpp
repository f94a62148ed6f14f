// The five controls under the application style: their painting probed pixel by pixel,
// and the behaviour they add (segment choice by mouse and keys, the shared colour dialog).
#include "controls/VQColorWell.h"
#include "controls/VQPopUpButtonCell.h"
#include "controls/VQSegmentedCell.h"
#include "controls/VQStyleKit.h"
#include "controls/VQTextFieldCell.h"
#include "controls/VQTextLabelCell.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The style is applied once per suite, because every expected colour below comes from VQStyleKit.
class VQControlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VQStyleKit::applyToApplication(); }
};

// What the widget itself paints, over transparency.
QImage paintedImage(QWidget &widget)
{
    // Polishing applies style and palette without showing the widget.
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing only DrawChildren leaves out the window background, so pixels the widget does not
    // paint keep the transparent fill, alpha 0.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Converting to straight alpha lets pixel() be compared directly with non-premultiplied QColor
    // values.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QColor pixel(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// Alpha is compared like the colour channels; the default tolerance of 3 absorbs rounding in
// antialiased edges.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

int countNear(const QImage &image, const QColor &color, int tolerance = 3)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += near(pixel(image, x, y), color, tolerance) ? 1 : 0;
    return count;
}

// source over background, as an opaque colour
QColor over(const QColor &source, const QColor &background)
{
    // For example, (255,0,0,128) over white: a is about 0.502, so red stays 1.0 and green and blue
    // become about 0.498, roughly (255,127,127).
    const double a = source.alphaF();
    auto mix = [a](double s, double b) { return float(s * a + b * (1 - a)); };
    return QColor::fromRgbF(mix(source.redF(), background.redF()), mix(source.greenF(), background.greenF()),
                            mix(source.blueF(), background.blueF()));
}

void sendKey(QWidget &widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

void clickAt(QWidget &widget, QPointF point)
{
    QMouseEvent press(QEvent::MouseButtonPress, point, widget.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

} // namespace

TEST_F(VQControlsTest, DisabledSegmentedControlPaintsNoSelectionAndDimLabels)
{
    VQSegmentedCell control;
    control.resize(160, 22);
    control.setSelectedSegment(0);
    const QColor highlight = VQStyleKit::highlightControlColor();

    const QImage enabled = paintedImage(control);
    // The enabled, selected segment must show over 100 highlight pixels and some white label
    // pixels.
    EXPECT_GT(countNear(enabled, highlight), 100);
    EXPECT_GT(countNear(enabled, QColor(255, 255, 255), 10), 5); // the selected label

    control.setEnabled(false);
    const QImage disabled = paintedImage(control);
    // When disabled, nothing may come near the highlight or white, even with tolerance 40.
    EXPECT_EQ(countNear(disabled, highlight, 40), 0);
    EXPECT_EQ(countNear(disabled, QColor(255, 255, 255), 40), 0);
    // Both labels in the disabled text colour: text pixels on each half.
    const QColor dim = VQStyleKit::disabledControlTextColor();
    // The 160-pixel-wide control is cut at x=80, one label per half.
    const QImage left = disabled.copy(0, 0, 80, 22), right = disabled.copy(80, 0, 80, 22);
    EXPECT_GT(countNear(left, dim, 6), 3);
    EXPECT_GT(countNear(right, dim, 6), 3);
}

TEST_F(VQControlsTest, SelectionPaintJoinsTheNeighbouringSegment)
{
    VQSegmentedCell control;
    control.resize(160, 22);
    const QColor highlight = VQStyleKit::highlightControlColor();
    const int midY = 11;

    control.setSelectedSegment(1);
    QImage image = paintedImage(control);
    const QRectF second = control.frameForSegment(1);
    const int left = int(second.left());
    // With segment 1 selected, the highlight reaches exactly 2 pixels left of its frame, over the
    // divider: x-2 is lit, x-3 is not.
    EXPECT_TRUE(near(pixel(image, left - 2, midY), highlight));  // 2.0 left of the frame
    EXPECT_FALSE(near(pixel(image, left - 3, midY), highlight, 40));
    EXPECT_TRUE(near(pixel(image, int(second.right()) - 1, midY), highlight));
    // 2.0 inset from the frame's top and bottom.
    EXPECT_FALSE(near(pixel(image, left + 20, 1), highlight, 40));
    // Rows 0 and 1 stay unlit and row 2 is lit, giving the 2-pixel vertical inset.
    EXPECT_TRUE(near(pixel(image, left + 20, 2), highlight));

    control.setSelectedSegment(0);
    image = paintedImage(control);
    const QRectF first = control.frameForSegment(0);
    EXPECT_TRUE(near(pixel(image, int(first.left()), midY), highlight)); // starts at its frame
    // Segment 0 starts at its own left edge and spills 1 to 2 pixels past its right edge: right+1
    // is lit, right+3 is not.
    EXPECT_TRUE(near(pixel(image, int(first.right()) + 1, midY), highlight));
    EXPECT_FALSE(near(pixel(image, int(first.right()) + 3, midY), highlight, 40));
}

TEST_F(VQControlsTest, SegmentedControlChoosesByMouseAndKeys)
{
    VQSegmentedCell control;
    control.resize(160, 22);
    std::vector<int> emitted;
    QObject::connect(&control, &VQSegmentedCell::selectedSegmentChanged, [&](int s) { emitted.push_back(s); });
    ASSERT_EQ(control.selectedSegment(), 0);

    sendKey(control, Qt::Key_Right); // moves the focus ring only
    EXPECT_EQ(control.focusedSegment(), 1);
    EXPECT_EQ(control.selectedSegment(), 0);
    EXPECT_TRUE(emitted.empty());
    sendKey(control, Qt::Key_Right); // already at the end
    // Space selects the focused segment. Focus stayed at 1 because the second Right at the end
    // changed nothing.
    sendKey(control, Qt::Key_Space);
    EXPECT_EQ(control.selectedSegment(), 1);
    sendKey(control, Qt::Key_Left);
    sendKey(control, Qt::Key_Return);
    EXPECT_EQ(control.selectedSegment(), 0);
    clickAt(control, control.frameForSegment(1).center());
    EXPECT_EQ(control.selectedSegment(), 1);
    // Only real selection changes emit: three changes in all.
    EXPECT_EQ(emitted, (std::vector<int>{1, 0, 1}));

    control.setSelectedSegment(7); // out of range: ignored
    control.setSelectedSegment(1); // unchanged: no signal
    // Neither the out-of-range index nor the repeated selection added an emission.
    EXPECT_EQ(emitted.size(), 3u);
    // When disabled, mouse and keys leave the selection at 1.
    control.setEnabled(false);
    clickAt(control, control.frameForSegment(0).center());
    sendKey(control, Qt::Key_Left);
    sendKey(control, Qt::Key_Space);
    EXPECT_EQ(control.selectedSegment(), 1);
    // selectedSegment can also be read as a Qt property.
    EXPECT_EQ(control.property("selectedSegment").toInt(), 1);
    EXPECT_FALSE(control.accessibleName().isEmpty());
    EXPECT_TRUE(control.focusPolicy() & Qt::TabFocus);
}

TEST_F(VQControlsTest, TranslucentColourWellShowsTheBackgroundInsideItsFrame)
{
    VQColorWell well;
    well.resize(44, 22);
    const QColor background = VQStyleKit::editorViewBackgroundColor();
    const QColor translucent(255, 0, 0, 128);
    well.setColor(translucent);
    EXPECT_EQ(well.color().alpha(), 128);
    const QImage image = paintedImage(well);
    // The 1.0 frame in the background colour, away from the rounded corners.
    for (QPoint p : {QPoint(0, 11), QPoint(43, 11), QPoint(20, 0), QPoint(20, 21)})
        EXPECT_TRUE(near(pixel(image, p.x(), p.y()), background)) << p.x() << "," << p.y();
    // Inside, the colour over the background (and over the checkerboard's lighter squares).
    const int cell = VQColorWell::kCheckerSize;
    EXPECT_TRUE(near(pixel(image, 2, 2), over(translucent, background)));
    EXPECT_TRUE(near(pixel(image, 1 + cell + 1, 2), over(translucent, VQStyleKit::windowBackgroundColor())));

    well.setColor(QColor(10, 200, 30));
    const QImage opaque = paintedImage(well);
    // An opaque colour covers the checker completely; the frame stays the background colour.
    EXPECT_TRUE(near(pixel(opaque, 2, 2), QColor(10, 200, 30)));
    EXPECT_TRUE(near(pixel(opaque, 0, 11), background));
}

TEST_F(VQControlsTest, ColourWellDrivesTheSharedNonModalDialog)
{
    VQColorWell first, second;
    const QColor start(0, 0, 255, 200);
    first.setColor(start);
    std::vector<QColor> seen;
    QObject::connect(&first, &VQColorWell::colorChanged, [&](const QColor &c) { seen.push_back(c); });

    // The click opens the one shared dialog with the well's colour, non-modal, with alpha shown.
    first.click();
    QColorDialog *dialog = VQColorWell::sharedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(dialog->currentColor(), start);
    EXPECT_TRUE(seen.empty()); // opening does not echo the colour back
    EXPECT_TRUE(first.isActive());

    // The owner follows every change live, alpha included (the dialog may report a
    // change in steps, the colour before the alpha).
    dialog->setCurrentColor(QColor(10, 20, 30, 40));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), QColor(10, 20, 30, 40));
    dialog->setCurrentColor(QColor(50, 60, 70, 80));
    EXPECT_EQ(seen.back(), QColor(50, 60, 70, 80));
    EXPECT_EQ(first.color(), QColor(50, 60, 70, 80));

    // Cancel puts the colour back.
    dialog->reject();
    EXPECT_EQ(first.color(), start);

    // Another well takes the same dialog over; the first no longer listens.
    second.click();
    EXPECT_EQ(VQColorWell::sharedDialog(), dialog);
    EXPECT_TRUE(second.isActive());
    EXPECT_FALSE(first.isActive());
    dialog->setCurrentColor(QColor(1, 2, 3));
    EXPECT_EQ(second.color(), QColor(1, 2, 3));
    EXPECT_EQ(first.color(), start);
    dialog->accept();
    EXPECT_EQ(second.color(), QColor(1, 2, 3));
    EXPECT_FALSE(first.accessibleName().isEmpty());
}

TEST_F(VQControlsTest, LabelCellDrawsAPlateOnlyWhenHighlighted)
{
    VQTextLabelCell label(QStringLiteral("Text"));
    label.resize(120, 20);
    std::vector<bool> emitted;
    QObject::connect(&label, &VQTextLabelCell::highlightedChanged, [&](bool on) { emitted.push_back(on); });

    const QImage plain = paintedImage(label);
    // Without highlight, (110,10) lies past the text and stays fully transparent.
    EXPECT_EQ(pixel(plain, 110, 10).alpha(), 0);
    EXPECT_GT(countNear(plain, VQStyleKit::presetVCPrimaryTextColor(), 8), 3);

    label.setHighlighted(true);
    // Setting the same value again emits nothing.
    label.setHighlighted(true);
    EXPECT_EQ(emitted, std::vector<bool>{true});
    const QImage lit = paintedImage(label);
    EXPECT_TRUE(near(pixel(lit, 110, 10), VQStyleKit::presetVCBackgroundHighlightColor()));
    // The corner pixel is not fully opaque, which shows the plate has rounded corners.
    EXPECT_LT(pixel(lit, 0, 0).alpha(), 255); // rounded corner
}

TEST_F(VQControlsTest, TextFieldDrawsTheKitPanel)
{
    QLineEdit field;
    // apply styles an existing QLineEdit in place and sets 5-pixel left and right text margins.
    VQTextFieldCell::apply(&field);
    field.resize(120, 22);
    EXPECT_EQ(field.textMargins().left(), 5);
    EXPECT_EQ(field.textMargins().right(), 5);
    EXPECT_FALSE(field.accessibleName().isEmpty());
    const QImage image = paintedImage(field);
    EXPECT_TRUE(near(pixel(image, 60, 11), VQStyleKit::editorViewBackgroundColor()));
    EXPECT_TRUE(near(pixel(image, 0, 11), VQStyleKit::editorViewBackgroundColor())); // no bevel
    EXPECT_LT(pixel(image, 0, 0).alpha(), 255);                                       // rounded corner
    EXPECT_EQ(field.palette().color(QPalette::Text), VQStyleKit::presetVCPrimaryTextColor());
}

TEST_F(VQControlsTest, PopUpBodyStretchesAndKeepsItsArrowAtTheRight)
{
    const QColor black(0, 0, 0);
    // Three widths check that the body stretches, with the arrow placed at a fixed distance from
    // the right edge.
    for (int width : {167, 300, 90}) {
        SCOPED_TRACE(width);
        QComboBox popUp;
        popUp.addItems({QStringLiteral("One"), QStringLiteral("Two")});
        VQPopUpButtonCell::apply(&popUp);
        popUp.resize(width, 22);
        const QImage image = paintedImage(popUp);
        // The body fills the width.
        EXPECT_TRUE(near(pixel(image, 3, 11), VQStyleKit::presetVCBackgroundColor()));
        EXPECT_TRUE(near(pixel(image, width / 2, 20), VQStyleKit::presetVCBackgroundColor()));
        EXPECT_TRUE(near(pixel(image, width - 3, 11), VQStyleKit::presetVCBackgroundColor()));
        // The arrow, 11.75 from the right edge, points down: wide at the top, narrow below.
        const int arrowX = int(width - (167 - 155.25));
        // Counts near-black pixels, tolerance 25, in a 13-pixel window centred on arrowX in row y.
        auto run = [&](int y) {
            int n = 0;
            for (int x = arrowX - 6; x <= arrowX + 6; ++x)
                n += near(pixel(image, x, y), black, 25) ? 1 : 0;
            return n;
        };
        // Row 10 needs at least 4 dark pixels and row 12 only 1 or 2, so the arrow narrows
        // downward.
        EXPECT_GE(run(10), 4);
        EXPECT_LE(run(12), 2);
        EXPECT_GT(run(12), 0);
    }
}

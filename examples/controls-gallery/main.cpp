// Shows every style-kit icon (plain and highlighted, at 1 × and 2 ×) and every control
// (enabled, disabled, focused) in one window. With --write DIR it also writes each
// icon's pixmaps as PNGs there and quits after the first paint (--quit).
#include "controls/VQColorWell.h"
#include "controls/VQPopUpButtonCell.h"
#include "controls/VQSegmentedCell.h"
#include "controls/VQStyleKit.h"
#include "controls/VQTextFieldCell.h"
#include "controls/VQTextLabelCell.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// One icon of the gallery: its name is both the stem of the PNG file names and the button tooltip,
// icon is a style-kit function that returns the icon by reference, and size is its logical size in
// device-independent pixels.
struct Entry {
    const char *name;
    const QIcon &(*icon)();
    QSize size;
};

// Each entry gives one row of the grid and, with --write, six PNG files.
const Entry kIcons[] = {
    {"open", &VQStyleKit::imageOfOpenButton, {43, 22}},
    {"share", &VQStyleKit::imageOfShareButton, {43, 22}},
    {"save", &VQStyleKit::imageOfSaveButton, {43, 22}},
    {"preset-popover", &VQStyleKit::imageOfPresetPopoverButton, {17, 17}},
    {"alternate-popover", &VQStyleKit::imageOfAlternatePresetPopoverButton, {17, 17}},
    {"add-image", &VQStyleKit::imageOfAddImageWatermarkButton, {28, 17}},
    {"add-circle", &VQStyleKit::imageOfAddCircleWatermarkButton, {28, 17}},
    {"add-text", &VQStyleKit::imageOfAddTextWatermarkButton, {28, 17}},
    {"add-strike", &VQStyleKit::imageOfAddStrikeWatermarkButton, {28, 17}},
    {"add-arrow", &VQStyleKit::imageOfAddArrowWatermarkButton, {29, 17}},
    {"add-square", &VQStyleKit::imageOfAddSquareWatermarkButton, {29, 17}},
    {"add-pixellate", &VQStyleKit::imageOfAddPixellatedWatermarkButton, {29, 17}},
    {"preset-add", &VQStyleKit::imageOfPresetAddButton, {10, 10}},
    {"preset-remove", &VQStyleKit::imageOfPresetRemoveButton, {10, 10}},
    {"preset-duplicate", &VQStyleKit::imageOfPresetDuplicateButton, {10, 10}},
    {"file-info", &VQStyleKit::imageOfFileinfoTemplateButton, {11, 11}},
    {"copyright", &VQStyleKit::imageOfInsertCopyrightSymbol, {32, 32}},
};

// Asks the icon for a pixmap at the logical size and device pixel ratio, so at 2.0 a 43 × 22 icon
// is drawn with twice as many pixels in each direction. The label becomes owned by the window once
// the grid adds it.
QWidget *iconCell(const QIcon &icon, QSize size, double ratio, QIcon::State state)
{
    auto *label = new QLabel;
    QPixmap pixmap = icon.pixmap(size, ratio, QIcon::Normal, state);
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The style kit is applied before any widget is built, so every control below is created under
    // it.
    VQStyleKit::applyToApplication();
    QApplication::setWindowIcon(VQStyleKit::applicationIcon());

    const QStringList args = app.arguments();
    const int writeAt = args.indexOf(QStringLiteral("--write"));
    // --write only takes effect when a directory follows it; otherwise no files are written.
    if (writeAt >= 0 && writeAt + 1 < args.size()) {
        QDir dir(args.at(writeAt + 1));
        // mkpath(".") creates the directory and any missing parents.
        dir.mkpath(QStringLiteral("."));
        for (const Entry &e : kIcons) {
            // The 8 × ratio is written to files only; the grid shows 1 × and 2 ×.
            for (double ratio : {1.0, 2.0, 8.0}) {
                for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                    const QString name = QStringLiteral("%1%2@%3x.png")
                                             .arg(QLatin1String(e.name), state == QIcon::On ? QStringLiteral("-on") : QString())
                                             .arg(ratio);
                    e.icon().pixmap(e.size, ratio, QIcon::Normal, state).save(dir.filePath(name));
                }
            }
        }
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Controls"));
    auto *grid = new QGridLayout(&window);
    // Row 0 holds the column headings; each icon then takes one row.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("icon")), row, 0);
    grid->addWidget(new QLabel(QStringLiteral("1×")), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("1× on")), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("2×")), row, 3);
    grid->addWidget(new QLabel(QStringLiteral("2× on")), row, 4);
    // Column 6 is left empty, and the controls begin at column 7.
    grid->addWidget(new QLabel(QStringLiteral("button")), row, 5);
    ++row;
    for (const Entry &e : kIcons) {
        grid->addWidget(new QLabel(QLatin1String(e.name)), row, 0);
        grid->addWidget(iconCell(e.icon(), e.size, 1.0, QIcon::Off), row, 1);
        grid->addWidget(iconCell(e.icon(), e.size, 1.0, QIcon::On), row, 2);
        grid->addWidget(iconCell(e.icon(), e.size, 2.0, QIcon::Off), row, 3);
        grid->addWidget(iconCell(e.icon(), e.size, 2.0, QIcon::On), row, 4);
        auto *button = new QToolButton;
        button->setIcon(e.icon());
        button->setIconSize(e.size);
        // Checkable, so clicking the button switches it to the icon's On state.
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolTip(QLatin1String(e.name));
        grid->addWidget(button, row, 5);
        ++row;
    }

    // Controls: enabled, disabled, focused (the focused column gets focus last).
    int controlRow = 0;
    const int col = 7;
    grid->addWidget(new QLabel(QStringLiteral("enabled")), controlRow, col);
    grid->addWidget(new QLabel(QStringLiteral("disabled")), controlRow, col + 1);
    grid->addWidget(new QLabel(QStringLiteral("focused")), controlRow, col + 2);
    ++controlRow;
    // Four slots, zero-initialised and filled only by the focused variant, so the null checks
    // below skip them until then.
    QWidget *focusTargets[4] = {};
    // Variant 0 is enabled, 1 disabled and 2 focused; each variant fills its own column, col +
    // variant.
    for (int variant = 0; variant < 3; ++variant) {
        int r = controlRow;
        auto *field = new QLineEdit(QStringLiteral("Copyright 2026"));
        VQTextFieldCell::apply(field);
        auto *segments = new VQSegmentedCell;
        // The focused column selects segment 1 so that it looks different from the other two.
        segments->setSelectedSegment(variant == 2 ? 1 : 0);
        auto *label = new VQTextLabelCell(QStringLiteral("Text watermark"));
        // The label is highlighted in the enabled and focused columns, not in the disabled one.
        label->setHighlighted(variant != 1);
        auto *plainLabel = new VQTextLabelCell(QStringLiteral("Image watermark"));
        auto *well = new VQColorWell;
        // Opaque red in the enabled column and half-transparent blue in the other two, so the well
        // shows both an opaque and a translucent colour.
        well->setColor(variant == 0 ? QColor::fromRgbF(0.9f, 0.2f, 0.2f) : QColor::fromRgbF(0.2f, 0.5f, 0.9f, 0.5f));
        auto *popUp = new QComboBox;
        popUp->addItems({QStringLiteral("Top left"), QStringLiteral("Centre"), QStringLiteral("Bottom right")});
        VQPopUpButtonCell::apply(popUp);
        QWidget *widgets[] = {field, segments, label, plainLabel, well, popUp};
        // The six widgets stack down from row 1, sharing rows with the icon table on the left.
        for (QWidget *w : widgets) {
            w->setEnabled(variant != 1);
            grid->addWidget(w, r++, col + variant);
        }
        if (variant == 2) {
            focusTargets[0] = field;
            focusTargets[1] = segments;
            focusTargets[2] = well;
            focusTargets[3] = popUp;
        }
    }
    window.show();
    window.activateWindow(); // no window manager under a bare X server
    // One control has focus at a time: with --focus N (0 field, 1 segments, 2 well,
    // 3 pop-up) that one keeps it; otherwise focus moves over the focused column every
    // second.
    const int focusAt = args.indexOf(QStringLiteral("--focus"));
    // A number that is not valid reads as 0, the field. Because C++ keeps the sign of a remainder,
    // a negative N such as −5 gives −1 and behaves as if --focus were absent.
    const int fixedFocus = focusAt >= 0 && focusAt + 1 < args.size() ? args.at(focusAt + 1).toInt() % 4 : -1;
    int next = 0;
    QTimer cycle;
    // Round-robin over the four targets: next % 4 runs 0, 1, 2, 3, 0 and so on.
    QObject::connect(&cycle, &QTimer::timeout, [&] {
        if (QWidget *w = focusTargets[next % 4])
            w->setFocus(Qt::TabFocusReason);
        ++next;
    });
    if (fixedFocus < 0)
        cycle.start(1000);
    // Focus is given at once, so the field or the chosen control has it before the first tick of
    // the timer.
    if (QWidget *w = focusTargets[fixedFocus < 0 ? 0 : fixedFocus])
        w->setFocus(Qt::TabFocusReason);
    // With --quit the gallery closes 500 ms after the event loop starts.
    if (args.contains(QStringLiteral("--quit")))
        QTimer::singleShot(500, &app, &QApplication::quit);
    return app.exec();
}

/*
 * Fills a popup window with a file's name, its size and its upright pixel dimensions, and places
 * it under an anchor widget. The palette is set before setupUi so the form's labels take it, then
 * the captions are dimmed. setFilePath fills the name and size from the file system.
 * setFileInfoForSource fills the dimensions from a decoded source. Callers therefore set both for
 * the same file. showBelow sizes the popup to its contents before it computes a position.
 */
#include "VQFileInfoViewController.h"

#include "imageio/VQImageSource.h"
#include "controls/VQStyleKit.h"
#include "ui_VQFileInfoViewController.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QScreen>

#include <utility>

VQFileInfoViewController::VQFileInfoViewController(QWidget *parent)
    : QWidget(parent, Qt::Popup), m_ui(std::make_unique<Ui::VQFileInfoViewController>())
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQStyleKit::editorViewBackgroundColor());
    palette.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColor());
    setPalette(palette);
    setAutoFillBackground(true);
    m_ui->setupUi(this);
    m_filename = m_ui->filenameTextField;
    m_filesize = m_ui->filesizeTextField;
    m_dimensions = m_ui->dimensionsTextField;
    // The captions in the kit's dimmer text colour, the values in its primary one.
    for (QLabel *caption : {m_ui->filenameCaption, m_ui->filesizeCaption, m_ui->dimensionsCaption}) {
        QPalette p = caption->palette();
        p.setColor(QPalette::WindowText, VQStyleKit::presetVCPrimaryTextColorDark());
        caption->setPalette(p);
    }
}

VQFileInfoViewController::~VQFileInfoViewController() = default;

void VQFileInfoViewController::setFilePath(const QString &path)
{
    // Only a null string is ignored; an empty path is stored and shows an empty name and 0 bytes.
    if (path.isNull())
        return;
    m_filePath = path;
    m_filename->setText(QFileInfo(path).fileName());
    m_filesize->setText(fileSizeForPath(path));
}

QString VQFileInfoViewController::fileSizeForPath(const QString &path)
{
    const QFileInfo info(path);
    const qint64 bytes = info.exists() ? info.size() : 0;
    // One decimal and SI units (powers of 1000): 2400000 bytes reads "2.4 MB".
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString VQFileInfoViewController::dimensionsText(double width, double height, unsigned orientation)
{
    // EXIF orientations 5 to 8 store the picture a quarter turn off, so width and height swap:
    // 4000 × 3000 stored with orientation 6 reads 3000 x 4000.
    if (orientation >= 5 && orientation <= 8)
        std::swap(width, height);
    // In the locale's form: "6.000 × 4.000 Pixel" for a German reader.
    const QLocale locale;
    // Rounded to whole pixels, then grouped by the current locale before insertion.
    return tr("%1 x %2 pixels").arg(locale.toString(qRound64(width)), locale.toString(qRound64(height)));
}

void VQFileInfoViewController::setFileInfoForSource(const VQImageSource *source)
{
    if (!source) {
        m_dimensions->clear();
        return;
    }
    const QSizeF size = source->pixelSize();
    m_dimensions->setText(dimensionsText(size.width(), size.height(), source->orientation()));
}

void VQFileInfoViewController::showBelow(QWidget *anchor)
{
    adjustSize();
    // Centred under the anchor, 4 pixels below its bottom edge, in global coordinates; width() is
    // only right after the adjustSize above.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height() + 4));
    // Inside the window where it fits, and always on the screen.
    const QRect window = anchor->window()->frameGeometry();
    // Moves left so the right edge stays 8 pixels inside the window frame; only the right side is
    // limited here.
    at.setX(qMin(at.x(), window.right() - 8 - width()));
    if (QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // The screen's available area limits the horizontal position last, so it wins over the
        // window limit; the vertical position is not adjusted.
        at.setX(qBound(area.left(), at.x(), area.right() - width()));
    }
    move(at);
    show();
}

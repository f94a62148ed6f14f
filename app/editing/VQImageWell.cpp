/*
 * Holds the picture of an image watermark and takes new ones from drops, a file chooser, Delete or
 * Backspace, and the Clear button. Every way in ends in setImage, which stores the picture, drops
 * any refusal message and redraws through showImage. Only takeImage, clear and the SVG branch of
 * takeFile emit signals. A refused file leaves m_image as it was and sets m_refusal, which
 * showImage displays until the next picture.
 */
#include "VQImageWell.h"

#include "editor/VQFileDragMimeData.h"
#include "graphics/VQVectorPicture.h"
#include "imageio/VQImageSource.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Whether a file is an SVG drawing, by its name or its first bytes.
bool isVectorFile(const QString &path)
{
    // The name is checked first. Otherwise the first 1024 bytes are sniffed. A file that cannot be
    // opened counts as not vector and goes on to the raster path.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && VQVectorPicture::looksLikeSvg(file.read(1024));
}

} // namespace

VQImageWell::VQImageWell(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = new QLabel(this);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(72);
    m_preview->setText(tr("Drop a picture here"));
    layout->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    m_choose = new QPushButton(tr("Choose…"), this);
    m_clear = new QPushButton(tr("Clear"), this);
    m_choose->setAccessibleName(tr("Choose a picture"));
    m_clear->setAccessibleName(tr("Clear the picture"));
    buttons->addWidget(m_choose);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_choose, &QPushButton::clicked, this, &VQImageWell::choose);
    connect(m_clear, &QPushButton::clicked, this, &VQImageWell::clear);
}

void VQImageWell::setImage(const QImage &image)
{
    m_image = image;
    // Any picture set here, even a null one, removes a previous refusal message.
    m_refusal.clear();
    showImage();
}

bool VQImageWell::takeFile(const QString &path)
{
    if (isVectorFile(path)) {
        QFile file(path);
        QString why;
        VQVectorPicture vector;
        if (!file.open(QIODevice::ReadOnly))
            why = file.errorString();
        else
            vector = VQVectorPicture::fromData(file.read(VQVectorPicture::kMaximumBytes + 1), &why);
        // When the file cannot be opened, vector stays null and why holds the file's error text.
        if (vector.isNull()) {
            m_refusal = tr("%1 is not used: %2").arg(QFileInfo(path).fileName(), why);
            showImage();
            return false;
        }
        // The preview is a raster of the drawing, 512 pixels on its longer side. setImage does not
        // emit imageChanged, so listeners get only the vector data.
        setImage(vector.rasterizeWithLongerSide(512));
        emit vectorPictureChosen(vector.data());
        return true;
    }
    // Any other file is decoded through VQImageSource. A missing source or a null picture falls
    // through to the refusal below.
    if (const auto source = VQImageSource::createWithURL(path)) {
        const QImage picture = source->createImage();
        if (!picture.isNull()) {
            takeImage(picture);
            return true;
        }
    }
    m_refusal = tr("%1 is not a picture Quillon can read").arg(QFileInfo(path).fileName());
    showImage();
    return false;
}

void VQImageWell::takeImage(const QImage &image)
{
    // A null picture is ignored here, so only clear() can empty the well.
    if (image.isNull())
        return;
    setImage(image);
    emit imageChanged(m_image);
}

void VQImageWell::clear()
{
    // Clearing an empty well emits nothing.
    if (m_image.isNull())
        return;
    setImage(QImage());
    emit imageChanged(QImage());
}

void VQImageWell::showImage()
{
    // Clear is enabled only while there is a picture. The tooltip holds the refusal message and is
    // empty otherwise.
    m_clear->setEnabled(!m_image.isNull());
    m_preview->setToolTip(m_refusal);
    if (!m_refusal.isEmpty()) {
        // A refused file leaves the picture as it was; the message shows in its place
        // until the next picture.
        m_preview->setPixmap(QPixmap());
        m_preview->setWordWrap(true);
        m_preview->setText(m_refusal);
        return;
    }
    if (m_image.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(tr("Drop a picture here"));
        return;
    }
    // The picture is scaled to the label's size in device pixels and then tagged with the ratio.
    // For example, a 200×72 label at ratio 2 gets a picture fitted into 400×144 that draws as
    // 200×72.
    const double dpr = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(m_image.scaled(m_preview->size() * dpr, Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dpr);
    m_preview->setPixmap(pixmap);
}

void VQImageWell::choose()
{
    // The dialog is window-modal but does not block. It deletes itself on close, and the chosen
    // path goes to takeFile.
    auto *dialog = new QFileDialog(window(), tr("Choose a Picture"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(tr("Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.webp *.gif *.bmp *.heic *.avif *.svg)"));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) { takeFile(path); });
    dialog->open();
}

void VQImageWell::dragEnterEvent(QDragEnterEvent *event)
{
    // A stamped photo of this application is no logo: its drags are refused unread.
    if (VQFileDragMimeData::isOwnDrag(event->mimeData(), event->source()))
        event->ignore();
    else if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void VQImageWell::dropEvent(QDropEvent *event)
{
    if (VQFileDragMimeData::isOwnDrag(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    // Picture data, else the first local file that is not one of our own temporary copies.
    const QMimeData *data = event->mimeData();
    // Picture data is tried first. If it decodes to a null image, the drop falls back to the URLs.
    if (data->hasImage()) {
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        if (!picture.isNull()) {
            event->acceptProposedAction();
            takeImage(picture);
            return;
        }
    }
    // Non-local URLs are skipped, and only the first local file is taken. A drop with neither is
    // ignored.
    for (const QUrl &url : VQFileDragMimeData::externalFileURLs(data)) {
        if (!url.isLocalFile())
            continue;
        event->acceptProposedAction();
        takeFile(url.toLocalFile());
        return;
    }
    event->ignore();
}

void VQImageWell::keyPressEvent(QKeyEvent *event)
{
    // Delete and Backspace clear the picture. Every other key goes to QWidget.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        clear();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQImageWell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The preview is rescaled to the label's new size.
    showImage();
}

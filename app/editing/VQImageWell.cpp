#include "VQImageWell.h"

#include "editor/VQFileDragMimeData.h"
#include "imageio/VQImageSource.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A picture from what was dropped: picture data, else the first readable file.
QImage imageFromMimeData(const QMimeData *data)
{
    if (data->hasImage())
        return qvariant_cast<QImage>(data->imageData());
    for (const QUrl &url : VQFileDragMimeData::externalFileURLs(data)) {
        if (!url.isLocalFile())
            continue;
        if (const auto source = VQImageSource::createWithURL(url.toLocalFile())) {
            const QImage picture = source->createImage();
            if (!picture.isNull())
                return picture;
        }
    }
    return QImage();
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
    showImage();
}

void VQImageWell::takeImage(const QImage &image)
{
    if (image.isNull())
        return;
    setImage(image);
    emit imageChanged(m_image);
}

void VQImageWell::clear()
{
    if (m_image.isNull())
        return;
    setImage(QImage());
    emit imageChanged(QImage());
}

void VQImageWell::showImage()
{
    m_clear->setEnabled(!m_image.isNull());
    if (m_image.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(tr("Drop a picture here"));
        return;
    }
    const double dpr = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(m_image.scaled(m_preview->size() * dpr, Qt::KeepAspectRatio,
                                                       Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dpr);
    m_preview->setPixmap(pixmap);
}

void VQImageWell::choose()
{
    auto *dialog = new QFileDialog(window(), tr("Choose a Picture"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(tr("Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.webp *.gif *.bmp *.heic *.avif)"));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (const auto source = VQImageSource::createWithURL(path))
            takeImage(source->createImage());
    });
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
    const QImage picture = imageFromMimeData(event->mimeData());
    if (picture.isNull()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    takeImage(picture);
}

void VQImageWell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        clear();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQImageWell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showImage();
}

#pragma once

// The picture of an image watermark: shows it, takes a picture file or picture data
// dropped on it, opens a file chooser (Choose…) and can be cleared (Clear, or Delete while
// it has the focus). imageChanged() reports a new picture, or a null one when cleared.
//
// Threads: main thread only.

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;

class VQImageWell : public QWidget
{
    Q_OBJECT

public:
    explicit VQImageWell(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    // Shows a picture without reporting it.
    void setImage(const QImage &image);
    // What a drop or the chooser does: shows the picture and reports it.
    void takeImage(const QImage &image);
    void clear();

signals:
    void imageChanged(const QImage &image);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showImage();
    void choose();

    QImage m_image;
    QLabel *m_preview;
    QPushButton *m_choose;
    QPushButton *m_clear;
};

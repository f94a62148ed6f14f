#pragma once

// The picture of an image watermark: shows it, takes a picture file or picture data
// dropped on it, opens a file chooser (Choose…) and can be cleared (Clear, or Delete while
// it has the focus). imageChanged() reports a new picture, or a null one when cleared. An
// SVG file (dropped or chosen) is checked and reported whole by vectorPictureChosen(); one
// that is refused is not taken, and the well says why.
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
    // What a dropped or chosen file does: an SVG is checked and reported as vectors, any
    // other picture file is decoded. False when nothing was taken (the well says why).
    bool takeFile(const QString &path);
    // The message shown after a refused file (empty after a picture was taken).
    QString refusal() const { return m_refusal; }

signals:
    void imageChanged(const QImage &image);
    void vectorPictureChosen(const QByteArray &svg);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showImage();
    void choose();

    QImage m_image;
    QString m_refusal;
    QLabel *m_preview;
    QPushButton *m_choose;
    QPushButton *m_clear;
};

#pragma once

// The file-information popup: the file name, its size ("2.4 MB", decimal units) and its
// pixel dimensions as the image stands upright ("3000 x 4000 pixels" for a 4000 × 3000
// photo stored sideways).
//
// Threads: main thread only.

#include <QWidget>

#include <memory>

class QLabel;
class VQImageSource;

namespace Ui {
class VQFileInfoViewController;
}

class VQFileInfoViewController : public QWidget
{
    Q_OBJECT

public:
    explicit VQFileInfoViewController(QWidget *parent = nullptr);
    ~VQFileInfoViewController() override;

    // A null path changes nothing.
    void setFilePath(const QString &path);
    QString filePath() const { return m_filePath; }
    void setFileInfoForSource(const VQImageSource *source);

    // The size of the file for people; a missing file counts as 0 bytes.
    static QString fileSizeForPath(const QString &path);
    // "W x H pixels" upright: orientations 5 to 8 turn the picture a quarter.
    static QString dimensionsText(double width, double height, unsigned orientation);

    QLabel *filenameTextField() const { return m_filename; }
    QLabel *filesizeTextField() const { return m_filesize; }
    QLabel *dimensionsTextField() const { return m_dimensions; }

    // Shows the popup under a point of another widget (its bottom edge, in global pixels).
    void showBelow(QWidget *anchor);

private:
    std::unique_ptr<Ui::VQFileInfoViewController> m_ui; // the form: VQFileInfoViewController.ui
    QString m_filePath;
    QLabel *m_filename = nullptr;
    QLabel *m_filesize = nullptr;
    QLabel *m_dimensions = nullptr;
};

#pragma once

// A band over the canvas that says something about the preset store the person should
// know while they keep working: that changes are not saved (and why), with Try Again; or
// that pictures of some watermarks are missing, with Dismiss. It never blocks the window.
//
// Threads: main thread only.

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class VQPresetStoreBanner;
}

class VQPresetStoreBanner : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { NotSaved, MissingPictures };

    explicit VQPresetStoreBanner(QWidget *parent = nullptr);
    ~VQPresetStoreBanner() override;

    // What the band says. path is the file (or folder) concerned; reason the system's words
    // (NotSaved), or the number of missing pictures (MissingPictures).
    void showNotSaved(const QString &path, const QString &reason);
    void showMissingPictures(const QString &folder, int count);
    Kind kind() const { return m_kind; }

    QLabel *titleLabel() const;
    QLabel *messageLabel() const;
    QPushButton *actionButton() const;

signals:
    void tryAgainClicked();
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::VQPresetStoreBanner> m_ui;
    Kind m_kind = Kind::NotSaved;
};

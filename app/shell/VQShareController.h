#pragma once

// Sending out of the window: the share menu of the title bar's Share button (copy the
// watermarked photo, e-mail it, open it in another application, save it as a batch of
// one) and the feedback e-mail. The photo is rendered when Share is pressed.
//
// Threads: main thread only.

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

class QDateTime;
class QMenu;
class QToolButton;
class QWidget;
class VQEditorView;

class VQShareController : public QObject
{
    Q_OBJECT

public:
    VQShareController(VQEditorView *editorView, QToolButton *shareButton, QWidget *window, QObject *parent = nullptr);

    QMenu *menu() const { return m_menu; }

    // Renders the canvas's photo with its preset into a file and opens the menu.
    void share();
    // The file and the picture rendered on the last press.
    QString sharedFilePath() const { return m_sharedFile; }
    QImage sharedImage() const { return m_sharedImage; }

    // The feedback e-mail: the support address and "Quillon 2 Feedback 2026-12-12 19:20:00 +0000".
    static QString supportAddress();
    static QString feedbackSubject(const QDateTime &date);
    static QUrl feedbackURL(const QDateTime &date);
    static void sendFeedback(QWidget *parent);

signals:
    // "Save As…" chose this folder for the shown photo.
    void saveAsRequested(const QString &folder);

private:
    void copySharedImage();
    void emailSharedImage();
    void openSharedImage();
    void saveSharedImageAs();

    VQEditorView *m_editorView;
    QToolButton *m_shareButton;
    QWidget *m_window;
    QMenu *m_menu = nullptr;
    QString m_sharedFile;
    QImage m_sharedImage;
};

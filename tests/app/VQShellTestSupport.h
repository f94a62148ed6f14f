#pragma once

// Helpers of the window tests: a desktop that records instead of opening dialogs and
// other applications, and settings kept in a folder of the test run's own.

#include "VQDesktop.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class VQRecordingDesktop : public VQDesktop
{
public:
    VQRecordingDesktop() { VQDesktop::setCurrent(this); }
    ~VQRecordingDesktop() override { VQDesktop::setCurrent(nullptr); }

    // What the dialogs answer.
    QStringList filesToChoose;
    QString folderToChoose;

    // What was asked.
    QList<QUrl> openedUrls;
    QStringList emailAttachments;
    QImage copiedImage;
    QString copiedFile;
    QList<QStringList> shownInFolder;
    QStringList notifications; // "summary: body"

    QStringList chooseFiles(QWidget *, const QString &, const QStringList &) override { return filesToChoose; }
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return folderToChoose; }
    bool openUrl(const QUrl &url) override
    {
        openedUrls << url;
        return true;
    }
    bool composeEmail(const QString &, const QString &attachment) override
    {
        emailAttachments << attachment;
        return true;
    }
    void copyImage(const QImage &image, const QString &file) override
    {
        copiedImage = image;
        copiedFile = file;
    }
    void showInFolder(const QStringList &files) override { shownInFolder << files; }
    void notify(const QString &summary, const QString &body) override { notifications << summary + QStringLiteral(": ") + body; }
};

// Clears the application's settings (kept in the test run's own folder).
void VQTestClearSettings();

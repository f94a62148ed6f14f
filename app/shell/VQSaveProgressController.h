#pragma once

// The progress sheet of a batch save: "Saving NAME", the count ("3 of 10"), a bar and
// Cancel. Cancel closes the sheet at once and asks the save to stop; the images being
// written finish. When the batch ends the sheet stays and says how it went: "10 of 10
// saved", and lists each image not written with the reason; Show in Folder shows the files
// written in the file manager, Close (the default) ends it. When the window is not the
// active one a desktop notification says the same.
//
// Quitting while the batch runs asks first (askToQuit): finish, then quit; stop and quit
// (the images being written finish, the rest are left); or keep working. The sheet says
// quitRequested() once the batch has ended when quitting was chosen.
//
// The save manager reaches it through delegate(), which holds the sheet weakly: a save
// that outlives its sheet talks to no one.
//
// Threads: main thread only (the save manager calls its delegate on the main queue).

#include "pipeline/VQSaveManager.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class VQSheet;

namespace Ui {
class VQSaveProgressController;
}

class VQSaveProgressController : public QWidget
{
    Q_OBJECT

public:
    explicit VQSaveProgressController(QWidget *parent = nullptr);
    ~VQSaveProgressController() override;

    // Runs a save as a sheet over host; completion (may be empty) runs once when the batch
    // has ended, after the sheet has closed (or, when images were skipped, once the person
    // has read the list and closed it). sourcePaths, one per index, name the images that
    // were not written when their files are gone.
    static VQSaveProgressController *beginSheet(const std::shared_ptr<VQSaveManager> &manager,
                                                const QList<qsizetype> &indexes, QWidget *host,
                                                std::function<void()> completion = {},
                                                const QStringList &sourcePaths = {});

    std::shared_ptr<VQSaveProgressDelegate> delegate() const { return m_delegate; }

    QLabel *fileLabel() const { return m_fileLabel; }
    QLabel *countLabel() const { return m_countLabel; }
    QProgressBar *progressIndicator() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPlainTextEdit *failureList() const { return m_failures; }
    QPushButton *showInFolderButton() const;

    // What the labels and bar show.
    void setFileName(const QString &displayName);
    void setProgress(qint64 completed, qint64 total);
    // The end of the batch: closes the sheet, or shows what was skipped and why.
    void showOutcomes(const QList<VQSaveOutcome> &outcomes);

    // Whether the batch is still running (its outcomes have not come).
    bool isSaving() const { return !m_finished; }
    // Asks whether to finish the batch before quitting, stop it and quit, or keep working.
    void askToQuit();
    bool isAskingToQuit() const;
    // Whether quitting was chosen and waits for the end of the batch.
    bool quitsWhenDone() const { return m_quitWhenDone; }
    QPushButton *finishAndQuitButton() const;
    QPushButton *stopAndQuitButton() const;
    QPushButton *keepWorkingButton() const;

signals:
    void cancelRequested();
    void closed();
    // The person chose to quit and the batch has ended.
    void quitRequested();

private:
    void closeSheet();

    std::unique_ptr<Ui::VQSaveProgressController> m_ui; // the form: VQSaveProgressController.ui
    QLabel *m_fileLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QPlainTextEdit *m_failures = nullptr;
    QPointer<VQSheet> m_sheet;
    std::shared_ptr<VQSaveProgressDelegate> m_delegate;
    bool m_finished = false;
    bool m_quitWhenDone = false;
    bool m_quitAfterClose = false; // the batch ended with images not written: quit once read
    qint64 m_completed = 0;
    qint64 m_total = 0;
    void endQuestion();
    QHash<qsizetype, QString> m_sourcePaths; // by index, as the batch began
    QStringList m_written; // the files the batch wrote
};

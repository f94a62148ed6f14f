#pragma once

// The progress line of the command line on standard error: images done of total, the file
// being written, elapsed time and an estimate of the rest. Silent when not shown.

#include "pipeline/VQSaveManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

class VQBatchReport;

class VQCommandProgress : public VQSaveProgressDelegate
{
    Q_DECLARE_TR_FUNCTIONS(VQCommandProgress)

public:
    explicit VQCommandProgress(bool visible);

    void saveManagerDidStartFile(const QString &displayName) override;
    void saveManagerDidUpdateProgress(qint64 completed, qint64 total) override;
    void saveManagerDidFinishImage(const VQSaveOutcome &outcome) override;
    void setReport(VQBatchReport *report) { m_report = report; }
    // Clears the line before the summary; nothing is drawn after it.
    void finish();

private:
    void draw();

    bool m_visible;
    QElapsedTimer m_clock;
    QString m_file;
    qint64 m_completed = 0;
    qint64 m_total = 0;
    int m_lastWidth = 0;
    VQBatchReport *m_report = nullptr; // not owned; outlives the batch
};

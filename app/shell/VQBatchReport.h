#pragma once

// The report of `quillon watermark --report FILE`: JSON Lines, one object per image as it
// ends, with the keys source, output, status ("written", "written-with-warnings",
// "skipped", "failed"), reason, warnings, bytes and ms. Lines are appended, so a retried
// run adds to the report of the first and nothing earlier is lost; each line is flushed as
// it is written, so a run that is killed leaves a report of what it finished.
//
// Threads: main thread only.

#include "pipeline/VQSaveManager.h"

#include <QFile>
#include <QString>

class VQBatchReport
{
public:
    // Opens the file for appending (creating it); false with the reason when it cannot.
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file.isOpen(); }

    void add(const VQSaveOutcome &outcome);

    // The line of one outcome, without its newline.
    static QByteArray line(const VQSaveOutcome &outcome);

private:
    QFile m_file;
};

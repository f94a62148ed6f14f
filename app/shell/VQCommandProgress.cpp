/*
 * Draws one progress line on standard error and redraws it in place with a carriage return. The
 * start-file and progress callbacks store the file label and counts, then redraw. Each finished
 * image's outcome goes to the report when one is set. finish() blanks the line once and turns
 * drawing off, so later callbacks print nothing.
 */
#include "VQCommandProgress.h"

#include "VQBatchReport.h"

#include <cstdio>

namespace {

// Minutes and zero-padded seconds, truncated and never wrapped into hours: 125400 ms is 125 s,
// shown as "2:05".
QString clock(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

VQCommandProgress::VQCommandProgress(bool visible) : m_visible(visible)
{
    m_clock.start();
}

void VQCommandProgress::saveManagerDidStartFile(const QString &displayName)
{
    m_file = QStringLiteral("Saving %1").arg(displayName);
    draw();
}

void VQCommandProgress::saveManagerDidUpdateProgress(qint64 completed, qint64 total)
{
    m_completed = completed;
    m_total = total;
    draw();
}

void VQCommandProgress::saveManagerDidFinishImage(const VQSaveOutcome &outcome)
{
    if (m_report)
        m_report->add(outcome);
}

void VQCommandProgress::draw()
{
    if (!m_visible)
        return;
    const qint64 elapsed = m_clock.elapsed();
    QString line = tr("%1 of %2  %3  %4 elapsed").arg(m_completed).arg(m_total).arg(m_file, clock(elapsed));
    // Assumes the same time per image: 3 of 10 done after 30000 ms gives 30000 × 7 / 3 = 70000 ms,
    // "1:10" left. Skipped at 0 done (no rate, no division by zero) and once all are done.
    if (m_completed > 0 && m_completed < m_total)
        line += tr(", about %1 left").arg(clock(elapsed * (m_total - m_completed) / m_completed));
    // Lines longer than 100 characters become 97 characters plus three dots.
    if (line.size() > 100)
        line = line.left(97) + QStringLiteral("...");
    const int width = int(line.size());
    // The carriage return goes back to the line's start, and the padding blanks what is left of a
    // longer previous line: 40 characters after 52 pads 12 spaces.
    std::fprintf(stderr, "\r%s%*s", line.toLocal8Bit().constData(), std::max(0, m_lastWidth - width), "");
    std::fflush(stderr);
    m_lastWidth = width;
}

void VQCommandProgress::finish()
{
    // Updates still queued draw nothing after this.
    const bool drawn = m_visible && m_lastWidth > 0;
    m_visible = false;
    // Nothing was drawn, or drawing was off: standard error gets nothing, not even a blank line.
    if (!drawn)
        return;
    // Blanks the last line with spaces and returns to its start, so the summary begins at the
    // first column.
    std::fprintf(stderr, "\r%*s\r", m_lastWidth, "");
    std::fflush(stderr);
    m_lastWidth = 0;
}

/*
 * Writes one compact JSON line per save outcome to a file opened for appending. line() builds the
 * object, with JSON null in place of empty strings. add() writes a line only after open() has
 * succeeded and flushes it at once.
 */
#include "VQBatchReport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool VQBatchReport::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    *error = m_file.errorString();
    return false;
}

QByteArray VQBatchReport::line(const VQSaveOutcome &outcome)
{
    QJsonObject object;
    // An empty source or output becomes JSON null rather than an empty string; a non-empty one is
    // made absolute against the current directory.
    object.insert(QStringLiteral("source"), outcome.source.isEmpty() ? QJsonValue() : QJsonValue(QDir(outcome.source).absolutePath()));
    const bool hasOutput = !outcome.destination.isEmpty();
    object.insert(QStringLiteral("output"), hasOutput ? QJsonValue(QDir(outcome.destination).absolutePath()) : QJsonValue());
    QString status = QStringLiteral("failed");
    // The status is chosen in order: Written with warnings gives written-with-warnings, Written
    // alone gives written, Skipped gives skipped, and every other status gives failed.
    if (outcome.status == VQSaveOutcome::Written)
        status = outcome.warnings.isEmpty() ? QStringLiteral("written") : QStringLiteral("written-with-warnings");
    else if (outcome.status == VQSaveOutcome::Skipped)
        status = QStringLiteral("skipped");
    object.insert(QStringLiteral("status"), status);
    object.insert(QStringLiteral("reason"), outcome.reason.isEmpty() ? QJsonValue() : QJsonValue(outcome.reason));
    object.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(outcome.warnings));
    object.insert(QStringLiteral("encoding"), outcome.encoding.isEmpty() ? QJsonValue() : QJsonValue(outcome.encoding));
    object.insert(QStringLiteral("bytes"), outcome.bytes);
    object.insert(QStringLiteral("ms"), outcome.milliseconds);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void VQBatchReport::add(const VQSaveOutcome &outcome)
{
    // Before a successful open(), add() writes nothing.
    if (!m_file.isOpen())
        return;
    m_file.write(line(outcome) + '\n');
    m_file.flush();
}

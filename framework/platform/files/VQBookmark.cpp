/*
 * Encodes a bookmark as four newline-separated fields: a fixed magic line, the device and inode
 * numbers in decimal, and the UTF-8 canonical path. Decoding reads them back and compares device
 * and inode with a fresh stat to flag staleness.
 */
#include "files/VQBookmark.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QByteArray kMagic = QByteArrayLiteral("quillon-bookmark-1");

} // namespace

QByteArray VQBookmark::create(const QString &path, QString *error)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct stat info {};
    // canonicalFilePath is empty for a missing file, and errno may then be 0, in which case ENOENT
    // is reported.
    if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &info) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno ? errno : ENOENT)));
        return QByteArray();
    }
    return kMagic + '\n' + QByteArray::number(quint64(info.st_dev)) + '\n' + QByteArray::number(quint64(info.st_ino))
           + '\n' + canonical.toUtf8();
}

QString VQBookmark::resolve(const QByteArray &bookmark, bool *stale, QString *error)
{
    if (stale)
        *stale = false;
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QString();
    };
    const QList<QByteArray> parts = bookmark.split('\n');
    // The path may itself hold line breaks: everything after the third separator is it.
    if (parts.size() < 4 || parts.at(0) != kMagic)
        return fail(QStringLiteral("not a bookmark"));
    bool okDevice = false, okInode = false;
    const quint64 device = parts.at(1).toULongLong(&okDevice);
    const quint64 inode = parts.at(2).toULongLong(&okInode);
    // The path starts after the three fields and their three newlines: with fields of 18, 2 and 6
    // bytes it starts at byte 29.
    const qsizetype pathStart = parts.at(0).size() + parts.at(1).size() + parts.at(2).size() + 3;
    const QString path = QString::fromUtf8(bookmark.mid(pathStart));
    if (!okDevice || !okInode || path.isEmpty())
        return fail(QStringLiteral("not a bookmark"));
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // A file at the path with another device or inode still resolves, only flagged stale.
    if (stale)
        *stale = quint64(info.st_dev) != device || quint64(info.st_ino) != inode;
    return path;
}

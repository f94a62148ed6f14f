/*
 * Writes files atomically: the bytes go to a uniquely named hidden temporary beside the target and
 * are fsynced. The temporary is then renamed onto the final name, or moved there without replacing
 * for NoReplace. The no-replace move prefers renameat2 and falls back to a hard link plus unlink.
 * A failed write unlinks its temporary at once; temporaries of killed writers are swept by prefix
 * and age.
 */
#include "files/VQAtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Loops because write may store fewer bytes than asked. Each call is capped at 1 GiB, interrupted
// calls are retried, and any other error leaves errno in errorCode.
bool writeAll(int fd, const QByteArray &data, int *errorCode)
{
    const char *bytes = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(std::min<qint64>(left, 1 << 30)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *errorCode = errno;
            return false;
        }
        bytes += written;
        left -= written;
    }
    return true;
}

// Moves from to to without replacing an existing file.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL (file system without the flag) and ENOSYS (kernel without the call) fall through to
    // the link method; other errors, EEXIST among them, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without renameat2: a hard link fails when the name exists.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

bool VQAtomicFile::moveNoReplace(const QString &from, const QString &to, QString *error, int *errorCode)
{
    const int code = renameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
    if (errorCode)
        *errorCode = code;
    if (code != 0 && error)
        *error = code == EEXIST ? QStringLiteral("%1 already exists").arg(QFileInfo(to).fileName())
                                : QStringLiteral("cannot move %1 to %2: %3")
                                      .arg(QFileInfo(from).fileName(), QFileInfo(to).fileName(), systemError(code));
    return code == 0;
}

QString VQAtomicFile::temporaryPrefix()
{
    return QStringLiteral(".quillon-tmp-");
}

int VQAtomicFile::removeStaleTemporaryFiles(const QString &folder, qint64 minimumAgeSeconds)
{
    const QDir dir(folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    // Hidden must be listed because the prefix begins with a dot; symbolic links are left alone.
    const QStringList names = dir.entryList({temporaryPrefix() + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile())
            continue;
        // With the default age of 600 seconds, a file modified 300 seconds ago is kept, since its
        // writer may still be running.
        if (info.lastModified().toUTC().secsTo(now) < minimumAgeSeconds)
            continue;
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

bool VQAtomicFile::write(const QString &path, const QByteArray &data, Mode mode, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray finalName = QFile::encodeName(info.absoluteFilePath());
    if (mode == NoReplace && info.exists())
        return fail(QStringLiteral("%1 already exists").arg(info.fileName()));

    QByteArray templateName = QFile::encodeName(folder + QLatin1Char('/') + temporaryPrefix() + info.fileName()
                                                + QStringLiteral(".XXXXXX"));
    // mkostemp replaces the six X with a unique suffix and opens the file exclusively, so
    // concurrent writers of one name never share a temporary.
    const int fd = ::mkostemp(templateName.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot write in %1: %2").arg(folder, systemError(errno)));
    ::fchmod(fd, 0644);

    int code = 0;
    bool ok = writeAll(fd, data, &code);
    // The data must be on disk before the rename makes it visible, or a crash could leave the
    // final name holding an empty or partial file.
    if (ok && ::fsync(fd) != 0) {
        code = errno;
        ok = false;
    }
    // A close error counts only when nothing failed earlier, so the first error code is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        code = errno;
        ok = false;
    }
    if (ok) {
        if (mode == Replace) {
            if (::rename(templateName.constData(), finalName.constData()) != 0) {
                code = errno;
                ok = false;
            }
        } else {
            code = renameNoReplace(templateName, finalName);
            ok = code == 0;
        }
    }
    // EEXIST from the no-replace move gets the same message as the early existence check.
    if (!ok) {
        ::unlink(templateName.constData());
        if (code == EEXIST)
            return fail(QStringLiteral("%1 already exists").arg(info.fileName()));
        return fail(QStringLiteral("cannot write %1: %2").arg(info.fileName(), systemError(code)));
    }
    // Make the rename itself durable.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

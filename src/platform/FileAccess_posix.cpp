/*
 * Opens and creates files through raw POSIX calls, reporting failures as errno text via Qt.
 * Reading checks the name with stat, opens without blocking, then checks the opened descriptor
 * with fstat. Creation relies on O_EXCL and O_NOFOLLOW, and replacement on rename.
 */
#include "FileAccess.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString errnoText(int error)
{
    return qt_error_string(error);
}

// Returns -1 so callers can return it directly; the system text is set only for System failures.
int openFailed(OpenFailure reason, OpenFailure &failure, QString &system_text, int error = 0)
{
    failure = reason;
    system_text = reason == OpenFailure::System ? errnoText(error) : QString();
    return -1;
}

} // namespace

int openRegularFileForReading(const QString &path, OpenFailure &failure, QString &system_text)
{
    failure = OpenFailure::None;
    system_text.clear();
    const QByteArray name = QFile::encodeName(path);
    // A path that encodes to nothing is reported as Missing without calling stat.
    if (name.isEmpty()) {
        return openFailed(OpenFailure::Missing, failure, system_text);
    }
    // A look before opening keeps devices from being opened at all (opening some has effects).
    struct stat before = {};
    if (::stat(name.constData(), &before) != 0) {
        // errno is copied at once, since the later calls may overwrite it.
        const int error = errno;
        return openFailed(error == ENOENT ? OpenFailure::Missing : OpenFailure::System, failure,
                          system_text, error);
    }
    if (!S_ISREG(before.st_mode)) {
        return openFailed(OpenFailure::NotRegularFile, failure, system_text);
    }
    // O_NONBLOCK: should the name have become a FIFO meanwhile, the open returns at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return openFailed(error == ENOENT ? OpenFailure::Missing : OpenFailure::System, failure,
                          system_text, error);
    }
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return openFailed(OpenFailure::System, failure, system_text, error);
    }
    // fstat looks at the file actually opened, so a name swapped for a FIFO or device after the
    // first stat is refused here.
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return openFailed(OpenFailure::NotRegularFile, failure, system_text);
    }
    return fd;
}

int createNewFile(const QString &path, bool owner_only, const QString &like, QString &error)
{
    const QByteArray name = QFile::encodeName(path);
    // The kernel takes the umask off 0666; O_EXCL with O_NOFOLLOW fails on any link at the name.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
               owner_only ? 0600 : 0666);
    if (fd < 0) {
        error = errnoText(errno);
        return -1;
    }
    struct stat existing = {};
    // Copies only from a regular file owned by the effective user, and lstat does not follow a
    // link at like. Masking with 0777 keeps only the permission bits, dropping setuid, setgid and
    // sticky.
    if (!owner_only && !like.isEmpty() &&
        ::lstat(QFile::encodeName(like).constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        existing.st_uid == ::geteuid()) {
        // Not fatal: the file then keeps the umask's permissions.
        (void)::fchmod(fd, existing.st_mode & 0777);
    }
    return fd;
}

bool syncFile(int descriptor, QString &error)
{
    // fsync returns only once the data has reached the disk.
    if (::fsync(descriptor) != 0) {
        error = errnoText(errno);
        return false;
    }
    return true;
}

bool replaceFile(const QString &from, const QString &to, QString &error)
{
    // rename replaces the entry at to in one step, a link there included, without opening it.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        error = errnoText(errno);
        return false;
    }
    return true;
}

} // namespace platform

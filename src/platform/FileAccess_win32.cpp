/*
 * Opens, creates, flushes and replaces files through the wide-character C runtime and Win32, using
 * paths with native separators. Opening for reading accepts only regular files. It checks the path
 * before the open and the descriptor after it. Each failure returns -1 with an OpenFailure kind,
 * plus the runtime's message text for system errors.
 */
#include "FileAccess.h"

#include <QDir>

#include <cerrno>
#include <cwchar>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

namespace platform {

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString crtErrorText(int error)
{
    return QString::fromWCharArray(_wcserror(error));
}

// Records the reason and returns -1 so callers can fail in one statement. Only System carries
// text, taken from error, so Missing and NotRegularFile leave system_text empty.
int openFailed(OpenFailure reason, OpenFailure &failure, QString &system_text, int error = 0)
{
    failure = reason;
    system_text = reason == OpenFailure::System ? crtErrorText(error) : QString();
    return -1;
}

} // namespace

int openRegularFileForReading(const QString &path, OpenFailure &failure, QString &system_text)
{
    // Reset first so a successful open never keeps an earlier call's reason.
    failure = OpenFailure::None;
    system_text.clear();
    if (path.isEmpty()) {
        return openFailed(OpenFailure::Missing, failure, system_text);
    }
    const std::wstring name = nativePath(path);
    struct _stat64 before = {};
    if (_wstat64(name.c_str(), &before) != 0) {
        const int error = errno;
        return openFailed(error == ENOENT ? OpenFailure::Missing : OpenFailure::System, failure,
                          system_text, error);
    }
    if ((before.st_mode & _S_IFMT) != _S_IFREG) {
        return openFailed(OpenFailure::NotRegularFile, failure, system_text);
    }
    int fd = -1;
    // _SH_DENYNO lets other programs keep the file open for writing, and _O_NOINHERIT keeps the
    // descriptor out of child processes. The error comes back as the return value, not in errno.
    const errno_t opened_error =
        _wsopen_s(&fd, name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD);
    if (opened_error != 0) {
        return openFailed(opened_error == ENOENT ? OpenFailure::Missing : OpenFailure::System,
                          failure, system_text, opened_error);
    }
    struct _stat64 opened = {};
    // Checked again on the descriptor itself, since the path may name something else by the time
    // it is opened.
    if (_fstat64(fd, &opened) != 0 || (opened.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return openFailed(OpenFailure::NotRegularFile, failure, system_text);
    }
    return fd;
}

int createNewFile(const QString &path, bool, const QString &, QString &error)
{
    int fd = -1;
    // _O_EXCL makes the call fail when the name already exists, so an existing file is never
    // truncated.
    const errno_t created = _wsopen_s(&fd, nativePath(path).c_str(),
                                      _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                                      _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (created != 0) {
        error = crtErrorText(created);
        return -1;
    }
    return fd;
}

bool syncFile(int descriptor, QString &error)
{
    if (_commit(descriptor) != 0) {
        error = crtErrorText(errno);
        return false;
    }
    return true;
}

bool replaceFile(const QString &from, const QString &to, QString &error)
{
    if (!MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = qt_error_string(static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

} // namespace platform

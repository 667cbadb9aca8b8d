/*
 * Reads a whole regular file into memory up to a byte limit and turns each failure into a
 * FileProblem with a message key, the path and a detail text. open asks the platform layer for a
 * descriptor, which is refused for a missing or non-regular file, then hands it to QFile. read
 * uses that file and loops over bounded chunks.
 */
#include "fun/RegularFileReader.h"

#include "FileAccess.h"
#include "language/view_str.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

FileProblem problem(const QString &path, const char *reason_key, const QString &detail = {})
{
    FileProblem p;
    p.path = path;
    p.reason_key = reason_key;
    p.detail = detail;
    return p;
}

} // namespace

FileProblem RegularFileReader::open(QFile &file, const QString &path)
{
    platform::OpenFailure failure = platform::OpenFailure::None;
    QString system_text;
    const int fd = platform::openRegularFileForReading(path, failure, system_text);
    switch (failure) {
    case platform::OpenFailure::None:
        break;
    case platform::OpenFailure::Missing:
        return problem(path, view_str::FILE_MISSING_STR);
    case platform::OpenFailure::NotRegularFile:
        return problem(path, view_str::FILE_NOT_REGULAR_STR);
    case platform::OpenFailure::System:
        return problem(path, view_str::FILE_UNREADABLE_STR, system_text);
    }
    file.setFileName(path);
    // AutoCloseHandle gives the descriptor to QFile, which closes it when the file closes.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return problem(path, view_str::FILE_UNREADABLE_STR, file.errorString());
    }
    return {};
}

RegularFileReader::Result RegularFileReader::read(const QString &path, qint64 max_bytes)
{
    Result result;
    QFile file;
    result.problem = open(file, path);
    if (result.problem) {
        return result;
    }
    // Read in chunks rather than by the size the file claims: the file may grow meanwhile, and
    // the bound holds whatever it does.
    for (;;) {
        // Asking for at most max_bytes + 1 minus what is held means one byte past the limit is
        // enough to detect an oversized file. With max_bytes 10 and 10 bytes held, the next read
        // asks for just 1 byte.
        const QByteArray chunk =
            file.read(std::min<qint64>(kChunkBytes, max_bytes + 1 - result.bytes.size()));
        if (chunk.isEmpty()) {
            break;
        }
        result.bytes += chunk;
        if (result.bytes.size() > max_bytes) {
            result.bytes.clear();
            result.problem =
                problem(path, view_str::FILE_TOO_LARGE_STR, QString::number(max_bytes));
            return result;
        }
    }
    // A failed read also returns empty and ends the loop, so the error state is checked afterwards
    // and any partial bytes are dropped.
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        result.problem = problem(path, view_str::FILE_UNREADABLE_STR, file.errorString());
    }
    return result;
}

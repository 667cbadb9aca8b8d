/*
 * Queues log lines in memory under a mutex and writes them from a thread of its own. append()
 * copies text into pending and wakes the writer. writeLoop() swaps out the whole buffer, writes it
 * outside the lock, then advances done to the appended count taken for that batch, which is what
 * flush() waits for. write() fills the current file up to max_bytes at line ends, and rotate()
 * shifts the numbered files. The destructor sets stopping and joins once the last batch is
 * written.
 */
#include "fun/RollingLogFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

RollingLogFile::RollingLogFile(const QString &path) : RollingLogFile(path, Limits()) {}

RollingLogFile::RollingLogFile(const QString &path, const Limits &limits)
    : path_(path), limits(limits), writer([this] { writeLoop(); })
{}

RollingLogFile::~RollingLogFile()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    writer.join();
}

void RollingLogFile::append(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // A line that does not fit is dropped whole. With the 8 MiB default (8,388,608 bytes), a
        // 100-byte line arriving while 8,388,560 bytes wait is only counted.
        if (pending.size() + bytes.size() > limits.max_pending_bytes) {
            dropped_lines += int(bytes.count('\n'));
            return;
        }
        // Copied, not shared: the caller's array ends outside the lock.
        pending.append(bytes.constData(), bytes.size());
        ++appended;
    }
    wake.notify_one();
}

void RollingLogFile::flush()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Only lines appended before this call are awaited; later appends do not lengthen the wait.
    const std::uint64_t target = appended;
    written.wait(lock, [&] { return done >= target; });
}

QString RollingLogFile::rotatedPath(const QString &path, int index)
{
    return index == 0 ? path : path + QLatin1Char('.') + QString::number(index);
}

void RollingLogFile::writeLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || !pending.isEmpty() || dropped_lines > 0; });
        if (pending.isEmpty() && dropped_lines == 0) {
            break; // stopping with nothing left
        }
        QByteArray bytes;
        bytes.swap(pending);
        if (dropped_lines > 0) {
            bytes += QByteArrayLiteral("... ") + QByteArray::number(dropped_lines) +
                     QByteArrayLiteral(" lines dropped: the log file could not keep up\n");
            dropped_lines = 0;
        }
        // appended is read under the lock right after the swap, so batch_end counts exactly the
        // lines in bytes.
        const std::uint64_t batch_end = appended;
        lock.unlock();
        write(bytes);
        lock.lock();
        done = batch_end;
        written.notify_all();
    }
    file.close();
}

void RollingLogFile::write(const QByteArray &bytes)
{
    // Whole lines go into one file: the batch is split at line ends when it would overflow.
    qint64 start = 0;
    while (start < bytes.size()) {
        if (!file.isOpen() && !openCurrent()) {
            return;
        }
        const qint64 room = limits.max_bytes - file_size;
        qint64 end = bytes.size();
        if (end - start > room) {
            // Finds the last line end inside the room. For start 0 and room 10, a line end at
            // index 9 ends the chunk at exactly 10 bytes.
            const int last_end = room > 0 ? bytes.lastIndexOf('\n', int(start + room - 1)) : -1;
            if (last_end >= start) {
                end = last_end + 1;
            } else if (file_size > 0) {
                rotate(); // the next line does not fit: it begins a new file
                continue;
            } else {
                // Every batch ends with a line end, because append() adds one and the
                // dropped-lines note ends with one, so indexOf always finds one here.
                end = bytes.indexOf('\n', int(start)) + 1; // one line larger than a file
            }
        }
        const qint64 wrote = file.write(bytes.constData() + start, end - start);
        if (wrote < 0) {
            file.close();
            return;
        }
        file.flush();
        file_size += wrote;
        start = end;
        if (start < bytes.size()) {
            rotate();
        }
    }
}

bool RollingLogFile::openCurrent()
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    file.setFileName(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    file_size = file.size();
    return true;
}

void RollingLogFile::rotate()
{
    file.close();
    const int files = std::max(1, limits.files);
    QFile::remove(rotatedPath(path_, files - 1));
    for (int index = files - 2; index >= 0; --index) {
        QFile::rename(rotatedPath(path_, index), rotatedPath(path_, index + 1));
    }
    if (files == 1) {
        QFile::remove(path_);
    }
    file_size = 0;
}

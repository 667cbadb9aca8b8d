#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Text lines appended to a log file by a writer thread of its own, so a caller never waits for
// the disk. When the next write would take the file past max_bytes, the file becomes path.1
// (path.1 becomes path.2, and so on), the oldest beyond files - 1 is removed and a new file
// begins: at most files files, each at most max_bytes unless one line alone is larger. The
// folder is made with the first write. append and flush may be called from any thread.
class RollingLogFile
{
public:
    struct Limits
    {
        qint64 max_bytes = 10 * 1024 * 1024;
        int files = 5; // the current file included; at least 1
        // Text waiting for the writer beyond this is dropped, and a line saying how many lines
        // were dropped is written in its place: a disk that stalls costs no unbounded memory.
        qint64 max_pending_bytes = 8 * 1024 * 1024;
    };

    explicit RollingLogFile(const QString &path);
    RollingLogFile(const QString &path, const Limits &limits);
    // Writes everything appended, then ends the writer.
    ~RollingLogFile();
    RollingLogFile(const RollingLogFile &) = delete;
    RollingLogFile &operator=(const RollingLogFile &) = delete;

    // text and a line end, UTF-8; a text of several lines is written whole into one file.
    void append(const QString &text);
    // Returns once everything appended before the call is written (or failed to be).
    void flush();

    QString path() const { return path_; }
    // The name the file has after index rotations (0: path itself).
    static QString rotatedPath(const QString &path, int index);

private:
    void writeLoop();
    void write(const QByteArray &bytes);
    bool openCurrent();
    void rotate();

    const QString path_;
    const Limits limits;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable written;
    QByteArray pending;
    int dropped_lines = 0;
    std::uint64_t appended = 0;
    std::uint64_t done = 0;
    bool stopping = false;

    // The writer thread's own.
    QFile file;
    qint64 file_size = 0;

    std::thread writer;
};

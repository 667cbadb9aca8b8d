/*
 * Serialises every console write behind one mutex. write adds a line end and calls put, which
 * writes and flushes. When writing or flushing standard output fails, put marks it closed through
 * closeStandardOutput. A log line that misses a closed standard output goes to standard error
 * instead.
 */
#include "ConsoleOutput.h"

void ConsoleOutput::onStandardOutputClosed(std::function<void()> handler)
{
    std::lock_guard<std::mutex> guard(mutex_);
    closed_handler_ = std::move(handler);
}

void ConsoleOutput::standardOutputClosed()
{
    std::lock_guard<std::mutex> guard(mutex_);
    closeStandardOutput();
}

// The caller holds the lock. The flag makes every later call a no-op, so the handler runs at most
// once. The handler runs with the mutex held, so it must not write through this object.
void ConsoleOutput::closeStandardOutput()
{
    if (stdout_closed_) {
        return;
    }
    stdout_closed_ = true;
    if (closed_handler_) {
        closed_handler_();
    }
}

bool ConsoleOutput::put(std::FILE *file, const QByteArray &bytes)
{
    if (file == stdout && stdout_closed_) {
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, file) == size;
    if ((!written || std::fflush(file) != 0) && file == stdout) {
        closeStandardOutput();
        return false;
    }
    return true;
}

void ConsoleOutput::write(std::FILE *file, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.endsWith('\n')) {
        bytes += '\n';
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (!put(file, bytes) && file == log_) {
        put(stderr, bytes);
    }
}

void ConsoleOutput::resultBytes(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> guard(mutex_);
    put(stdout, bytes);
}

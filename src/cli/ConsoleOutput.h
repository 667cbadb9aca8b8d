#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>
#include <mutex>

// Lines to the console from any thread, each written whole and flushed at once, so the
// lines of several boards interleave only between lines. When standard output can no longer
// be written (its reader went away: `| head`, a closed pipe), the log goes on on standard
// error, results meant for standard output are dropped, and the handler is told once.
class ConsoleOutput
{
public:
    // log: where the log lines go (stdout, or stderr when stdout carries the JSON).
    explicit ConsoleOutput(std::FILE *log) : log_(log) {}
    ConsoleOutput(const ConsoleOutput &) = delete;
    ConsoleOutput &operator=(const ConsoleOutput &) = delete;

    // Called on the thread whose write failed, or that calls standardOutputClosed().
    void onStandardOutputClosed(std::function<void()> handler);
    // Standard output's reader is known to be gone (without a write having failed yet).
    void standardOutputClosed();

    void logLine(const QString &line) { write(log_, line); }
    void resultText(const QString &text) { write(stdout, text); }
    // Bytes as they are, no line end added.
    void resultBytes(const QByteArray &bytes);
    void errorLine(const QString &line) { write(stderr, line); }

private:
    void write(std::FILE *file, const QString &text);
    // With the lock held: false when file is standard output and it is (now) closed.
    bool put(std::FILE *file, const QByteArray &bytes);
    void closeStandardOutput();

    std::mutex mutex_;
    std::FILE *const log_;
    bool stdout_closed_ = false;
    std::function<void()> closed_handler_;
};

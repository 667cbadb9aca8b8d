#pragma once

#include <QString>

#include <cstdio>
#include <mutex>

// Lines to the console from any thread, each written whole and flushed at once, so the
// lines of several boards interleave only between lines.
class ConsoleOutput
{
public:
    // log: where the log lines go (stdout, or stderr when stdout carries the JSON).
    explicit ConsoleOutput(std::FILE *log) : log_(log) {}
    ConsoleOutput(const ConsoleOutput &) = delete;
    ConsoleOutput &operator=(const ConsoleOutput &) = delete;

    void logLine(const QString &line) { write(log_, line); }
    void resultText(const QString &text) { write(stdout, text); }
    void errorLine(const QString &line) { write(stderr, line); }

private:
    void write(std::FILE *file, const QString &text);

    std::mutex mutex_;
    std::FILE *const log_;
};

#pragma once

#include "EngineLog.h"
#include "fun/ByteList.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

// Writes a run's log entries as data, in the order of the calls, each followed by a short
// pause (a run logs at most one entry per pause). Any thread; the sinks are called on the
// calling thread.
class EngineLogger
{
public:
    // While one lives on a thread, that thread's pauses add up instead of sleeping, and the
    // last one to end sleeps their sum. Made before a lock, it lets entries written under the
    // lock keep their order while the pauses come after the lock is released.
    class DeferredPauses
    {
    public:
        DeferredPauses();
        ~DeferredPauses();
        DeferredPauses(const DeferredPauses &) = delete;
        DeferredPauses &operator=(const DeferredPauses &) = delete;
    };

    using TestSink = std::function<void(const TestLogEntry &)>;
    using CommSink = std::function<void(const CommLogEntry &)>;

    EngineLogger(TestSink test_sink, CommSink comm_sink);

    void setPauseMs(int ms);

    // A sent command: its title and parameter lines (test log) and its bytes (communication
    // log, nothing for an empty list), with one time stamp. first empties both panes.
    void command(const ByteList &bytes, const QString &title,
                 const QVector<LogLine> &params = QVector<LogLine>(), bool first = false,
                 bool log_view = true);
    // Received bytes (communication log), also an empty list.
    void received(const ByteList &bytes);
    // The outcome of an exchange.
    void result(int code, const QVector<LogLine> &lines = QVector<LogLine>(),
                const QString &cmd_name = QString(), bool log_view = true);
    // A line of the run's own in the test log.
    void note(const LogLine &line);
    // A command the settings hold values for that it cannot carry, so nothing was sent: a note
    // naming it, then its send failure.
    void refused(const QString &cmd_name, bool log_view);
    // The board is gone (found during a wait).
    void boardLost();
    // Empties both panes.
    void clearBoth();

    // One coloured span, as the parameter and result lines are made.
    static LogLine line(const QString &text, int r, int g, int b);

private:
    void pause() const;

    const TestSink test_sink;
    const CommSink comm_sink;
    // A run that is still finishing may log while the next run sets its own pause.
    std::atomic<int> pause_ms{10};
};

#pragma once

#include "EngineLog.h"
#include "fun/ByteList.h"

#include <QString>
#include <QVector>

#include <functional>

// Writes a run's log entries as data, in the order of the calls, each followed by a short
// pause (a run logs at most one entry per pause). Any thread; the sinks are called on the
// calling thread.
class EngineLogger
{
public:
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
    // Empties both panes.
    void clearBoth();

    // One coloured span, as the parameter and result lines are made.
    static LogLine line(const QString &text, int r, int g, int b);

private:
    void pause() const;

    const TestSink test_sink;
    const CommSink comm_sink;
    int pause_ms = 10;
};

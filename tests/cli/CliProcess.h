#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// The built command-line runner as a child process, started in a temporary working folder,
// with its output collected as it comes.
class CliProcess
{
public:
    CliProcess();
    ~CliProcess();

    void start(const QStringList &arguments);
    // Waits until standard output or standard error (as chosen) matches pattern; false when
    // the process ended first or after a minute.
    bool waitForOutput(const QRegularExpression &pattern, bool standard_error = false);
    // Waits for the end; the exit code, or -1 when it crashed or did not end within limit.
    int finish(int limit_ms = 120000);
    // start() then finish().
    int run(const QStringList &arguments);

    QString out() const { return out_; }
    QString err() const { return err_; }
    // Standard output parsed as the --json array (empty when it is none).
    QJsonArray json() const;
    qint64 pid() const { return process_.processId(); }
    QString folder() const { return dir_.path(); }
    // XDG_DATA_HOME of the runner.
    QString dataFolder() const { return dir_.filePath(QStringLiteral("data")); }

private:
    void collect();

    QTemporaryDir dir_;
    QProcess process_;
    QString out_;
    QString err_;
};

#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The built command-line runner as a child process, started in a temporary working folder,
// with its output collected as it comes.
class CliProcess
{
public:
    CliProcess();
    ~CliProcess();

    // Before start(): an environment variable of the runner.
    void setEnvironment(const QString &name, const QString &value);
    void start(const QStringList &arguments);
    // The runner with its standard output piped into reader, a shell command (bash); the
    // exit code is the runner's.
    void startPiped(const QString &reader, const QStringList &arguments);
    // Waits until standard output or standard error (as chosen) matches pattern; false when
    // the process ended first or after a minute.
    bool waitForOutput(const QRegularExpression &pattern, bool standard_error = false);
    // Waits until the log has said "Record stored:" count times; false as waitForOutput.
    bool waitForStored(int count);
    // Waits for the end; the exit code, or -1 when it crashed or did not end within limit.
    int finish(int limit_ms = 120000);
    // start() then finish().
    int run(const QStringList &arguments);

    QString out() const { return out_; }
    QString err() const { return err_; }
    // Standard output parsed as the --json array (empty when it is none).
    QJsonArray json() const;
    // The record ids of the log's "Record stored:" lines (standard output and error).
    QStringList storedIds() const;
    qint64 pid() const { return process_.processId(); }
    QString folder() const { return dir_.path(); }
    // XDG_DATA_HOME of the runner.
    QString dataFolder() const { return dir_.filePath(QStringLiteral("data")); }

private:
    void collect();
    bool waitUntil(const std::function<bool()> &done);

    QTemporaryDir dir_;
    QProcess process_;
    QString out_;
    QString err_;
};

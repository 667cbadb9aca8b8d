/*
 * Wraps the built runner as a QProcess child started in its own temporary folder, with
 * XDG_DATA_HOME pointing inside that folder so records written by default stay there. Output is
 * appended to out_ and err_ only by collect(), which every wait and finish() calls, so out() and
 * err() hold what was read up to the last such call. start() or startPiped() comes first; the
 * waits then poll until their condition holds, the child ends or a minute passes, and finish()
 * reads the rest and returns the exit code.
 */
#include "CliProcess.h"

#include <QProcessEnvironment>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

CliProcess::CliProcess()
{
    process_.setWorkingDirectory(dir_.path());
    // The per-user data folder, where records go by default, inside the test's own folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder());
    process_.setProcessEnvironment(environment);
}

CliProcess::~CliProcess()
{
    // Kills a child still running when the object goes away, so no runner outlives its test.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

void CliProcess::setEnvironment(const QString &name, const QString &value)
{
    QProcessEnvironment environment = process_.processEnvironment();
    environment.insert(name, value);
    process_.setProcessEnvironment(environment);
}

void CliProcess::start(const QStringList &arguments)
{
    process_.start(QStringLiteral(RFTOOL_CLI_EXE), arguments);
    process_.waitForStarted();
}

void CliProcess::startPiped(const QString &reader, const QStringList &arguments)
{
    // bash receives the runner's path as $0 and its arguments as $@; exiting with PIPESTATUS[0]
    // returns the runner's code instead of the reader's.
    const QString script = QStringLiteral("\"$0\" \"$@\" | %1; exit ${PIPESTATUS[0]}").arg(reader);
    process_.start(QStringLiteral("bash"),
                   QStringList{QStringLiteral("-c"), script, QStringLiteral(RFTOOL_CLI_EXE)} +
                       arguments);
    process_.waitForStarted();
}

void CliProcess::collect()
{
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    err_ += QString::fromUtf8(process_.readAllStandardError());
}

bool CliProcess::waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        collect();
        // The condition is checked before the process state, so output written just before the
        // child exits still counts as a match.
        if (done()) {
            return true;
        }
        if (process_.state() == QProcess::NotRunning) {
            return false;
        }
        // Blocks at most 100 ms per round, so the 60000 ms deadline is checked about ten times a
        // second.
        process_.waitForReadyRead(100);
    }
    return false;
}

bool CliProcess::waitForOutput(const QRegularExpression &pattern, bool standard_error)
{
    return waitUntil([&] { return pattern.match(standard_error ? err_ : out_).hasMatch(); });
}

bool CliProcess::waitForStored(int count)
{
    return waitUntil([&] { return storedIds().size() >= count; });
}

int CliProcess::finish(int limit_ms)
{
    const bool ended = process_.waitForFinished(limit_ms);
    collect();
    // Returns -1 for a timeout or a crash, a value no normal exit code can take.
    if (!ended || process_.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process_.exitCode();
}

int CliProcess::run(const QStringList &arguments)
{
    start(arguments);
    return finish();
}

QJsonArray CliProcess::json() const
{
    return QJsonDocument::fromJson(out_.toUtf8()).array();
}

QStringList CliProcess::storedIds() const
{
    // 36 characters of hex digits and hyphens, the text form of a UUID; ids from standard output
    // come before those from standard error.
    static const QRegularExpression stored(QStringLiteral("Record stored: ([0-9a-f-]{36})"));
    QStringList ids;
    for (const QString &text : {out_, err_}) {
        auto match = stored.globalMatch(text);
        while (match.hasNext()) {
            ids << match.next().captured(1);
        }
    }
    return ids;
}

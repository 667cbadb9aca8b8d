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
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

void CliProcess::start(const QStringList &arguments)
{
    process_.start(QStringLiteral(RFTOOL_CLI_EXE), arguments);
    process_.waitForStarted();
}

void CliProcess::collect()
{
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    err_ += QString::fromUtf8(process_.readAllStandardError());
}

bool CliProcess::waitForOutput(const QRegularExpression &pattern, bool standard_error)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        collect();
        if (pattern.match(standard_error ? err_ : out_).hasMatch()) {
            return true;
        }
        if (process_.state() == QProcess::NotRunning) {
            return false;
        }
        process_.waitForReadyRead(100);
    }
    return false;
}

int CliProcess::finish(int limit_ms)
{
    const bool ended = process_.waitForFinished(limit_ms);
    collect();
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

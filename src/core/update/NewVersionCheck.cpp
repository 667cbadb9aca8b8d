/*
 * Runs a program with the self-check option and turns any failure into a one-line message. problem
 * starts it in its own folder with no input and waits up to timeout_ms, first for it to start and
 * then for it to finish. It then checks the exit status, the exit code, and that the trimmed
 * standard output equals expected_line; nullopt means the check passed.
 */
#include "update/NewVersionCheck.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// What a program wrote to standard error, cut to what a message box can show.
QString errorOutput(QProcess &process)
{
    const QString text = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // For example, 1000 characters of error output become the first 400 followed by an ellipsis.
    return text.size() > 400 ? text.left(400) + QStringLiteral("…") : text;
}

} // namespace

QString NewVersionCheck::option()
{
    return QStringLiteral("--self-check");
}

std::optional<QString> NewVersionCheck::problem(const QString &program,
                                                const QString &expected_line, int timeout_ms)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments({option()});
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeout_ms)) {
        return QStringLiteral("%1 cannot be started: %2").arg(program, process.errorString());
    }
    // The timeout applies to starting and finishing separately, so the whole wait can approach
    // twice timeout_ms; after kill, the unlimited wait reaps the process before the QProcess is
    // destroyed.
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(-1);
        // Integer division: a timeout of 1500 ms reads as "1 s".
        return QStringLiteral("%1 did not answer within %2 s").arg(program).arg(timeout_ms / 1000);
    }
    const QString errors = errorOutput(process);
    if (process.exitStatus() != QProcess::NormalExit) {
        // trimmed removes the trailing space left when there was no error output.
        return QStringLiteral("%1 crashed %2").arg(program, errors).trimmed();
    }
    if (process.exitCode() != 0) {
        return QStringLiteral("%1 ended with exit code %2 %3")
            .arg(program)
            .arg(process.exitCode())
            .arg(errors)
            .trimmed();
    }
    const QString answer = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    // Output is compared after trimming, so a trailing newline does not matter; the quoted answer
    // is cut to 200 characters.
    if (answer != expected_line) {
        return QStringLiteral("%1 reports \"%2\", not \"%3\"")
            .arg(program, answer.left(200), expected_line);
    }
    return std::nullopt;
}

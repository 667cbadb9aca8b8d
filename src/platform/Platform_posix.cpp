#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Runs a helper with its output discarded; -1 when it did not start, crashed or
// outlived timeout_ms (then it is killed).
int runDiscardingOutput(const QString &program, const QStringList &arguments, int timeout_ms)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1)) {
        return -1;
    }
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished(-1);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

bool openWithDefaultApp(const QString &path)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

bool startProgram(const QString &program, const QString &working_dir)
{
    // startDetached reports a failed exec, so false means the program did not start.
    return QProcess::startDetached(program, {}, working_dir);
}

bool showInFileManager(const QString &path)
{
    // Quotes and commas are percent-encoded so that the URI needs no escaping in
    // the GVariant text of gdbus nor splits the array of dbus-send.
    QString uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    uri.replace(QLatin1Char('\''), QStringLiteral("%27"));
    uri.replace(QLatin1Char(','), QStringLiteral("%2C"));
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    const QString object = QStringLiteral("/org/freedesktop/FileManager1");
    const QString method = QStringLiteral("org.freedesktop.FileManager1.ShowItems");
    const int timeout_ms = 7000;

    int result = -1;
    if (!QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()) {
        result = runDiscardingOutput(
            QStringLiteral("gdbus"),
            {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
             QStringLiteral("5"), QStringLiteral("--dest"), service,
             QStringLiteral("--object-path"), object, QStringLiteral("--method"), method,
             QStringLiteral("['") + uri + QStringLiteral("']"), QString()},
            timeout_ms);
    } else if (!QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty()) {
        result = runDiscardingOutput(
            QStringLiteral("dbus-send"),
            {QStringLiteral("--session"), QStringLiteral("--print-reply"),
             QStringLiteral("--reply-timeout=5000"), QStringLiteral("--dest=") + service,
             QStringLiteral("--type=method_call"), object, method,
             QStringLiteral("array:string:") + uri, QStringLiteral("string:")},
            timeout_ms);
    }
    if (result == 0) {
        return true;
    }
    return openWithDefaultApp(QFileInfo(path).absolutePath());
}

int runHiddenAndWait(const QString &program, const QStringList &arguments)
{
    return runDiscardingOutput(program, arguments, -1);
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    const QByteArray source = QFile::encodeName(from);
    const auto fail = [error](int code) {
        if (error != nullptr) {
            *error = QString::fromLocal8Bit(std::strerror(code));
        }
        return false;
    };
    // Its data on the disk before the name moves, or a crash could leave an empty file.
    const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    const int synced = ::fsync(fd);
    const int sync_error = errno;
    ::close(fd);
    if (synced != 0) {
        return fail(sync_error);
    }
    if (::rename(source.constData(), QFile::encodeName(to).constData()) != 0) {
        return fail(errno);
    }
    return true;
}

bool raiseWindowByTitle(const QString &title)
{
    Q_UNUSED(title)
    return false;
}

} // namespace platform

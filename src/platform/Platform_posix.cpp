#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <set>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

struct ProcessEntry
{
    pid_t pid = 0;
    pid_t ppid = 0;
    QString name;
};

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

QString executableBaseName(const QString &proc_dir)
{
    const QByteArray link = QFile::encodeName(proc_dir + QStringLiteral("/exe"));
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(link.constData(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
        return QString();
    }
    QString target = QFile::decodeName(QByteArray(buffer.data(), static_cast<int>(length)));
    // A program whose file was replaced or removed while running keeps its name.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted)) {
        target.chop(deleted.size());
    }
    return target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
}

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.read(4096));
}

// The processes now running; entries that vanish while being read are skipped.
std::vector<ProcessEntry> processSnapshot()
{
    std::vector<ProcessEntry> entries;
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid_text : pids) {
        bool is_number = false;
        const int pid = pid_text.toInt(&is_number);
        if (!is_number || pid <= 0) {
            continue;
        }
        const QString dir = QStringLiteral("/proc/") + pid_text;
        // "pid (comm) state ppid ...": comm may hold blanks and parentheses.
        const QString stat = readSmallFile(dir + QStringLiteral("/stat"));
        const int close = stat.lastIndexOf(QLatin1Char(')'));
        if (close < 0) {
            continue;
        }
        const QStringList fields = stat.mid(close + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 2) {
            continue;
        }
        ProcessEntry entry;
        entry.pid = pid;
        entry.ppid = fields.at(1).toInt();
        entry.name = executableBaseName(dir);
        if (entry.name.isEmpty()) {
            entry.name = readSmallFile(dir + QStringLiteral("/comm")).trimmed();
        }
        entries.push_back(entry);
    }
    return entries;
}

// Every process in roots and below them in the parent tree.
std::set<pid_t> withDescendants(const std::vector<ProcessEntry> &entries, std::set<pid_t> roots)
{
    std::multimap<pid_t, pid_t> children;
    for (const ProcessEntry &entry : entries) {
        children.emplace(entry.ppid, entry.pid);
    }
    std::vector<pid_t> pending(roots.begin(), roots.end());
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        const auto range = children.equal_range(parent);
        for (auto it = range.first; it != range.second; ++it) {
            if (roots.insert(it->second).second) {
                pending.push_back(it->second);
            }
        }
    }
    return roots;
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

QStringList runningProcessNames()
{
    QStringList names;
    for (const ProcessEntry &entry : processSnapshot()) {
        names << entry.name;
    }
    return names;
}

bool killProcessTreeByName(const QString &name)
{
    if (name.isEmpty()) {
        return false;
    }
    const pid_t self = ::getpid();
    std::set<pid_t> tried;
    std::set<pid_t> stopped;
    // Stopped processes cannot fork, so a few rounds settle the whole tree even
    // when one of them was starting a child while the first snapshot was taken.
    for (int round = 0; round < 8; ++round) {
        const std::vector<ProcessEntry> entries = processSnapshot();
        std::set<pid_t> roots = stopped;
        for (const ProcessEntry &entry : entries) {
            if (entry.name == name) {
                roots.insert(entry.pid);
            }
        }
        bool found_new = false;
        for (const pid_t pid : withDescendants(entries, roots)) {
            if (pid == self || !tried.insert(pid).second) {
                continue;
            }
            found_new = true;
            if (::kill(pid, SIGSTOP) == 0) {
                stopped.insert(pid);
            }
        }
        if (!found_new) {
            break;
        }
    }
    for (const pid_t pid : stopped) {
        ::kill(pid, SIGKILL);
    }
    return !stopped.empty();
}

bool raiseWindowByTitle(const QString &title)
{
    Q_UNUSED(title)
    return false;
}

} // namespace platform

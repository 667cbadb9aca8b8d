#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// Memory of this process and the cost of a child process, for benchmarks that compare the
// tool's work with a command-line program doing the same. Linux only (/proc).
namespace ProcessMeasure {

// A field of /proc/self/status in KiB (VmRSS, VmHWM).
inline long statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

inline long rssKib()
{
    return statusKib("VmRSS");
}

// Sets the peak (VmHWM) back to the resident size now.
inline void resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        if (::write(fd, "5", 1) != 1) {
            std::perror("clear_refs");
        }
        ::close(fd);
    }
}

inline long peakKib()
{
    return statusKib("VmHWM");
}

// CPU time (user and system) of this process so far, all threads.
inline double cpuMs()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Child
{
    double wall_ms = -1;
    double cpu_ms = -1;
    long max_rss_kib = -1;
    int status = -1;
};

// Runs the program with its standard output into out_path (or /dev/null) and waits for it.
inline Child run(const QStringList &argv, const QString &out_path = QStringLiteral("/dev/null"))
{
    std::vector<QByteArray> args;
    for (const QString &a : argv) {
        args.push_back(a.toLocal8Bit());
    }
    std::vector<char *> pointers;
    for (QByteArray &a : args) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = out_path.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    Child child;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = -1;
    if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
        struct rusage usage = {};
        if (wait4(pid, &child.status, 0, &usage) == pid) {
            child.wall_ms = timer.nsecsElapsed() / 1e6;
            child.max_rss_kib = usage.ru_maxrss;
            child.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

} // namespace ProcessMeasure

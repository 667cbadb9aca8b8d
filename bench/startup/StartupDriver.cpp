// Start-up as the user feels it, measured from outside: each program is started in an empty
// folder, the time to the X map event of its main window is taken, the window is asked to
// close the way a window manager asks, and the time to the process's exit and its CPU time are
// taken. Rounds alternate between the programs so that load from elsewhere hits all alike.
//   bench_startup [--rounds N] [--limit R] [PROGRAM...]
// Without programs: the bare baseline window, the same window showing a line of text, the
// tool and the demo, as built beside this driver. The first program is the baseline; every other
// one is reported as ratios against it, and the run fails when the time to the map or to the exit
// exceeds the limit. Without a display a private Xvfb server is started.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample
{
    double map_ms = 0;
    double exit_ms = 0;
    double cpu_ms = 0;
};

struct Program
{
    std::string path;
    std::vector<Sample> samples;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMs(const rusage &usage)
{
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A private X server for runs without a display; the server picks a free display number.
class PrivateXServer
{
public:
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its number followed by a newline; the pipe stays open while it runs.
        report_fd = fds[0];
        std::string number;
        char c = 0;
        while (pid > 0 && read(report_fd, &c, 1) == 1 && c != '\n') {
            number += c;
        }
        if (number.empty()) {
            return false;
        }
        display = ":" + number;
        return true;
    }
    ~PrivateXServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (report_fd >= 0) {
            close(report_fd);
        }
    }
    std::string display;

private:
    pid_t pid = -1;
    int report_fd = -1;
};

class MapWatcher
{
public:
    explicit MapWatcher(Display *display)
        : display(display), pid_atom(XInternAtom(display, "_NET_WM_PID", False)),
          protocols_atom(XInternAtom(display, "WM_PROTOCOLS", False)),
          delete_atom(XInternAtom(display, "WM_DELETE_WINDOW", False))
    {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XFlush(display);
    }

    // The first top-level window of the process that is mapped, or none when the process ends
    // or the deadline passes first.
    std::optional<Window> waitForMap(pid_t pid, double timeout_ms)
    {
        const Clock::time_point start = Clock::now();
        while (msSince(start) < timeout_ms) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect &&
                    windowPid(event.xmap.window) == pid) {
                    return event.xmap.window;
                }
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                return std::nullopt;
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 5);
        }
        return std::nullopt;
    }

    void requestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols_atom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_atom);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

private:
    pid_t windowPid(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr) {
            if (count == 1 && format == 32) {
                pid = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
            }
            XFree(data);
        }
        return pid;
    }

    Display *display;
    Atom pid_atom;
    Atom protocols_atom;
    Atom delete_atom;
};

std::optional<Sample> runOnce(MapWatcher &watcher, const std::string &program)
{
    char folder_template[] = "/tmp/startup-bench-XXXXXX";
    const char *folder = mkdtemp(folder_template);
    if (folder == nullptr) {
        return std::nullopt;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder) != 0) {
            _exit(126);
        }
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    std::optional<Sample> sample;
    if (const std::optional<Window> window = watcher.waitForMap(pid, 120000)) {
        Sample s;
        s.map_ms = msSince(start);
        watcher.requestClose(*window);
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
            s.exit_ms = msSince(start);
            s.cpu_ms = cpuMs(usage);
            sample = s;
        }
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> field(const std::vector<Sample> &samples, double Sample::*member)
{
    std::vector<double> values;
    for (const Sample &s : samples) {
        values.push_back(s.*member);
    }
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 15;
    double limit = 1.3;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--limit" && i + 1 < argc) {
            limit = std::atof(argv[++i]);
        } else {
            programs.push_back({arg, {}});
        }
    }
    if (programs.empty()) {
        programs = {{BARE_WINDOW_PROGRAM, {}},
                    {TEXT_WINDOW_PROGRAM, {}},
                    {TOOL_PROGRAM, {}},
                    {DEMO_PROGRAM, {}}};
    }

    PrivateXServer server;
    if (std::getenv("DISPLAY") == nullptr) {
        if (!server.start()) {
            std::fprintf(stderr, "no display and no Xvfb could be started\n");
            return 2;
        }
        setenv("DISPLAY", server.display.c_str(), 1);
    }
    unsetenv("QT_QPA_PLATFORM");
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open display %s\n", std::getenv("DISPLAY"));
        return 2;
    }
    MapWatcher watcher(display);

    for (int round = -1; round < rounds; ++round) { // round -1 warms the file cache
        for (Program &program : programs) {
            const std::optional<Sample> sample = runOnce(watcher, program.path);
            if (!sample) {
                std::fprintf(stderr, "%s: no window mapped or no clean exit\n",
                             program.path.c_str());
                return 2;
            }
            if (round >= 0) {
                program.samples.push_back(*sample);
            }
        }
    }
    XCloseDisplay(display);

    const Program &base = programs.front();
    const double base_map = median(field(base.samples, &Sample::map_ms));
    const double base_exit = median(field(base.samples, &Sample::exit_ms));
    const double base_cpu = median(field(base.samples, &Sample::cpu_ms));
    std::printf("medians of %d alternating rounds (start -> map, start -> exit after close "
                "request, CPU)\n",
                rounds);
    bool within = true;
    for (const Program &program : programs) {
        const double map = median(field(program.samples, &Sample::map_ms));
        const double exit = median(field(program.samples, &Sample::exit_ms));
        const double cpu = median(field(program.samples, &Sample::cpu_ms));
        std::printf("%-60s map %7.1f ms (%.2fx)  exit %7.1f ms (%.2fx)  CPU %7.1f ms (%.2fx)\n",
                    program.path.c_str(), map, map / base_map, exit, exit / base_exit, cpu,
                    cpu / base_cpu);
        within = within && map / base_map <= limit && exit / base_exit <= limit;
    }
    std::printf("limit %.2fx on map and exit: %s\n", limit, within ? "met" : "exceeded");
    return within ? 0 : 1;
}

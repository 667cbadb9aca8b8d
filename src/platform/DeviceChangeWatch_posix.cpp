#include "DeviceChangeWatch.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

// With a udev daemon, its monitor: an event comes once udev has applied its rules (the access
// rule included), so the device can be opened at once. Without one (a container, a system
// without udev) a monitor would never hear anything; then the kernel's own nodes in /dev
// (devtmpfs) tell: a hidraw node made, removed or changed.
struct DeviceChangeWatch::Impl
{
    std::function<void()> on_change;
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    int inotify_fd = -1;
    int stop_fd = -1; // written once by the destructor to end the thread
    std::thread thread;

    bool watchUdev();
    bool watchDevFolder();
    int eventFd() const;
    void readEvents();
    void watch();
};

bool DeviceChangeWatch::Impl::watchUdev()
{
    if (::access("/run/udev/control", F_OK) != 0) {
        return false;
    }
    context = udev_new();
    if (context != nullptr) {
        monitor = udev_monitor_new_from_netlink(context, "udev");
    }
    return monitor != nullptr &&
           udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) >= 0 &&
           udev_monitor_enable_receiving(monitor) >= 0;
}

bool DeviceChangeWatch::Impl::watchDevFolder()
{
    inotify_fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    return inotify_fd >= 0 && ::inotify_add_watch(inotify_fd, "/dev",
                                                  IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO |
                                                      IN_MOVED_FROM) >= 0;
}

int DeviceChangeWatch::Impl::eventFd() const
{
    return monitor != nullptr ? udev_monitor_get_fd(monitor) : inotify_fd;
}

DeviceChangeWatch::DeviceChangeWatch(std::function<void()> on_change)
    : impl(std::make_unique<Impl>())
{
    impl->on_change = std::move(on_change);
    if (!impl->watchUdev()) {
        if (impl->monitor != nullptr) {
            udev_monitor_unref(impl->monitor);
            impl->monitor = nullptr;
        }
        if (!impl->watchDevFolder()) {
            return;
        }
    }
    impl->stop_fd = ::eventfd(0, EFD_CLOEXEC);
    if (impl->stop_fd >= 0) {
        impl->thread = std::thread([impl = impl.get()] { impl->watch(); });
    }
}

DeviceChangeWatch::~DeviceChangeWatch()
{
    if (impl->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(impl->stop_fd, &one, sizeof one);
        impl->thread.join();
    }
    for (const int fd : {impl->stop_fd, impl->inotify_fd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (impl->monitor != nullptr) {
        udev_monitor_unref(impl->monitor);
    }
    if (impl->context != nullptr) {
        udev_unref(impl->context);
    }
}

bool DeviceChangeWatch::active() const
{
    return impl->thread.joinable();
}

void DeviceChangeWatch::Impl::readEvents()
{
    if (monitor != nullptr) {
        // One event per device. A failed receive (events lost in a full socket buffer) is
        // news too: something changed.
        if (udev_device *device = udev_monitor_receive_device(monitor)) {
            udev_device_unref(device);
        }
        on_change();
        return;
    }
    alignas(inotify_event) char buffer[4096];
    bool hidraw = false;
    ssize_t got = 0;
    while ((got = ::read(inotify_fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            hidraw = hidraw || (event->len > 0 && std::strncmp(event->name, "hidraw", 6) == 0) ||
                     (event->mask & IN_Q_OVERFLOW) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (hidraw) {
        on_change();
    }
}

void DeviceChangeWatch::Impl::watch()
{
    pollfd fds[2] = {{eventFd(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            readEvents();
        } else if (fds[0].revents != 0) {
            return; // the source failed: no more events will come
        }
    }
}

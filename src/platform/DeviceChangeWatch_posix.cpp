#include "DeviceChangeWatch.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

struct DeviceChangeWatch::Impl
{
    std::function<void()> on_change;
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    int stop_fd = -1; // written once by the destructor to end the thread
    std::thread thread;

    void watch();
};

DeviceChangeWatch::DeviceChangeWatch(std::function<void()> on_change)
    : impl(std::make_unique<Impl>())
{
    impl->on_change = std::move(on_change);
    impl->context = udev_new();
    if (impl->context != nullptr) {
        impl->monitor = udev_monitor_new_from_netlink(impl->context, "udev");
    }
    impl->stop_fd = ::eventfd(0, EFD_CLOEXEC);
    if (impl->monitor == nullptr || impl->stop_fd < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(impl->monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(impl->monitor) < 0) {
        return;
    }
    impl->thread = std::thread([impl = impl.get()] { impl->watch(); });
}

DeviceChangeWatch::~DeviceChangeWatch()
{
    if (impl->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(impl->stop_fd, &one, sizeof one);
        impl->thread.join();
    }
    if (impl->stop_fd >= 0) {
        ::close(impl->stop_fd);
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

void DeviceChangeWatch::Impl::watch()
{
    pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stop_fd, POLLIN, 0}};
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
            // One event per device; a burst of them brings as many calls.
            if (udev_device *device = udev_monitor_receive_device(monitor)) {
                udev_device_unref(device);
                on_change();
            }
        } else if (fds[0].revents != 0) {
            return; // the socket failed: no more events will come
        }
    }
}

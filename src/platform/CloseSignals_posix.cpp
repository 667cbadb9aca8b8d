#include "CloseSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_write_fd = -1;

extern "C" void onCloseSignal(int)
{
    const int saved_errno = errno;
    const char byte = 1;
    // A full socket already holds a pending request; nothing more is needed.
    [[maybe_unused]] const ssize_t n = ::write(g_write_fd, &byte, 1);
    errno = saved_errno;
}

// SIGHUP: the terminal or the SSH session that started the process has gone.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

} // namespace

struct CloseSignals::Impl
{
    int fds[2] = {-1, -1};
    struct sigaction previous[std::size(kSignals)] = {};
    QSocketNotifier *notifier = nullptr;
};

CloseSignals::CloseSignals(QObject *parent) : QObject(parent), impl(std::make_unique<Impl>())
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, impl->fds) != 0) {
        impl->fds[0] = impl->fds[1] = -1;
        return;
    }
    for (const int fd : impl->fds) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    g_write_fd = impl->fds[0];
    impl->notifier = new QSocketNotifier(impl->fds[1], QSocketNotifier::Read, this);
    connect(impl->notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(impl->fds[1], buffer, sizeof buffer) > 0) {
        }
        emit closeRequested();
    });

    struct sigaction action = {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the process the default way, should the event loop be stuck.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &action, &impl->previous[i]);
    }
}

CloseSignals::~CloseSignals()
{
    if (impl->fds[0] < 0) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &impl->previous[i], nullptr);
    }
    g_write_fd = -1;
    delete impl->notifier;
    ::close(impl->fds[0]);
    ::close(impl->fds[1]);
}

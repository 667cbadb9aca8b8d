/*
 * Installs SIGINT and SIGTERM handlers that write one byte into a socketpair. A QSocketNotifier on
 * the other end reads it on the owning thread and emits interrupted(). The byte waits in the
 * socket until the event loop runs. The destructor restores default handling before closing both
 * ends.
 */
#include "InterruptNotifier.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 0 is written by the signal handler and index 1 is read by the notifier. They sit at file
// scope so the handler can reach them.
int signal_fds[2] = {-1, -1};

extern "C" void onInterrupt(int)
{
    const char byte = 1;
    // Async-signal-safe; a full socket only means an interrupt is already pending.
    [[maybe_unused]] const ssize_t written = ::write(signal_fds[0], &byte, 1);
}

} // namespace

struct InterruptNotifier::Impl
{
    QSocketNotifier *notifier = nullptr;
};

InterruptNotifier::InterruptNotifier(QObject *parent)
    : QObject(parent), impl_(std::make_unique<Impl>())
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_fds) != 0) {
        // Without the pair no handler is installed and interrupted() is never emitted.
        return;
    }
    impl_->notifier = new QSocketNotifier(signal_fds[1], QSocketNotifier::Read, this);
    connect(impl_->notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signal_fds[1], &byte, 1);
        emit interrupted();
    });

    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a second interrupt ends the process the usual way.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

InterruptNotifier::~InterruptNotifier()
{
    if (impl_->notifier) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        delete impl_->notifier;
        ::close(signal_fds[0]);
        ::close(signal_fds[1]);
        signal_fds[0] = signal_fds[1] = -1;
    }
}

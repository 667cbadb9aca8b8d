/*
 * Registers a console control handler that forwards Ctrl+C, Ctrl+Break and console close to the
 * notifier held in current. The emit is queued onto the notifier's own thread.
 */
#include "InterruptNotifier.h"

#include <QMetaObject>

#include <atomic>
#include <windows.h>

namespace {

std::atomic<InterruptNotifier *> current{nullptr};

// Runs on a thread the system starts for the event.
BOOL WINAPI onConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) {
        // FALSE lets the next handler, by default the system's, act on events this one does not
        // take.
        return FALSE;
    }
    InterruptNotifier *notifier = current.load();
    if (!notifier) {
        return FALSE;
    }
    // A second interrupt gets the default action.
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    QMetaObject::invokeMethod(
        notifier, [notifier] { emit notifier->interrupted(); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

struct InterruptNotifier::Impl
{
};

InterruptNotifier::InterruptNotifier(QObject *parent)
    : QObject(parent), impl_(std::make_unique<Impl>())
{
    current.store(this);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

InterruptNotifier::~InterruptNotifier()
{
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    current.store(nullptr);
}

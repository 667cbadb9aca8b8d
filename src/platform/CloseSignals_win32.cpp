#include "CloseSignals.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {

// Written on the GUI thread only while no handler can run (before the handler is installed,
// after it is removed); read by the console's handler thread.
CloseSignals *volatile g_instance = nullptr;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (CloseSignals *instance = g_instance) {
            QMetaObject::invokeMethod(
                instance, [instance] { emit instance->closeRequested(); }, Qt::QueuedConnection);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

struct CloseSignals::Impl
{
};

CloseSignals::CloseSignals(QObject *parent) : QObject(parent), impl(std::make_unique<Impl>())
{
    g_instance = this;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

CloseSignals::~CloseSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_instance = nullptr;
}

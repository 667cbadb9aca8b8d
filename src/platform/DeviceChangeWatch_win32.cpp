#include "DeviceChangeWatch.h"

#include <future>
#include <thread>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <dbt.h>

// Device interface notifications reach a window: a message-only window of the watch's own
// thread, registered for the HID interface class. (CM_Register_Notification needs no window but
// exists only from Windows 8 on, and not in Wine, where calling it would end the program.)

namespace {

// The device interface class of every HID collection.
const GUID HID_INTERFACE_CLASS = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

bool isHidInterfaceChange(WPARAM event, LPARAM data)
{
    if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || data == 0) {
        return false;
    }
    const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(data);
    if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) {
        return false;
    }
    const auto *device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W *>(data);
    return IsEqualGUID(device->dbcc_classguid, HID_INTERFACE_CLASS) != 0;
}

} // namespace

struct DeviceChangeWatch::Impl
{
    std::function<void()> on_change;
    std::thread thread;
    DWORD thread_id = 0;
    bool registered = false;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        if (message == WM_DEVICECHANGE) {
            auto *impl = reinterpret_cast<Impl *>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (impl != nullptr && isHidInterfaceChange(wparam, lparam)) {
                impl->on_change();
            }
            return TRUE;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    // The watch thread: the window, its registration and its message loop until WM_QUIT.
    void run(std::promise<bool> &started)
    {
        thread_id = GetCurrentThreadId();
        const HINSTANCE module = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &Impl::windowProc;
        window_class.hInstance = module;
        window_class.lpszClassName = DeviceChangeWatch::windowClassName();
        // A second watch finds the class registered already.
        RegisterClassExW(&window_class);
        const HWND window = CreateWindowExW(0, DeviceChangeWatch::windowClassName(), L"", 0, 0, 0,
                                            0, 0, HWND_MESSAGE, nullptr, module, nullptr);
        HDEVNOTIFY registration = nullptr;
        if (window != nullptr) {
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            DEV_BROADCAST_DEVICEINTERFACE_W filter{};
            filter.dbcc_size = sizeof filter;
            filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
            filter.dbcc_classguid = HID_INTERFACE_CLASS;
            registration =
                RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        }
        started.set_value(registration != nullptr);
        if (registration != nullptr) {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                DispatchMessageW(&message);
            }
            UnregisterDeviceNotification(registration);
        }
        if (window != nullptr) {
            DestroyWindow(window);
        }
    }
};

DeviceChangeWatch::DeviceChangeWatch(std::function<void()> on_change)
    : impl(std::make_unique<Impl>())
{
    impl->on_change = std::move(on_change);
    std::promise<bool> started;
    std::future<bool> registered = started.get_future();
    impl->thread =
        std::thread([this, started = std::move(started)]() mutable { impl->run(started); });
    impl->registered = registered.get();
    if (!impl->registered) {
        impl->thread.join();
    }
}

DeviceChangeWatch::~DeviceChangeWatch()
{
    // The loop ends and the window goes before the thread does: no call comes afterwards.
    if (impl->registered) {
        PostThreadMessageW(impl->thread_id, WM_QUIT, 0, 0);
        impl->thread.join();
    }
}

bool DeviceChangeWatch::active() const
{
    return impl->registered;
}

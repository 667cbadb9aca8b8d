/*
 * Windows-only tests of DeviceChangeWatch. A live watch owns a message-only window that can be
 * found by its class name. The tests send WM_DEVICECHANGE messages straight to that window and
 * count how often the watch's callback runs. Only arrival and remove-complete messages for a
 * device interface of the kHidInterface class are expected to reach the callback. The window must
 * be gone once the watch is destroyed.
 */
#include "DeviceChangeWatch.h"

#include <gtest/gtest.h>

#include <atomic>

#ifdef _WIN32

#include <windows.h>

#include <dbt.h>

namespace {

const GUID kHidInterface = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
const GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// Searches only message-only windows (parent HWND_MESSAGE) for the watch's class. Returns nullptr
// when no watch window exists.
HWND watchWindow()
{
    return FindWindowExW(HWND_MESSAGE, nullptr, DeviceChangeWatch::windowClassName(), nullptr);
}

// The messages the system sends the watch's window: only HID interfaces coming and going
// start a search.
TEST(DeviceChangeWatch, HidInterfaceArrivalsAndRemovalsReachTheCallback)
{
    // The counter is reset before each message and read after SendMessageW returns.
    std::atomic<int> calls{0};
    {
        DeviceChangeWatch watch([&calls] { ++calls; });
        ASSERT_TRUE(watch.active());
        const HWND window = watchWindow();
        ASSERT_NE(window, nullptr);
        struct Case
        {
            const char *what;
            WPARAM event;
            DWORD device_type;
            GUID interface_class;
            int calls;
        };
        const Case cases[] = {
            {"HID arrival", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, kHidInterface, 1},
            {"HID removal", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, kHidInterface, 1},
            {"USB device arrival", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE,
             kUsbDeviceInterface, 0},
            {"HID removal asked", DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_DEVICEINTERFACE, kHidInterface,
             0},
            {"handle arrival", DBT_DEVICEARRIVAL, DBT_DEVTYP_HANDLE, kHidInterface, 0},
        };
        for (const Case &c : cases) {
            calls = 0;
            // A zeroed device-interface broadcast with its size set. Each case varies only the
            // event, the device type and the class GUID.
            DEV_BROADCAST_DEVICEINTERFACE_W data{};
            data.dbcc_size = sizeof data;
            data.dbcc_devicetype = c.device_type;
            data.dbcc_classguid = c.interface_class;
            SendMessageW(window, WM_DEVICECHANGE, c.event, reinterpret_cast<LPARAM>(&data));
            EXPECT_EQ(calls, c.calls) << c.what;
        }
        calls = 0;
        // This message carries no broadcast data (lParam 0) and must not trigger a search.
        SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        EXPECT_EQ(calls, 0) << "device nodes changed, no data";
    }
    // The window goes with the watch.
    EXPECT_EQ(watchWindow(), nullptr);
}

TEST(DeviceChangeWatch, WatchesComeAndGoOneAfterAnother)
{
    // A watch created after the previous one was destroyed must still become active and own a
    // window.
    for (int i = 0; i < 3; ++i) {
        DeviceChangeWatch watch([] {});
        EXPECT_TRUE(watch.active());
        EXPECT_NE(watchWindow(), nullptr);
    }
    EXPECT_EQ(watchWindow(), nullptr);
}

} // namespace

#endif

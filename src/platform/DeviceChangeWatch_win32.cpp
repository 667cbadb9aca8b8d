#include "DeviceChangeWatch.h"

#include <windows.h>

#include <cfgmgr32.h>

#if defined(__MINGW32__)
// MinGW's cfgmgr32.h has the types of these Windows 8 functions but not the functions.
extern "C" {
DECLSPEC_IMPORT CONFIGRET WINAPI CM_Register_Notification(PCM_NOTIFY_FILTER filter, PVOID context,
                                                          PCM_NOTIFY_CALLBACK callback,
                                                          PHCMNOTIFICATION notification);
DECLSPEC_IMPORT CONFIGRET WINAPI CM_Unregister_Notification(HCMNOTIFICATION notification);
}
#endif

namespace {

// The device interface class of every HID collection.
const GUID HID_INTERFACE_CLASS = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

} // namespace

struct DeviceChangeWatch::Impl
{
    std::function<void()> on_change;
    HCMNOTIFICATION registration = nullptr;

    static DWORD CALLBACK notified(HCMNOTIFICATION, PVOID context, CM_NOTIFY_ACTION action,
                                   PCM_NOTIFY_EVENT_DATA, DWORD)
    {
        if (action == CM_NOTIFY_ACTION_DEVICEINTERFACEARRIVAL ||
            action == CM_NOTIFY_ACTION_DEVICEINTERFACEREMOVAL) {
            static_cast<Impl *>(context)->on_change();
        }
        return ERROR_SUCCESS;
    }
};

DeviceChangeWatch::DeviceChangeWatch(std::function<void()> on_change)
    : impl(std::make_unique<Impl>())
{
    impl->on_change = std::move(on_change);
    CM_NOTIFY_FILTER filter = {};
    filter.cbSize = sizeof filter;
    filter.FilterType = CM_NOTIFY_FILTER_TYPE_DEVICEINTERFACE;
    filter.u.DeviceInterface.ClassGuid = HID_INTERFACE_CLASS;
    if (CM_Register_Notification(&filter, impl.get(), &Impl::notified, &impl->registration) !=
        CR_SUCCESS) {
        impl->registration = nullptr;
    }
}

DeviceChangeWatch::~DeviceChangeWatch()
{
    // Waits for a callback under way; none comes afterwards.
    if (impl->registration != nullptr) {
        CM_Unregister_Notification(impl->registration);
    }
}

bool DeviceChangeWatch::active() const
{
    return impl->registration != nullptr;
}

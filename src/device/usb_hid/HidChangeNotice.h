#pragma once

#include "usb_hid/HidBackend.h"

#include <functional>
#include <memory>

// The subscribers of a backend's plug and unplug news, and how the backend tells them.
// Thread-safe. A subscription may outlive the notice.
class HidChangeNotice
{
public:
    HidChangeNotice();

    std::unique_ptr<HidBackend::ChangeWatch> subscribe(std::function<void()> on_change);
    // Calls every subscriber on this thread.
    void notify() const;
    // notify() for a caller that may outlive this notice (nothing once it is gone).
    std::function<void()> notifier() const;

private:
    struct State;
    class Subscription;

    std::shared_ptr<State> state;
};

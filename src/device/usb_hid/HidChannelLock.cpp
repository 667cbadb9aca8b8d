/*
 * A recursive lock built on a mutex and a condition variable. owner_ and depth_ record who holds
 * it and how many times. waiting_ counts the threads blocked in lock(), so that lockYielding()
 * defers to them.
 */
#include "usb_hid/HidChannelLock.h"

void HidChannelLock::lock()
{
    std::unique_lock<std::mutex> guard(mutex_);
    const std::thread::id me = std::this_thread::get_id();
    if (owner_ == me) {
        ++depth_;
        return;
    }
    ++waiting_;
    released_.wait(guard, [this] { return depth_ == 0; });
    --waiting_;
    owner_ = me;
    depth_ = 1;
}

void HidChannelLock::unlock()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (--depth_ > 0) {
            return;
        }
        owner_ = std::thread::id();
    }
    // This wakes every waiter, because lock() and lockYielding() wait on different conditions.
    released_.notify_all();
}

void HidChannelLock::lockYielding()
{
    std::unique_lock<std::mutex> guard(mutex_);
    const std::thread::id me = std::this_thread::get_id();
    if (owner_ == me) {
        ++depth_;
        return;
    }
    released_.wait(guard, [this] { return depth_ == 0 && waiting_ == 0; });
    owner_ = me;
    depth_ = 1;
}

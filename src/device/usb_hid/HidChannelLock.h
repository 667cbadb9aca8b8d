#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// The lock of one device channel. Recursive, so a thread that holds it for a whole exchange
// may call the channel's own operations. A thread that reads in slices takes it with
// lockYielding(), which lets every thread waiting in lock() go first: a long wait for a
// report then never keeps another thread's exchange or close waiting longer than one slice.
// Meets what std::unique_lock needs (lock, unlock).
class HidChannelLock
{
public:
    HidChannelLock() = default;
    HidChannelLock(const HidChannelLock &) = delete;
    HidChannelLock &operator=(const HidChannelLock &) = delete;

    void lock();
    void unlock();
    // As lock(), but waits until no thread is waiting in lock() (unless the caller already
    // holds the lock).
    void lockYielding();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    int depth_ = 0;
    int waiting_ = 0;
};

// Held across one send and the read of its reply.
using HidExchangeLock = std::unique_lock<HidChannelLock>;

#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Hands values from a worker thread's call-back to the test thread.
template <typename T> class Mailbox
{
public:
    // Notifies while holding the lock: a waiting test may destroy the mailbox as soon as it
    // takes the value, and it can take it only after this worker has let go of the lock.
    void put(T value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        values.push_back(std::move(value));
        arrived.notify_all();
    }

    std::optional<T> take(int timeout_ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [this] { return !values.empty(); })) {
            return std::nullopt;
        }
        T value = std::move(values.front());
        values.pop_front();
        return value;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> values;
};

/*
 * Keeps one run's flags in a State shared through a shared_ptr, so every copy of a token reads and
 * sets the same flags. The flags are atomics, so plain reads need no lock. The waits sleep on one
 * condition variable under the State's mutex.
 */
#include "TestRunToken.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct TestRunToken::State
{
    std::atomic<bool> stop{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> watching{false};
    std::mutex mutex;
    std::condition_variable wake;
};

TestRunToken::TestRunToken() : state(std::make_shared<State>()) {}

void TestRunToken::requestStop() const
{
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        // Set under the mutex, so a waiter between its flag check and its sleep cannot miss the
        // notify.
        state->stop = true;
    }
    state->wake.notify_all();
}

void TestRunToken::requestClose() const
{
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->closing = true;
        // Closing implies a stop, so sleepMs and the flag waits end too.
        state->stop = true;
    }
    state->wake.notify_all();
}

bool TestRunToken::stopRequested() const
{
    return state->stop;
}

bool TestRunToken::closing() const
{
    return state->closing;
}

bool TestRunToken::finished() const
{
    return state->finished;
}

void TestRunToken::markFinished() const
{
    state->finished = true;
}

bool TestRunToken::sleepMs(int ms) const
{
    return sleepUntilFlag(ms, false);
}

bool TestRunToken::sleepUnlessClosing(int ms) const
{
    return sleepUntilFlag(ms, true);
}

bool TestRunToken::sleepUntilFlag(int ms, bool closing_only) const
{
    std::unique_lock<std::mutex> lock(state->mutex);
    const std::atomic<bool> &flag = closing_only ? state->closing : state->stop;
    // wait_for with a predicate returns that predicate, so the result is true only when the time
    // ran out with the flag still clear. An ms of zero or less just checks the flag once.
    return !state->wake.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0),
                                 [&flag] { return flag.load(); });
}

bool TestRunToken::waitWhileSet(const std::atomic<bool> &flag) const
{
    std::unique_lock<std::mutex> lock(state->mutex);
    state->wake.wait(lock, [this, &flag] { return !flag || state->stop; });
    return !state->stop;
}

bool TestRunToken::sleepUntilSet(const std::atomic<bool> &flag, int ms) const
{
    std::unique_lock<std::mutex> lock(state->mutex);
    state->wake.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0),
                         [this, &flag] { return flag || state->stop; });
    // Also true when the time ran out with flag still clear; the caller reads flag itself to tell
    // the two apart.
    return !state->stop;
}

void TestRunToken::wake() const
{
    {
        // Taken once: a waiter between its look at the flag and its sleep misses no wake-up.
        const std::lock_guard<std::mutex> lock(state->mutex);
    }
    state->wake.notify_all();
}

void TestRunToken::setWatching(bool watching) const
{
    state->watching = watching;
}

bool TestRunToken::watching() const
{
    return state->watching;
}

#pragma once

#include <atomic>
#include <memory>

// The stop flags of one test run, shared by the thread that runs it and the GUI thread that
// may stop it. Copies refer to the same run. A default-made token belongs to no thread: it is
// stopped only through its own copies (the GUI thread's exchanges use one).
//
// stop: the user stopped the run (or a newer run replaced it); the run sends nothing more
// and ends quietly. closing: the window is closing; every wait ends at once.
class TestRunToken
{
public:
    TestRunToken();

    // Any thread. Wakes a sleepMs of this run.
    void requestStop() const;
    // Any thread; also requests the stop.
    void requestClose() const;

    bool stopRequested() const;
    bool closing() const;
    // Whether the thread of this run has ended (false for a token that never ran).
    bool finished() const;

    // Sleeps up to ms; true when the time passed, false as soon as a stop was requested.
    bool sleepMs(int ms) const;
    // As sleepMs, but only the window's closing cuts the sleep short.
    bool sleepUnlessClosing(int ms) const;

    // Waits while flag is set, without a time limit; false as soon as a stop was requested.
    // Whoever clears the flag calls wake() afterwards (a pause such as an open question).
    bool waitWhileSet(const std::atomic<bool> &flag) const;
    // Sleeps up to ms or until flag is set (whoever sets it calls wake() afterwards); false as
    // soon as a stop was requested.
    bool sleepUntilSet(const std::atomic<bool> &flag, int ms) const;
    // Any thread: wakes waitWhileSet and sleepUntilSet to look at their flag again.
    void wake() const;

    // The run's thread: it only watches a board left working, until a stop (or its loss).
    void setWatching(bool watching) const;
    bool watching() const;

    // Copies of one token are the same run.
    bool operator==(const TestRunToken &other) const { return state == other.state; }

private:
    friend class TestThreadRunner;
    struct State;

    void markFinished() const;
    bool sleepUntilFlag(int ms, bool closing_only) const;

    std::shared_ptr<State> state;
};

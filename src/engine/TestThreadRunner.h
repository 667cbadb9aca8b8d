#pragma once

#include "TestRunToken.h"

#include <QString>

#include <functional>
#include <thread>
#include <vector>

// The background threads of the test controllers on one device channel. The RF test dialog
// owns one runner, so at most one test thread works on the channel at any time:
//
//   run_token = face->test_runner.start("bluetooth_rf_test", [this](const TestRunToken &run) {
//       runRfTest(run);
//   });
//   ...
//   run_token.requestStop();   // GUI thread: the panel is idle at once, the thread ends soon
//
// start() returns at once. It asks every earlier run to stop, and the new job begins only once
// the earlier threads have ended, so a Start pressed while a stopped run is still finishing
// waits for it instead of working beside it. A job looks at its token before each exchange
// and in each wait (see TestExchange, TestRunToken::sleepMs) and returns soon after a stop.
//
// shutdown() (the window is closing) marks every run closing and joins all threads; nothing
// starts after it. A job must therefore never wait for the GUI thread (no blocking queued
// call); its signals are queued. start, requestStopAll and shutdown: GUI thread.
class TestThreadRunner
{
public:
    using Job = std::function<void(const TestRunToken &run)>;

    TestThreadRunner() = default;
    TestThreadRunner(const TestThreadRunner &) = delete;
    TestThreadRunner &operator=(const TestThreadRunner &) = delete;
    ~TestThreadRunner();

    // Starts job on a new thread named name after the earlier runs ended; returns the new
    // run's token (already stopped after shutdown, the job then never runs).
    TestRunToken start(const QString &name, Job job);
    void requestStopAll();
    // Whether any run's thread has not ended yet.
    bool isRunning() const;
    // Whether any run's thread is at work: not ended, and not only watching (setWatching).
    bool isWorking() const;
    void shutdown();

private:
    void forgetFinished();

    std::thread last_thread;
    std::vector<TestRunToken> runs;
    bool shut_down = false;
};

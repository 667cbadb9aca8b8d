#include "TestThreadRunner.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A job that works until its run is stopped, counting how many jobs work at once.
struct Overlap
{
    std::atomic<int> working{0};
    std::atomic<int> most{0};
    std::atomic<int> started{0};

    TestThreadRunner::Job job()
    {
        return [this](const TestRunToken &run) {
            ++started;
            const int now = ++working;
            most = std::max(most.load(), now);
            while (run.sleepMs(5)) {
            }
            // Still busy for a while after the stop, as a sequence finishing its exchange.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            --working;
        };
    }
};

TEST(TestThreadRunner, NewStartWaitsForTheStoppedRunAndNeverOverlaps)
{
    Overlap overlap;
    TestThreadRunner runner;
    const TestRunToken first = runner.start(QStringLiteral("first"), overlap.job());
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlap.started == 1; }, 2000));
    // Started again at once, as a user pressing Stop then Start.
    const TestRunToken second = runner.start(QStringLiteral("second"), overlap.job());
    const TestRunToken third = runner.start(QStringLiteral("third"), overlap.job());
    EXPECT_TRUE(first.stopRequested());
    EXPECT_TRUE(second.stopRequested());
    EXPECT_FALSE(third.stopRequested());
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlap.working == 1 && first.finished(); }, 2000));
    EXPECT_EQ(overlap.most, 1);
    // The replaced run never began its job.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.finished(); }, 2000));
    EXPECT_EQ(overlap.started, 2);
    EXPECT_TRUE(runner.isRunning());
    third.requestStop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runner.isRunning(); }, 2000));
}

TEST(TestThreadRunner, ShutdownEndsLongWaitsAtOnceAndStartsNothingAfter)
{
    TestThreadRunner runner;
    std::atomic<bool> woke_early{false};
    runner.start(QStringLiteral("waiting"), [&](const TestRunToken &run) {
        // Only the closing window may cut this wait short (a wait that a user stop keeps).
        woke_early = !run.sleepUnlessClosing(60000);
    });
    QTest::qWait(20);
    const Clock::time_point begin = Clock::now();
    runner.shutdown();
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(1));
    EXPECT_TRUE(woke_early);
    bool ran = false;
    const TestRunToken late =
        runner.start(QStringLiteral("late"), [&](const TestRunToken &) { ran = true; });
    EXPECT_TRUE(late.closing());
    EXPECT_FALSE(runner.isRunning());
    EXPECT_FALSE(ran);
}

} // namespace

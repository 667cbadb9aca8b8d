#pragma once

#include "rf_test/TestRunToken.h"

#include <QByteArray>

#include <atomic>
#include <functional>

class RfTestDlg;

// The auto-open loop that a test controller's auto thread runs: while keep_running is set and
// the run is not stopped, it searches the matching devices, opens the first one that opens and
// answers the device information (a device that opens but does not answer is closed before
// the next is tried), shows it opened with its name and information, sets the status to ready
// and runs test on this thread; once the device is gone from the search it closes it, shows it
// closed, clears the information, sets the status to lost and empties both logs, and waits for
// the next board. Passes are 10 ms apart, so waiting for a board does not keep a processor core
// busy. When the loop ends with a device open, the device is closed and shown closed, and the
// status becomes "not open".
//
//   void Panel::runRfAutoTest(const TestRunToken &run)
//   {
//       AutoOpenLoop::run(face, run, auto_start, [this](const TestRunToken &r) { autoRfTest(r); });
//   }
//
// The test runs once per arrival of a board. Runs on the auto thread; reaches the widgets only
// through the dialog's signals and the thread-safe status.
class AutoOpenLoop final
{
public:
    static constexpr int PASS_PAUSE_MS = 10;

    using Test = std::function<void(const TestRunToken &run)>;

    AutoOpenLoop() = delete;

    static void run(RfTestDlg *face, const TestRunToken &run, const std::atomic<bool> &keep_running,
                    const Test &test);

private:
    static void loseDevice(RfTestDlg *face, QByteArray &open_path);
    static bool openFirstAnswering(RfTestDlg *face, int count, QByteArray &open_path);
};

#pragma once

#include "rf_test/TestExchange.h"
#include "rf_test/TestRunToken.h"

#include <QObject>
#include <QString>

#include <atomic>

class QLineEdit;
class RfTestDlg;

// What the Bluetooth and 2.4G controllers share: the running state, the Start button's split
// into the auto-open and hand-open paths, the stop question, the test threads and the
// test-over message, and the rules that store a changed setting.
//
// Threads: a hand-started test runs on the thread named test_thread_name, the auto test on
// auto_thread_name, both through the dialog's test runner; everything else here runs on the
// GUI thread, except sendStopMeg(run), which a test thread calls.
class RfTestController : public QObject
{
    Q_OBJECT

public:
    static constexpr int CMD_RPT_TIMEOUT_MS = TestExchange::CMD_RPT_TIMEOUT_MS;
    static constexpr int AUTO_OPEN_WAIT_S = 1;

    // A test or the auto test runs. Written on the GUI thread only.
    std::atomic<bool> run_state{false};
    // The auto test's loop goes on while set.
    std::atomic<bool> auto_start{false};

    bool isBusy() const;
    void setStopAskView();

    // Buttons and run control (GUI thread).
    void startBtClicked();
    virtual void dealStopAskCallBack(bool answer) = 0;
    // The running state ends: the run is marked stopped, the panel is idle.
    virtual void setStopTest();
    // Emits the page's test-over signal now (GUI thread).
    void sendStopMeg();
    void startTestThread();
    void startAutoTestThread();
    void stopAutoTestThread();

    // Panel looks.
    virtual void reflashStartBtView() = 0;
    virtual void reflashEnable() = 0;

    // Sequences; run is the calling thread's run.
    virtual void runRfTest(const TestRunToken &run) = 0;
    void runRfAutoTest(const TestRunToken &run);
    virtual void autoRfTest(const TestRunToken &run) = 0;

protected:
    // test_overed: the dialog's emitter of this page's test-over signal.
    RfTestController(RfTestDlg *face, const QString &test_thread_name,
                     const QString &auto_thread_name, void (RfTestDlg::*test_overed)());

    // The Start button's two paths: with the auto-open loop, or on the opened device.
    virtual void autoOpenModeStart() = 0;
    virtual void handOpenModeStart() = 0;
    // From a test thread: the test is over, unless the user stopped the run meanwhile.
    void sendStopMeg(const TestRunToken &run);

    // Stores a combo box's or check box's new value when it differs from its field.
    void storeIndex(std::atomic<int> &field, const char *key, int index);
    void storeFlag(std::atomic<bool> &field, const char *key, bool checked);
    // The rule of the number edits: a passing, non-empty, different value is stored; true then.
    bool storeNumber(QLineEdit *edit, const QString &text, std::atomic<int> &field, const char *key,
                     int min, int max, int max_len);

    RfTestDlg *face;
    TestExchange exchanger;
    // The run this controller started last.
    TestRunToken run_token;

private:
    const QString test_thread_name;
    const QString auto_thread_name;
    void (RfTestDlg::*const test_overed)();
};

#pragma once

#include "DeviceInfo.h"
#include "EngineLog.h"
#include "EngineSettings.h"
#include "rf_test/RunResult.h"
#include "usb_hid/HidBackend.h"

#include <QObject>
#include <QString>

#include <memory>

class HidBackend;
class HidDeviceControl;
class RunRecord;
class TestRunToken;
struct RunContext;

// The test runs of one board, without widgets: the Bluetooth and 2.4G exchange sequences,
// their waits (end report of a counted transmission, the 2.4G receive count-down with its
// pause while a stop question is open), stop and the stop question's effects, Read Rx Cnt, and
// auto-open mode (search, open, device information, test, loss). One engine per board; engines
// on different boards share nothing and may run at the same time.
//
// Use:
//   auto backend = std::make_shared<HidapiBackend>();       // or a SimBackend
//   RfEngine engine(backend);                               // owns its channel
//   engine.openDevice(path);                                // opens and reads the information
//   QObject::connect(&engine, &RfEngine::testLogged, ...);  // emitted on this thread
//   QObject::connect(&engine, &RfEngine::resultReady, ...);
//   EngineSettings settings;                                // the panel values
//   settings.family = EngineSettings::Family::Rf24g;
//   settings.rf24g.rf_mode = Rf24gSettings::RX_MODE;
//   engine.start(settings);                                 // returns at once
//   ...                                                     // runEnded() when it is over
//   engine.stop();                                          // or end a run that goes on
// Auto-open mode: startAutoOpen(settings) searches usb_vid/usb_pid/usb_filter, opens a board,
// reads its information and runs the test once per arrival; stopAutoOpen() ends it.
// Tests of a run: a channel sweep (settings.sweep_channels) runs the test once per channel, a
// counted Bluetooth transmission once per repetition (tx_cont), on each channel; each test has
// its own record and resultReady. runEnded comes once, after the last test or the stop.
//
// The board is left idle whenever the run can: a test that fails after its commands reached
// the board is ended with the family's end command (LE Test End, the 2.4G end command), unless
// the board is gone; each record tells what the run left the board doing (board_state). A
// hand-open test without an end of its own watches for the board's loss while it works, and
// ends as failed within LOSS_CHECK_MS of it.
//
// One order of events: the last lines of a test and its record come from whoever took its end,
// the run finishing it or a stop; a stop that finds the test finished leaves it as it was, so
// the record says what the board reported and the log shows the same.
//
// A run works on a thread of its own; the operations below return at once, except stop(),
// confirmStop() and readRxCount(), which make their exchanges on the calling thread (every
// exchange holds the channel's lock, so they never interleave with the run's). Operations: one
// controlling thread, the thread the engine lives on, which runs an event loop: every signal is
// emitted there, in the order the events were made, whichever thread made them (so a log entry
// reaches its receiver shortly after it was made; deliverEvents() hands over the pending ones
// at once).
class RfEngine : public QObject
{
    Q_OBJECT

public:
    // The engine owns a channel over backend.
    explicit RfEngine(std::shared_ptr<HidBackend> backend, QObject *parent = nullptr);
    // The engine works on a channel someone else owns and keeps open (the window's).
    explicit RfEngine(HidDeviceControl &channel, QObject *parent = nullptr);
    // Ends every run and joins its thread.
    ~RfEngine() override;

    // Registers the types the signals carry (idempotent).
    static void registerTypes();

    HidDeviceControl &channel();

    // Opens path (closing what was open) and reads the device information; the board's
    // identity goes into later results. ok false when it did not open or answer.
    DeviceInfoDatas openDevice(const QByteArray &path);
    // For a channel opened by someone else: the identity that later results carry.
    void setDeviceIdentity(const QByteArray &path, const DeviceVersionDatas &info);
    void closeDevice();

    // The settings that stop(), confirmStop() and readRxCount() use; a run keeps those it
    // started with, except the two display flags of the Bluetooth receive test.
    void setSettings(const EngineSettings &settings);

    // Starts one run on the open device. False (nothing started) without an open device.
    bool start(const EngineSettings &settings);
    // A run was started and has not ended (also while the board transmits, receives or sends
    // a carrier after its set-up, until stop()).
    bool isRunning() const;
    // Whether Stop on the current run asks the user first (a counted transmission, a 2.4G
    // receive); then confirmStop() does what Yes does.
    bool stopNeedsQuestion() const;
    // Stop without a question: the stop exchange of the mode (LE Test End, Reset, the 2.4G end
    // command, the receive count), then the run ends. A run in its set-up ends as stopped.
    void stop();
    // The stop question opened or closed: a 2.4G receive count-down pauses while it is open.
    void setStopQuestionOpen(bool open);
    // Yes to the stop question: the run ends as stopped by the user (a 2.4G receive reads its
    // count first); nothing when the run ended meanwhile.
    void confirmStop();
    // Ends the run without any exchange (the device was closed).
    void halt();
    // Bluetooth receive (Read Rx Cnt): LE Test End with the count, RSSI, then the receive test
    // again. Waits for a run still setting the receive test up. False when an exchange failed;
    // in hand-open mode the run has then ended.
    bool readRxCount();

    // Auto-open mode, with the settings' ids, filter and test.
    void startAutoOpen(const EngineSettings &settings);
    // Ends auto-open mode: the loop closes the board it opened (no stop exchange is sent).
    void stopAutoOpen();
    bool autoOpenRunning() const;
    // GUI thread. While held, a board that arrives in auto-open mode is opened and identified
    // but waits for its test until the hold is released (or auto-open mode stopped).
    void holdAutoOpenTests(bool hold);

    // Emits now the events made so far (on the engine's thread, e.g. right after stop()).
    void deliverEvents();
    // Whether a thread of this engine is at work: setting a test up, finishing one, or still
    // ending after a stop. A run that only watches a board left working until Stop does not
    // count.
    bool threadsRunning() const;
    // Ends every run and joins the threads (the window closes); nothing starts afterwards.
    void shutdown();

    // Milliseconds the end of a counted Bluetooth transmission is waited for.
    static int leEndWaitMs(const BluetoothSettings &settings);

signals:
    void testLogged(const TestLogEntry &entry);
    void commLogged(const CommLogEntry &entry);
    // Auto-open mode found, opened and proved a board.
    void deviceOpened(const QString &name, const QByteArray &path, const DeviceVersionDatas &info);
    // Auto-open mode closed its board: lost (status -2) or auto-open ended (status -1). Stopping
    // auto-open mode lets a test that is under way end now: a counted transmission's wait for
    // its end report is cut short, and a test cut short gets its end command.
    void deviceClosed(int status);
    // Auto-open mode could not open a matching board (reported once per board; the board is
    // tried again about once a second); error tells why (a refusal for permission).
    void openFailed(const QString &name, const QByteArray &path, const HidOpenError &error);
    // The 2.4G receive count-down: seconds remaining of total; remaining -1 clears it.
    void countDown(int remaining, int total);
    // A hand-open run ended by itself or through a stop: the panel is idle again.
    void runEnded(const RunResult &result);
    // A run's record is complete (hand-open and every auto-open run).
    void resultReady(const RunResult &result);

private:
    enum class TestEnd
    {
        Owned,   // the run finished the test: its record is to be handed on
        Stopped, // a stop took the test (or the run was stopped before it began)
    };

    // Under the exchange lock, for a stop on the controlling thread: claims the current test's
    // end for own, stops the run (stop_run) and ends its waits. The test's record when its end
    // is own's; nothing when the run finished the test meanwhile.
    std::shared_ptr<RunRecord> claimForStop(const TestRunToken &own, bool stop_run);
    // Ends the counted transmission's wait and the receive count-down; a stop does so once it
    // took the test's end (or found it taken), so the run never sees a wait cut short first.
    void endWaits();
    // The stopper took the test's end: runEnded (auto-open mode: resultReady) with its record,
    // after the log entries made so far; the panel is idle at once.
    void endRun(const std::shared_ptr<RunRecord> &record, const EngineSettings &s);
    // On the engine's thread: resultReady (when deliver) and runEnded.
    void emitEnd(const RunResult &result, bool deliver);
    void deliver(RunRecord &record);
    // The run's tests in order on the run's thread: each channel of a sweep, each repetition
    // of a counted Bluetooth transmission; a failed repetition ends its channel's, a lost board
    // the run. first: the first test's record, made when the run was started. Gives the last
    // test's record.
    std::shared_ptr<RunRecord> runTests(const TestRunToken &run, const EngineSettings &settings,
                                        bool auto_mode, const std::shared_ptr<RunRecord> &first);
    // One test: its sequence, then for a test without an end of its own the time it works
    // (workOnItsOwn); a failed test or one that stopping auto-open mode cut short gets the end
    // command.
    TestEnd runTest(const RunContext &ctx, const EngineSettings &s, int dwell_ms, bool auto_mode,
                    bool continued);
    // A test that works on its own: for dwell_ms (a sweep's time per channel) and then ended as
    // Stop ends it; with dwell_ms negative, in hand-open mode until a stop; in both watching
    // for the board's loss. Auto-open mode leaves it to the board's leaving.
    void workOnItsOwn(const RunContext &ctx, const EngineSettings &s, int dwell_ms, bool auto_mode);
    static EngineSettings firstTestSettings(const EngineSettings &settings);
    // Tests per channel: tx_cont for a counted Bluetooth transmission, else one.
    static int repetitions(const EngineSettings &settings);

    struct State;
    std::unique_ptr<State> d;
};

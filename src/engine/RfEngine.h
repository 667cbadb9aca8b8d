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
// Channel sweep: with settings.sweep_channels set, a start (or each arrival in auto-open mode)
// runs the test once per channel, each with its own resultReady; runEnded comes once, after
// the last channel or the stop.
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

    // Emits now the events made so far (on the engine's thread, e.g. right after stop()).
    void deliverEvents();
    // Whether a thread of this engine has not ended yet (a stopped run may still be finishing).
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
    // Auto-open mode closed its board: lost (status -2) or auto-open ended (status -1).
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
    // The run is over: idle at once; runEnded and resultReady follow the log entries emitted so
    // far (queued on this object's thread).
    void endRun(const std::shared_ptr<RunRecord> &record);
    // On the engine's thread: resultReady (when deliver) and runEnded with the record.
    void emitEnd(const std::shared_ptr<RunRecord> &record, bool deliver);
    // The run's test once on each channel of settings.sweep_channels, in order, on the run's
    // thread: each channel's record is handed on with resultReady as it is finished; a test
    // without an end works for sweep_dwell_ms and is then ended as Stop ends it. A stop ends
    // the sweep (its own record is the one of the channel it cut short). Gives the last
    // channel's record.
    std::shared_ptr<RunRecord> runSweep(const TestRunToken &run, const EngineSettings &settings,
                                        bool no_stop);

    struct State;
    std::unique_ptr<State> d;
};

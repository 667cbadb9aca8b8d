#include "RfEngine.h"

#include "AutoOpenLoop.h"
#include "BluetoothRun.h"
#include "ChannelSweep.h"
#include "EngineLogger.h"
#include "Rf24gRun.h"
#include "RunRecord.h"
#include "TestExchange.h"
#include "TestThreadRunner.h"
#include "language/view_str.h"
#include "usb_hid/HidDeviceControl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Pause between a board's identification in auto-open mode and the start of its test.
constexpr int AUTO_OPEN_WAIT_MS = 1000;
// Step of the wait for a run's set-up before Read Rx Cnt.
constexpr int SET_UP_POLL_MS = 5;

// Every event goes through the engine's own thread, so that whatever thread made it, each
// receiver gets them in the order they were made.
void post(RfEngine *engine, std::function<void()> emit_event)
{
    QMetaObject::invokeMethod(engine, std::move(emit_event), Qt::QueuedConnection);
}

bool isBluetooth(const EngineSettings &s)
{
    return s.family == EngineSettings::Family::Bluetooth;
}

} // namespace

struct RfEngine::State
{
    State(RfEngine *engine, std::unique_ptr<HidDeviceControl> owned, HidDeviceControl &channel)
        : own_channel(std::move(owned)), channel(channel),
          logger(
              [engine](const TestLogEntry &entry) {
                  post(engine, [engine, entry] { emit engine->testLogged(entry); });
              },
              [engine](const CommLogEntry &entry) {
                  post(engine, [engine, entry] { emit engine->commLogged(entry); });
              }),
          exchanger(channel, logger), bluetooth(exchanger, logger),
          rf24g(exchanger, logger, flags, [engine](int remaining, int total) {
              post(engine,
                   [engine, remaining, total] { emit engine->countDown(remaining, total); });
          })
    {}

    std::unique_ptr<HidDeviceControl> own_channel;
    HidDeviceControl &channel;
    EngineLogger logger;
    TestExchange exchanger;
    Rf24gRun::Flags flags;
    BluetoothRun bluetooth;
    Rf24gRun rf24g;
    // Declared last: its threads use everything above and are joined first.
    TestThreadRunner runner;

    mutable std::mutex mutex;
    EngineSettings settings;     // what the controlling thread set last
    EngineSettings run_settings; // what the current test started with
    QByteArray device_path;
    DeviceVersionDatas device_info;
    // The record of the current test.
    std::shared_ptr<RunRecord> record;
    // Auto-open mode: the record of the board that is receiving now. Its count is read while
    // the board stays (Read Rx Cnt), so the record is handed on when the board leaves.
    std::shared_ptr<RunRecord> receiving_record;

    // The run this engine started last (controlling thread).
    TestRunToken token;
    std::atomic<bool> run_state{false};
    std::atomic<bool> auto_start{false};
    std::atomic<bool> auto_hold{false};
    // The current run's sequence is still setting the board up.
    std::atomic<bool> setting_up{false};
    // The set-up ended and the board works on its own until a stop.
    std::atomic<bool> steady{false};

    // The settings of the running test for a stop or Read Rx Cnt: the run's, with the display
    // flags the panel shows now.
    EngineSettings stopSettings() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        EngineSettings s = run_settings;
        s.bluetooth.rx_rssi = settings.bluetooth.rx_rssi;
        s.bluetooth.rx_only_view_read = settings.bluetooth.rx_only_view_read;
        return s;
    }

    std::shared_ptr<RunRecord> makeRecord(const EngineSettings &s) const
    {
        return std::make_shared<RunRecord>(s, device_path, device_info);
    }

    // The next test of a run: its settings are the ones a stop uses, with a record of its own.
    std::shared_ptr<RunRecord> beginTest(const EngineSettings &s)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        run_settings = s;
        record = makeRecord(s);
        return record;
    }

    std::shared_ptr<RunRecord> currentRecord()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!record) {
            record = makeRecord(run_settings);
        }
        return record;
    }

    // The sequence of the test's family and mode; true when the test is over. The later tests
    // of a run continue it (a stop question opened meanwhile stays open).
    bool runSequence(const RunContext &ctx, const EngineSettings &s, bool continued)
    {
        if (isBluetooth(s)) {
            return bluetooth.runTest(ctx, s.bluetooth);
        }
        if (s.rf24g.rf_mode == Rf24gSettings::RX_MODE && !continued) {
            flags.stop_ask = false;
        }
        return rf24g.runTest(ctx, s.rf24g, s.time_scale);
    }

    // The exchange that ends the mode's test on the board, as Stop sends it: LE Test End, the
    // receive count, Reset, the 2.4G end command. Nothing for a counted transmission.
    void stopExchange(const RunContext &ctx, const EngineSettings &s)
    {
        if (isBluetooth(s)) {
            switch (s.bluetooth.rf_mode) {
            case BluetoothSettings::TX_MODE:
                if (s.bluetooth.tx_pk_num == 0) {
                    bluetooth.setLeEnd(ctx, s.bluetooth);
                }
                break;
            case BluetoothSettings::RX_MODE:
                bluetooth.readRxCount(ctx, s.bluetooth);
                break;
            case BluetoothSettings::CARRIER_MODE:
                bluetooth.setReset(ctx, s.bluetooth, false);
                break;
            default:
                break;
            }
        } else if (s.rf24g.rf_mode == Rf24gSettings::RX_MODE) {
            rf24g.setEnd(ctx, s.rf24g, true);
        } else if (s.rf24g.rf_mode != Rf24gSettings::TX_MODE || s.rf24g.tx_count == 0) {
            rf24g.setEnd(ctx, s.rf24g);
        }
    }

    // The family's end command, for a test that failed or was cut short after its commands
    // reached the board, unless the board is gone. Its own token: once the test's end is
    // taken, nothing but the board may keep it from going out.
    void endOnBoard(RunRecord &record, const EngineSettings &s)
    {
        if (!record.touched() || record.boardState() == RunResult::BoardState::Unreachable) {
            return;
        }
        const TestRunToken own;
        const RunContext ctx{own, record, false};
        if (isBluetooth(s)) {
            bluetooth.endTest(ctx, s.bluetooth);
        } else {
            rf24g.setEnd(ctx, s.rf24g);
        }
    }

    void note(const LogLine &line)
    {
        exchanger.underLock([this, &line] { logger.note(line); });
    }
};

RfEngine::RfEngine(std::shared_ptr<HidBackend> backend, QObject *parent) : QObject(parent)
{
    registerTypes();
    auto owned = std::make_unique<HidDeviceControl>(std::move(backend));
    HidDeviceControl &channel = *owned;
    d = std::make_unique<State>(this, std::move(owned), channel);
}

RfEngine::RfEngine(HidDeviceControl &channel, QObject *parent)
    : QObject(parent), d(std::make_unique<State>(this, nullptr, channel))
{
    registerTypes();
}

RfEngine::~RfEngine()
{
    shutdown();
}

void RfEngine::registerTypes()
{
    qRegisterMetaType<TestLogEntry>("TestLogEntry");
    qRegisterMetaType<CommLogEntry>("CommLogEntry");
    qRegisterMetaType<RunResult>("RunResult");
    qRegisterMetaType<DeviceVersionDatas>("DeviceVersionDatas");
    qRegisterMetaType<EngineSettings>("EngineSettings");
}

HidDeviceControl &RfEngine::channel()
{
    return d->channel;
}

DeviceInfoDatas RfEngine::openDevice(const QByteArray &path)
{
    if (!d->channel.dev_ctrl.open(path)) {
        return DeviceInfoDatas();
    }
    const DeviceInfoDatas info = readDeviceInfo(d->channel);
    setDeviceIdentity(path, info.datas);
    return info;
}

void RfEngine::setDeviceIdentity(const QByteArray &path, const DeviceVersionDatas &info)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->device_path = path;
    d->device_info = info;
}

void RfEngine::closeDevice()
{
    halt();
    d->channel.close_device();
}

void RfEngine::setSettings(const EngineSettings &settings)
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    d->settings = settings;
}

bool RfEngine::start(const EngineSettings &settings)
{
    if (!d->channel.isOpen()) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(d->mutex);
        d->settings = settings;
    }
    d->logger.setPauseMs(settings.log_pause_ms);
    d->flags.stop_ask = false;
    d->flags.tx_wait_flag = false;
    d->flags.rx_wait_flag = false;
    d->steady = false;
    d->setting_up = true;
    d->run_state = true;
    // The first test's record is there at once: a stop before the run's thread begins ends it.
    const std::shared_ptr<RunRecord> first = d->beginTest(firstTestSettings(settings));
    const QString name =
        isBluetooth(settings) ? QStringLiteral("bluetooth_rf_test") : QStringLiteral("rf_24g_test");
    d->token = d->runner.start(name, [this, settings, first](const TestRunToken &run) {
        const std::shared_ptr<RunRecord> last = runTests(run, settings, false, first);
        d->setting_up = false;
        // A run whose last test a stop took is ended by that stop.
        if (last && last->endOwnedBy(run)) {
            const RunResult result = last->finish();
            post(this, [this, run, result] {
                // Only the current run's end makes the engine idle.
                if (d->token == run) {
                    d->run_state = false;
                }
                emitEnd(result, false);
            });
        }
    });
    return true;
}

bool RfEngine::isRunning() const
{
    return d->run_state;
}

bool RfEngine::stopNeedsQuestion() const
{
    const std::lock_guard<std::mutex> lock(d->mutex);
    const EngineSettings &s = d->run_settings;
    if (isBluetooth(s)) {
        return s.bluetooth.rf_mode == BluetoothSettings::TX_MODE && s.bluetooth.tx_pk_num > 0;
    }
    return s.rf24g.rf_mode == Rf24gSettings::RX_MODE ||
           (s.rf24g.rf_mode == Rf24gSettings::TX_MODE && s.rf24g.tx_count > 0);
}

void RfEngine::stop()
{
    if (!d->run_state) {
        return;
    }
    const EngineSettings s = d->stopSettings();
    d->exchanger.underLock([this, &s] {
        const TestRunToken own;
        const std::shared_ptr<RunRecord> record = claimForStop(own, true);
        if (!record) {
            return;
        }
        d->stopExchange(RunContext{own, *record}, s);
        // A stop exchange that failed may have left the board in its test.
        if (record->failed()) {
            d->endOnBoard(*record, s);
        }
        if (!d->steady) {
            record->stopped();
        }
        endRun(record, s);
    });
}

void RfEngine::setStopQuestionOpen(bool open)
{
    d->flags.stop_ask = open;
    if (!open) {
        d->token.wake();
    }
}

void RfEngine::confirmStop()
{
    d->flags.stop_ask = false;
    d->token.wake();
    // The test may have ended by itself while the question was open.
    if (!d->run_state) {
        return;
    }
    const EngineSettings s = d->stopSettings();
    d->exchanger.underLock([this, &s] {
        const TestRunToken own;
        // Auto-open mode goes on with the next board.
        const std::shared_ptr<RunRecord> record = claimForStop(own, !d->auto_start);
        // Otherwise the test ended by itself meanwhile (its end report or count came).
        if (!record) {
            return;
        }
        if (!isBluetooth(s) && s.rf24g.rf_mode == Rf24gSettings::RX_MODE &&
            !d->rf24g.setEnd(RunContext{own, *record}, s.rf24g, true)) {
            d->endOnBoard(*record, s);
        }
        record->stopped();
        d->logger.note(
            {LogSpan{QString(), (200 << 16) | (127 << 8), view_str::TEST_USER_STOP_STR}});
        endRun(record, s);
    });
}

void RfEngine::halt()
{
    if (!d->run_state) {
        d->token.requestStop();
        endWaits();
        return;
    }
    const EngineSettings s = d->stopSettings();
    d->exchanger.underLock([this, &s] {
        const TestRunToken own;
        if (const std::shared_ptr<RunRecord> record = claimForStop(own, true)) {
            record->stopped();
            endRun(record, s);
        }
    });
}

bool RfEngine::readRxCount()
{
    // A run still setting the receive test up finishes first, so its LE Receiver Test never
    // follows this one's.
    while (d->setting_up && !d->token.finished() && !d->token.stopRequested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SET_UP_POLL_MS));
    }
    const EngineSettings s = d->stopSettings();
    const std::shared_ptr<RunRecord> record = d->currentRecord();
    const TestRunToken own;
    // A failed step is told here: the test goes on after a bad LE Test End reply.
    const RunContext ctx{own, *record, false, false};
    const bool ok =
        d->bluetooth.readRxCount(ctx, s.bluetooth) && d->bluetooth.rxTest(ctx, s.bluetooth, false);
    if (!ok && !d->auto_start && d->run_state) {
        d->exchanger.underLock([this, &s, &record, &own] {
            // Unless the run ended the test meanwhile (the board was lost).
            if (record->claimEnd(own)) {
                d->token.requestStop();
                d->endOnBoard(*record, s);
                endRun(record, s);
            }
        });
    }
    return ok;
}

std::shared_ptr<RunRecord> RfEngine::claimForStop(const TestRunToken &own, bool stop_run)
{
    const std::shared_ptr<RunRecord> record = d->currentRecord();
    const bool mine = record->claimEnd(own);
    // The run sends nothing after this point, so the stop's exchanges are the last ones.
    if (stop_run) {
        d->token.requestStop();
    }
    endWaits();
    return mine ? record : nullptr;
}

void RfEngine::endWaits()
{
    d->flags.tx_wait_flag = false;
    d->flags.rx_wait_flag = false;
}

void RfEngine::endRun(const std::shared_ptr<RunRecord> &record, const EngineSettings &s)
{
    const RunResult result = record->finish();
    if (!isBluetooth(s) && s.rf24g.rf_mode == Rf24gSettings::RX_MODE) {
        // The run shows no figure after the stop (its count-down looks at the stop first).
        post(this, [this, s] { emit countDown(-1, s.rf24g.rx_wait); });
    }
    if (d->auto_start) {
        post(this, [this, result] { emit resultReady(result); });
        return;
    }
    d->run_state = false;
    // Queued behind the log entries made so far.
    post(this, [this, result] { emitEnd(result, true); });
}

void RfEngine::emitEnd(const RunResult &result, bool deliver)
{
    // The record first, so that whoever counts the runs at their end has it already.
    if (deliver) {
        emit resultReady(result);
    }
    emit runEnded(result);
}

void RfEngine::deliver(RunRecord &record)
{
    const RunResult result = record.finish();
    post(this, [this, result] { emit resultReady(result); });
}

EngineSettings RfEngine::firstTestSettings(const EngineSettings &settings)
{
    return ChannelSweep::applies(settings)
               ? ChannelSweep::onChannel(settings, settings.sweep_channels.first())
               : settings;
}

int RfEngine::repetitions(const EngineSettings &settings)
{
    const BluetoothSettings &bt = settings.bluetooth;
    const bool counted =
        isBluetooth(settings) && bt.rf_mode == BluetoothSettings::TX_MODE && bt.tx_pk_num > 0;
    return counted ? std::max(1, bt.tx_cont) : 1;
}

std::shared_ptr<RunRecord> RfEngine::runTests(const TestRunToken &run,
                                              const EngineSettings &settings, bool auto_mode,
                                              const std::shared_ptr<RunRecord> &first)
{
    const bool sweep = ChannelSweep::applies(settings);
    const QVector<int> channels = sweep ? settings.sweep_channels : QVector<int>{-1};
    const int repeat = repetitions(settings);
    if (sweep) {
        // Cleared once for the whole sweep, so that the log shows every channel.
        d->exchanger.underLockUnlessStopped(run, [this] { d->logger.clearBoth(); });
    }
    std::shared_ptr<RunRecord> last;
    for (int c = 0; c < channels.size(); ++c) {
        const EngineSettings s = sweep ? ChannelSweep::onChannel(settings, channels[c]) : settings;
        for (int i = 0; i < repeat; ++i) {
            std::shared_ptr<RunRecord> record;
            // A test begins only while the run goes on: a stop between two tests finds the one
            // before taken, and the run ends with it.
            const bool begun = d->exchanger.underLockUnlessStopped(run, [&] {
                record = !last && first ? first : d->beginTest(s);
                if (sweep && i == 0) {
                    d->logger.note(ChannelSweep::channelLine(c, channels.size(), channels[c],
                                                             ChannelSweep::band(settings)));
                }
            });
            if (!begun) {
                return last;
            }
            last = record;
            const RunContext ctx{run, *record, !sweep && c == 0 && i == 0};
            if (runTest(ctx, s, sweep ? settings.sweep_dwell_ms : -1, auto_mode, c + i > 0) ==
                TestEnd::Stopped) {
                return last;
            }
            const bool receiving = auto_mode && !sweep && isBluetooth(s) &&
                                   s.bluetooth.rf_mode == BluetoothSettings::RX_MODE &&
                                   !record->failed();
            if (receiving) {
                // Nothing received yet: the record waits for the counts read until the board
                // leaves.
                const std::lock_guard<std::mutex> lock(d->mutex);
                d->receiving_record = record;
            } else {
                deliver(*record);
            }
            if (record->boardState() == RunResult::BoardState::Unreachable) {
                return last;
            }
            // A failed repetition ends its channel's repetitions.
            if (record->failed()) {
                break;
            }
        }
    }
    return last;
}

RfEngine::TestEnd RfEngine::runTest(const RunContext &ctx, const EngineSettings &s, int dwell_ms,
                                    bool auto_mode, bool continued)
{
    d->steady = false;
    d->setting_up = true;
    const bool over = d->runSequence(ctx, s, continued);
    d->setting_up = false;
    if (!ChannelSweep::applies(s) && !s.sweep_channels.isEmpty()) {
        d->exchanger.underLockUnlessStopped(ctx.run, [this] {
            d->logger.note({LogSpan{QString(), (255 << 16) | (100 << 8), view_str::SWEEP_HOP_STR}});
        });
    }
    if (!over) {
        d->steady = true;
        workOnItsOwn(ctx, s, dwell_ms, auto_mode);
    }
    if (!ctx.record.endOwnedBy(ctx.run)) {
        // No step took the test's end: it ended without a word (a mode without a test), or a
        // stop or the closing of the device cut it short. In hand-open mode the stop takes it
        // (closing the device halts the run); stopping auto-open mode takes none, and the test
        // ends here with the board put idle.
        const bool stopped = ctx.run.stopRequested();
        if ((!auto_mode && (stopped || !d->channel.isOpen())) || !ctx.record.claimEnd(ctx.run)) {
            return TestEnd::Stopped;
        }
        if (stopped) {
            ctx.record.stopped();
            d->endOnBoard(ctx.record, s);
        }
    } else if (ctx.record.failed()) {
        d->endOnBoard(ctx.record, s);
    }
    return TestEnd::Owned;
}

void RfEngine::workOnItsOwn(const RunContext &ctx, const EngineSettings &s, int dwell_ms,
                            bool auto_mode)
{
    if (auto_mode && dwell_ms < 0) {
        // Auto-open mode leaves the board working until it leaves; the loop watches for that.
        return;
    }
    ctx.run.setWatching(dwell_ms < 0);
    const TestExchange::WaitEnd end = d->exchanger.watchBoard(ctx.run, dwell_ms);
    ctx.run.setWatching(false);
    if (end == TestExchange::WaitEnd::Stopped) {
        return;
    }
    d->exchanger.underLockUnlessStopped(ctx.run, [&] {
        if (!ctx.record.claimEnd(ctx.run)) {
            return;
        }
        if (end == TestExchange::WaitEnd::Lost) {
            d->logger.boardLost();
            ctx.record.lost(QStringLiteral("Test running"));
            return;
        }
        // The channel's time is up: the test is ended as Stop ends it.
        const TestRunToken own;
        d->stopExchange(RunContext{own, ctx.record, false}, s);
    });
}

void RfEngine::startAutoOpen(const EngineSettings &settings)
{
    {
        const std::lock_guard<std::mutex> lock(d->mutex);
        d->settings = settings;
        d->run_settings = settings;
    }
    d->logger.setPauseMs(settings.log_pause_ms);
    d->channel.list_ctrl.setHidDeviceId(settings.usb_vid, settings.usb_pid, settings.usb_filter);
    d->flags.stop_ask = false;
    d->auto_start = true;
    d->run_state = true;
    const QString name = isBluetooth(settings) ? QStringLiteral("bluetooth_rf_auto_test")
                                               : QStringLiteral("rf_24g_auto_test");
    d->token = d->runner.start(name, [this, settings](const TestRunToken &run) {
        AutoOpenLoop::Events events;
        events.opened = [this](const QString &name, const QByteArray &path,
                               const DeviceVersionDatas &info) {
            setDeviceIdentity(path, info);
            post(this, [this, name, path, info] { emit deviceOpened(name, path, info); });
        };
        events.open_failed = [this](const QString &name, const QByteArray &path,
                                    const HidOpenError &error) {
            post(this, [this, name, path, error] { emit openFailed(name, path, error); });
        };
        events.closed = [this](int status) {
            std::shared_ptr<RunRecord> received;
            {
                const std::lock_guard<std::mutex> lock(d->mutex);
                received.swap(d->receiving_record);
            }
            if (received) {
                deliver(*received);
            }
            setDeviceIdentity(QByteArray(), DeviceVersionDatas());
            post(this, [this, status] { emit deviceClosed(status); });
            if (status == -2) {
                d->logger.clearBoth();
            }
        };
        events.test = [this, settings](const TestRunToken &test_run) {
            if (test_run.waitWhileSet(d->auto_hold) && test_run.sleepMs(AUTO_OPEN_WAIT_MS)) {
                runTests(test_run, settings, true, nullptr);
            }
        };
        AutoOpenLoop loop(d->channel, events);
        loop.run(run, d->auto_start);
    });
}

void RfEngine::stopAutoOpen()
{
    d->auto_start = false;
    // Stopped first: the test under way sees the stop before its wait ends.
    d->token.requestStop();
    endWaits();
    d->run_state = false;
}

void RfEngine::holdAutoOpenTests(bool hold)
{
    d->auto_hold = hold;
    if (!hold) {
        d->token.wake();
    }
}

bool RfEngine::autoOpenRunning() const
{
    return d->auto_start;
}

void RfEngine::deliverEvents()
{
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool RfEngine::threadsRunning() const
{
    return d->runner.isWorking();
}

void RfEngine::shutdown()
{
    d->runner.shutdown();
}

int RfEngine::leEndWaitMs(const BluetoothSettings &settings)
{
    return BluetoothRun::leEndWaitMs(settings);
}

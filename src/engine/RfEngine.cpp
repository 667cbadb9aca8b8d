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
    EngineSettings run_settings; // what the current run started with
    QByteArray device_path;
    DeviceVersionDatas device_info;
    std::shared_ptr<RunRecord> record;
    // Auto-open mode: the record of the board that is receiving now. Its count is read while
    // the board stays (Read Rx Cnt), so the record is handed on when the board leaves.
    std::shared_ptr<RunRecord> receiving_record;

    // The run this engine started last (controlling thread).
    TestRunToken token;
    std::atomic<bool> run_state{false};
    std::atomic<bool> auto_start{false};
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

    std::shared_ptr<RunRecord> newRecord(const EngineSettings &s)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        record = std::make_shared<RunRecord>(s, device_path, device_info);
        return record;
    }

    // The next channel of a sweep: its settings are the run's (a stop uses them), with a
    // record of its own.
    std::shared_ptr<RunRecord> beginChannel(const EngineSettings &s)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        run_settings = s;
        record = std::make_shared<RunRecord>(s, device_path, device_info);
        return record;
    }

    std::shared_ptr<RunRecord> currentRecord()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!record) {
            record = std::make_shared<RunRecord>(run_settings, device_path, device_info);
        }
        return record;
    }

    // The sequence of the run's family and mode; true when the test is over. A sweep's later
    // channels continue the run (a stop question opened meanwhile stays open).
    bool runSequence(const RunContext &ctx, const EngineSettings &s, bool no_stop,
                     bool continued = false)
    {
        if (isBluetooth(s)) {
            return bluetooth.runTest(ctx, s.bluetooth);
        }
        if (s.rf24g.rf_mode == Rf24gSettings::RX_MODE && !continued) {
            flags.stop_ask = false;
        }
        return rf24g.runTest(ctx, s.rf24g, s.time_scale, no_stop);
    }

    // The exchange that ends the mode's test on the board, as Stop sends it: LE Test End, the
    // receive count, Reset, the 2.4G end command (a 2.4G receive's only when the run has not
    // sent it itself). Nothing for a counted transmission.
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
            if (token.claimOnce()) {
                rf24g.setEnd(ctx, s.rf24g, true);
            }
        } else if (s.rf24g.rf_mode != Rf24gSettings::TX_MODE || s.rf24g.tx_count == 0) {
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
        d->run_settings = settings;
    }
    d->logger.setPauseMs(settings.log_pause_ms);
    d->flags.stop_ask = false;
    d->flags.tx_wait_flag = false;
    d->flags.rx_wait_flag = false;
    d->steady = false;
    d->setting_up = true;
    d->run_state = true;
    const std::shared_ptr<RunRecord> record = d->newRecord(settings);
    const QString name =
        isBluetooth(settings) ? QStringLiteral("bluetooth_rf_test") : QStringLiteral("rf_24g_test");
    d->token = d->runner.start(name, [this, settings, record](const TestRunToken &run) {
        std::shared_ptr<RunRecord> last = record;
        if (ChannelSweep::applies(settings)) {
            last = runSweep(run, settings, false);
        } else {
            const bool over = d->runSequence(RunContext{run, *record}, settings, false);
            d->setting_up = false;
            if (!settings.sweep_channels.isEmpty()) {
                d->note({LogSpan{QString(), (255 << 16) | (100 << 8), view_str::SWEEP_HOP_STR}});
            }
            if (!over) {
                d->steady = true;
                return;
            }
        }
        // Only a run the user has not stopped meanwhile may end the current one; queued behind
        // the run's log entries.
        TestThreadRunner::postUnlessStopped(this, run, [this, last] {
            d->run_state = false;
            emitEnd(last, last->claimDelivery());
        });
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
    // The run sends nothing after this point, so the stop's exchanges are the last ones.
    d->token.requestStop();
    d->flags.tx_wait_flag = false;
    d->flags.rx_wait_flag = false;
    const EngineSettings s = d->stopSettings();
    const std::shared_ptr<RunRecord> record = d->currentRecord();
    const TestRunToken own;
    d->stopExchange(RunContext{own, *record}, s);
    if (!d->steady) {
        record->stopped();
    }
    endRun(record);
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
    d->flags.rx_wait_flag = false;
    d->flags.tx_wait_flag = false;
    d->flags.stop_ask = false;
    d->token.wake();
    // The test may have ended by itself while the question was open.
    if (!d->run_state) {
        return;
    }
    const EngineSettings s = d->stopSettings();
    const std::shared_ptr<RunRecord> record = d->currentRecord();
    if (!isBluetooth(s) && s.rf24g.rf_mode != Rf24gSettings::TX_MODE) {
        // Once the count-down ran out the run sends its own end command and ends the test;
        // otherwise the end command is sent here, and the run sends nothing more.
        if (!d->token.claimOnce()) {
            return;
        }
        d->token.requestStop();
        const TestRunToken own;
        d->rf24g.setEnd(RunContext{own, *record}, s.rf24g, true);
    }
    d->token.requestStop();
    record->stopped();
    // After every line of the run, so it is the last line of the test.
    d->note({LogSpan{QString(), (200 << 16) | (127 << 8), view_str::TEST_USER_STOP_STR}});
    endRun(record);
}

void RfEngine::halt()
{
    d->token.requestStop();
    d->flags.tx_wait_flag = false;
    d->flags.rx_wait_flag = false;
    if (!d->run_state) {
        return;
    }
    const std::shared_ptr<RunRecord> record = d->currentRecord();
    record->stopped();
    endRun(record);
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
    const RunContext ctx{own, *record};
    const bool ok =
        d->bluetooth.readRxCount(ctx, s.bluetooth) && d->bluetooth.rxTest(ctx, s.bluetooth, false);
    if (!ok && !d->auto_start && d->run_state) {
        d->token.requestStop();
        endRun(record);
    }
    return ok;
}

void RfEngine::endRun(const std::shared_ptr<RunRecord> &record)
{
    d->run_state = false;
    const bool deliver = record->claimDelivery();
    // Queued behind the log entries made so far.
    post(this, [this, record, deliver] { emitEnd(record, deliver); });
}

void RfEngine::emitEnd(const std::shared_ptr<RunRecord> &record, bool deliver)
{
    const RunResult result = record->finish();
    // The record first, so that whoever counts the runs at their end has it already.
    if (deliver) {
        emit resultReady(result);
    }
    emit runEnded(result);
}

std::shared_ptr<RunRecord> RfEngine::runSweep(const TestRunToken &run,
                                              const EngineSettings &settings, bool no_stop)
{
    std::shared_ptr<RunRecord> last = d->currentRecord();
    const QVector<int> &channels = settings.sweep_channels;
    const ChannelList::Band band = ChannelSweep::band(settings);
    // Cleared once for the whole sweep, so that the log shows every channel.
    d->exchanger.underLock([this] { d->logger.clearBoth(); });
    for (int i = 0; i < channels.size() && !run.stopRequested(); ++i) {
        const EngineSettings s = ChannelSweep::onChannel(settings, channels[i]);
        const std::shared_ptr<RunRecord> record = d->beginChannel(s);
        last = record;
        run.renewClaim();
        d->steady = false;
        d->setting_up = true;
        d->note(ChannelSweep::channelLine(i, channels.size(), channels[i], band));
        const RunContext ctx{run, *record, false};
        const bool over = d->runSequence(ctx, s, no_stop, i > 0);
        d->setting_up = false;
        if (!over) {
            d->steady = true;
            if (run.sleepMs(settings.sweep_dwell_ms)) {
                d->stopExchange(ctx, s);
            }
        }
        // A stop hands on the record of the channel it cut short itself.
        if (run.stopRequested() || !record->claimDelivery()) {
            break;
        }
        const RunResult result = record->finish();
        post(this, [this, result] { emit resultReady(result); });
    }
    return last;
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
                post(this, [this, received] { emit resultReady(received->finish()); });
            }
            setDeviceIdentity(QByteArray(), DeviceVersionDatas());
            post(this, [this, status] { emit deviceClosed(status); });
            if (status == -2) {
                d->logger.clearBoth();
            }
        };
        events.test = [this, settings](const TestRunToken &test_run) {
            if (!test_run.sleepMs(AUTO_OPEN_WAIT_MS)) {
                return;
            }
            if (ChannelSweep::applies(settings)) {
                runSweep(test_run, settings, true);
                return;
            }
            const std::shared_ptr<RunRecord> record = d->newRecord(settings);
            d->steady = false;
            d->setting_up = true;
            d->runSequence(RunContext{test_run, *record}, settings, true);
            d->setting_up = false;
            d->steady = true;
            if (isBluetooth(settings) && settings.bluetooth.rf_mode == BluetoothSettings::RX_MODE) {
                // Nothing received yet: the record waits for the counts read until the
                // board leaves.
                const std::lock_guard<std::mutex> lock(d->mutex);
                d->receiving_record = record;
                return;
            }
            post(this, [this, record] { emit resultReady(record->finish()); });
        };
        AutoOpenLoop loop(d->channel, events);
        loop.run(run, d->auto_start);
    });
}

void RfEngine::stopAutoOpen()
{
    d->flags.rx_wait_flag = false;
    d->auto_start = false;
    d->token.requestStop();
    d->run_state = false;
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
    return d->runner.isRunning();
}

void RfEngine::shutdown()
{
    d->runner.shutdown();
}

int RfEngine::leEndWaitMs(const BluetoothSettings &settings)
{
    return BluetoothRun::leEndWaitMs(settings);
}

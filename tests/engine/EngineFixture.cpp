/*
 * Gives the engine tests their shared parts. EngineEvents collects an engine's signals on the
 * test's thread, and the fixture's helpers make boards on one SimBackend, engines wired to an
 * EngineEvents, and per-family settings with no log pause. Two parsers turn what a board received
 * into HCI opcodes or 2.4G commands, so tests compare sequences. waitFor runs the Qt event loop,
 * and that is how queued signals reach EngineEvents. RefusingBackend wraps the same simulation and
 * counts opens per path under a mutex, because engine threads call open while the test reads.
 */
#include "EngineFixture.h"

#include <QCoreApplication>

void EngineEvents::listen(RfEngine &engine, QObject *context)
{
    // With context as the receiver, a signal emitted on an engine thread is queued and runs on
    // context's thread, so the vectors and order are only touched there.
    QObject::connect(&engine, &RfEngine::testLogged, context, [this](const TestLogEntry &entry) {
        order += 't';
        test_log.push_back(entry);
    });
    QObject::connect(&engine, &RfEngine::commLogged, context, [this](const CommLogEntry &entry) {
        order += 'c';
        comm_log.push_back(entry);
    });
    QObject::connect(&engine, &RfEngine::runEnded, context, [this](const RunResult &result) {
        order += 'e';
        ended.push_back(result);
    });
    QObject::connect(&engine, &RfEngine::resultReady, context, [this](const RunResult &result) {
        order += 'r';
        results.push_back(result);
    });
    QObject::connect(&engine, &RfEngine::deviceOpened, context, [this] { ++opened; });
    QObject::connect(&engine, &RfEngine::deviceClosed, context,
                     [this](int status) { closed.push_back(status); });
    QObject::connect(&engine, &RfEngine::openFailed, context, [this] { ++open_failed; });
    // A negative remaining marks the count-down cleared ('x'). The second argument is not kept.
    QObject::connect(&engine, &RfEngine::countDown, context, [this](int remaining, int) {
        order += remaining < 0 ? 'x' : 'd';
        count_down.push_back(remaining);
    });
}

bool EngineEvents::eventsAfterTheEnd() const
{
    // Example: for "tcrex" the end is at 3 and only 'x' follows, so the result is false. For
    // "tcert" a 't' follows, so it is true. With no 'e' at all, it is false.
    const std::size_t end = order.find('e');
    // A count-down cleared after the end changes nothing anyone sees.
    return end != std::string::npos && order.find_first_not_of("ex", end) != std::string::npos;
}

void RefusingBackend::refuse(const QByteArray &path)
{
    const std::lock_guard<std::mutex> lock(mutex);
    refused.push_back(path);
}

int RefusingBackend::opens(const QByteArray &path) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    // A path never asked for counts as 0.
    const auto it = open_count.find(path);
    return it == open_count.end() ? 0 : it->second;
}

std::unique_ptr<HidBackend::ChangeWatch>
RefusingBackend::watchChanges(std::function<void()> on_change)
{
    return sim->watchChanges(std::move(on_change));
}

std::vector<HidDeviceInfo> RefusingBackend::enumerate(int vendor_id, int product_id)
{
    return sim->enumerate(vendor_id, product_id);
}

std::unique_ptr<HidBackend::Device> RefusingBackend::open(const QByteArray &path)
{
    {
        // The open is counted before the refusal check so refused tries show in opens. The lock
        // ends before sim->open so a slow open does not block refuse or opens.
        const std::lock_guard<std::mutex> lock(mutex);
        ++open_count[path];
        if (std::find(refused.begin(), refused.end(), path) != refused.end()) {
            return nullptr;
        }
    }
    return sim->open(path);
}

void EngineFixture::SetUp()
{
    board = addBoard();
    engine = makeEngine(events);
    openBoard(*engine, *board);
}

void EngineFixture::TearDown()
{
    // The engine is destroyed first. processEvents then delivers whatever was still queued for
    // context, while events still exists.
    engine.reset();
    QCoreApplication::processEvents();
}

std::shared_ptr<SimBoard> EngineFixture::addBoard()
{
    std::shared_ptr<SimBoard> added = sim->addBoard();
    // Reports padded to 64 bytes, with the board's timing scaled to 0.01.
    added->setReportSize(64);
    added->setTimeScale(0.01);
    return added;
}

std::unique_ptr<RfEngine> EngineFixture::makeEngine(EngineEvents &sink)
{
    auto made = std::make_unique<RfEngine>(sim);
    sink.listen(*made, &context);
    return made;
}

void EngineFixture::openBoard(RfEngine &on, const SimBoard &sim_board)
{
    // A failed ASSERT here returns only from this helper; the calling test carries on, with the
    // failure recorded.
    ASSERT_TRUE(on.openDevice(sim_board.identity().path).ok);
    // The open's own frames are cleared so tests see only what runs send. The const_cast is needed
    // because the parameter is const.
    const_cast<SimBoard &>(sim_board).clearRecords();
}

EngineSettings EngineFixture::bluetooth(int mode)
{
    EngineSettings settings;
    settings.family = EngineSettings::Family::Bluetooth;
    settings.bluetooth.rf_mode = mode;
    settings.log_pause_ms = 0;
    return settings;
}

EngineSettings EngineFixture::rf24g(int mode)
{
    EngineSettings settings;
    settings.family = EngineSettings::Family::Rf24g;
    settings.rf24g.rf_mode = mode;
    settings.log_pause_ms = 0;
    // 2.4G settings also scale the run's time by 0.2; a test that needs real pacing sets
    // time_scale back to 1.0.
    settings.time_scale = 0.2;
    return settings;
}

std::vector<int> EngineFixture::hciOpcodes(const SimBoard &sim_board)
{
    std::vector<int> opcodes;
    for (const ByteList &frame : sim_board.receivedFrames()) {
        if (frame.size() >= 5 && frame[0] == 0x0A && frame[1] == 0x30) {
            // The opcode is little-endian in bytes 3 and 4: bytes 0x03, 0x0C give 0x0C03. Frames
            // shorter than five bytes or with another header are skipped.
            opcodes.push_back(frame[3] | (frame[4] << 8));
        }
    }
    return opcodes;
}

std::vector<int> EngineFixture::rf24gCommands(const SimBoard &sim_board)
{
    std::vector<int> commands;
    for (const ByteList &frame : sim_board.receivedFrames()) {
        if (frame.size() >= 4 && frame[0] == 0x0A && frame[1] == 0x31) {
            // A byte-2 value of 0x1A is merged with byte 3, so 0x1A, 0x01 gives 0x1A01 (RF_START).
            // Any other byte 2 is returned as it is.
            commands.push_back(frame[2] == 0x1A ? (0x1A00 | frame[3]) : frame[2]);
        }
    }
    return commands;
}

bool EngineFixture::waitFor(const std::function<bool()> &condition, int timeout_ms)
{
    // qWaitFor processes events while it polls, so queued signals reach EngineEvents; it returns
    // false once timeout_ms passes.
    return QTest::qWaitFor(condition, timeout_ms);
}

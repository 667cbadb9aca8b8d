/*
 * Tests the engine with more than one simulated board, and with boards that arrive, leave or
 * refuse to open. Each test either uses the fixture's engine and board or replaces them. It then
 * waits on the event loop with waitFor until the collected EngineEvents reach the expected state,
 * and reads the frames each board received through hciOpcodes and rf24gCommands. The auto-open
 * tests use three backends: the plain simulated one, one that sends no change notices, and one
 * that refuses a path. The opened, closed, open_failed and results counts then show each arrival,
 * loss and retry.
 */
#include "EngineFixture.h"
#include "usb_hid/HidDeviceControl.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>

namespace {

using Outcome = RunResult::Outcome;

// Adds nothing to EngineFixture, so each test starts with the fixture's engine already opened on
// its first board.
class EngineBoards : public EngineFixture
{
};

// The simulated boards through a backend that cannot tell of plugging: auto-open searches at
// its own pace.
class NewslessBackend final : public HidBackend
{
public:
    explicit NewslessBackend(std::shared_ptr<SimBackend> sim) : sim(std::move(sim)) {}

    // Only enumerate and open reach the simulation. watchChanges is left to HidBackend, which
    // holds no SimBackend, so the engine must find boards by enumerating.
    std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) override
    {
        return sim->enumerate(vendor_id, product_id);
    }
    std::unique_ptr<Device> open(const QByteArray &path) override { return sim->open(path); }

private:
    const std::shared_ptr<SimBackend> sim;
};

// Both engines share one SimBackend, but each is opened on its own board. Both runs must complete
// within ten seconds, and neither engine's frames may land on the other's board.
TEST_F(EngineBoards, TwoEnginesRunOnTwoBoardsAtOnce)
{
    std::shared_ptr<SimBoard> second_board = addBoard();
    EngineEvents second_events;
    // The second engine reports into second_events, so each run's end and device path can be
    // checked on its own.
    std::unique_ptr<RfEngine> second = makeEngine(second_events);
    openBoard(*second, *second_board);

    EngineSettings receive = rf24g(Rf24gSettings::RX_MODE);
    receive.rf24g.rx_wait = 1;
    EngineSettings transmit = bluetooth(BluetoothSettings::TX_MODE);
    transmit.bluetooth.tx_cont = 3;
    ASSERT_TRUE(engine->start(receive));
    ASSERT_TRUE(second->start(transmit));
    ASSERT_TRUE(
        waitFor([&] { return !events.ended.empty() && !second_events.ended.empty(); }, 10000));

    EXPECT_EQ(events.ended.front().outcome, Outcome::Completed);
    EXPECT_EQ(second_events.ended.front().outcome, Outcome::Completed);
    EXPECT_EQ(events.ended.front().device_path, QString::fromLatin1(board->identity().path));
    EXPECT_EQ(second_events.ended.front().device_path,
              QString::fromLatin1(second_board->identity().path));
    // Each board got its own engine's frames only.
    EXPECT_EQ(rf24gCommands(*board), (std::vector<int>{RF_START, RF_RX, RF_END}));
    EXPECT_TRUE(hciOpcodes(*board).empty());
    // The exact count of HCI frames means a repeated or stray command from either engine fails the
    // check, not just a missing one.
    EXPECT_EQ(hciOpcodes(*second_board).size(), 12u);
    EXPECT_TRUE(rf24gCommands(*second_board).empty());
}

// The same scenario runs twice: once on the backend that reports plugging and once on
// NewslessBackend. Both the notice path and the search-only path must find the board, test it,
// report its loss and find it again.
TEST_F(EngineBoards, AutoOpenTestsEachArrivalAndReportsTheLoss)
{
    const std::shared_ptr<HidBackend> backends[] = {sim, std::make_shared<NewslessBackend>(sim)};
    for (const std::shared_ptr<HidBackend> &backend : backends) {
        SCOPED_TRACE(backend == sim ? "told of plugging" : "searching at its own pace");
        // The engine goes first so that no older engine still holds the board. The records and
        // events are then reset so each pass counts from zero.
        engine.reset();
        board->clearRecords();
        events = EngineEvents();
        engine = std::make_unique<RfEngine>(backend);
        events.listen(*engine, &context);
        EngineSettings settings = bluetooth(BluetoothSettings::CARRIER_MODE);
        settings.usb_vid = 0x046D;
        settings.usb_pid = 0xC077;
        settings.usb_filter = QStringLiteral("&MI_02");
        engine->startAutoOpen(settings);
        // One result means one arrival was tested. The Bluetooth carrier sequence of reset, power
        // and tone must already be on the board.
        ASSERT_TRUE(waitFor([&] { return events.results.size() == 1; }));
        EXPECT_EQ(events.opened, 1);
        EXPECT_EQ(hciOpcodes(*board), (std::vector<int>{OP_RESET, OP_TX_POWER, OP_TONE}));
        EXPECT_FALSE(events.results.front().mac.isEmpty());

        board->unplug();
        // A lost board is reported as closed with status -2, which differs from the -1 that the
        // deliberate stop below must give.
        ASSERT_TRUE(waitFor([&] { return events.closed == std::vector<int>{-2}; }));
        board->plug();
        // Plugging back in must bring a second tested arrival without restarting auto-open.
        ASSERT_TRUE(waitFor([&] { return events.results.size() == 2; }));
        engine->stopAutoOpen();
        ASSERT_TRUE(waitFor([&] { return events.closed.size() == 2; }));
        EXPECT_EQ(events.closed, (std::vector<int>{-2, -1}));
        EXPECT_FALSE(engine->channel().isOpen());
    }
}

// A receiving board's record holds the count read while it stayed, and is handed on when it
// leaves: one made when the receiver started would hold no count and fail a count limit.
TEST_F(EngineBoards, AutoOpenReceiveRecordsTheCountReadBeforeTheBoardLeaves)
{
    EngineSettings settings = bluetooth(BluetoothSettings::RX_MODE);
    settings.usb_vid = 0x046D;
    settings.usb_pid = 0xC077;
    settings.usb_filter = QStringLiteral("&MI_02");
    engine->startAutoOpen(settings);
    // Waits until the receive opcode has reached the board, so the count below is read from a
    // board that is already receiving.
    ASSERT_TRUE(waitFor([&] {
        const std::vector<int> ops = hciOpcodes(*board);
        return std::find(ops.begin(), ops.end(), OP_LE_RX) != ops.end();
    }));
    // Reading the count and delivering events must not yet produce a record; the record waits for
    // the board to leave.
    ASSERT_TRUE(engine->readRxCount());
    engine->deliverEvents();
    EXPECT_TRUE(events.results.empty());

    // Unplugging hands on the record, and it must carry the count read above rather than none.
    board->unplug();
    ASSERT_TRUE(waitFor([&] { return events.results.size() == 1; }));
    ASSERT_TRUE(events.results.front().rx_count.has_value());
    EXPECT_GT(*events.results.front().rx_count, 0);
    engine->stopAutoOpen();
    // Once the threads are done, there must still be only the one record handed on at the loss;
    // stopping adds no second one.
    ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
    EXPECT_EQ(events.results.size(), 1u);
}

TEST_F(EngineBoards, AutoOpenRetriesABoardThatWillNotOpenAtACalmPace)
{
    // The fixture's engine had the board open, so it is dropped and only the refusing backend's
    // engine asks to open the path.
    engine.reset();
    auto refusing = std::make_shared<RefusingBackend>(sim);
    refusing->refuse(board->identity().path);
    RfEngine auto_engine(refusing);
    events = EngineEvents();
    events.listen(auto_engine, &context);
    EngineSettings settings = rf24g(Rf24gSettings::CARRIER_MODE);
    settings.usb_vid = 0x046D;
    settings.usb_pid = 0xC077;
    settings.usb_filter = QStringLiteral("&MI_02");

    QElapsedTimer timer;
    timer.start();
    auto_engine.startAutoOpen(settings);
    const QByteArray bad = board->identity().path;
    // Up to ten seconds for three opens of the refused path. open_failed is checked after them:
    // one notice, not one per try.
    ASSERT_TRUE(waitFor([&] { return refusing->opens(bad) >= 3; }, 10000));
    // Three tries take two retry pauses; a loop without pace would try every pass.
    EXPECT_GE(timer.elapsed(), 2 * 1000 - 50);
    EXPECT_EQ(events.open_failed, 1);

    // A board plugged meanwhile is found on the next pass, whatever the refusing one does.
    std::shared_ptr<SimBoard> good = addBoard();
    QElapsedTimer found;
    found.start();
    // The new board must open within a second of being added, so the refused board's retry pause
    // does not hold back the search for others.
    ASSERT_TRUE(waitFor([&] { return events.opened == 1; }, 3000));
    EXPECT_LT(found.elapsed(), 1000);
    auto_engine.stopAutoOpen();
    ASSERT_TRUE(waitFor([&] { return !auto_engine.threadsRunning(); }));
    // The count is still one after the good board opened and auto-open stopped, so later passes
    // over the refused path raise no new notice.
    EXPECT_EQ(events.open_failed, 1);
}

} // namespace

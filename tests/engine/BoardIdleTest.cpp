/*
 * Checks that the RF engine leaves the simulated board idle when a run fails. A fault on the reply
 * to one command frame must be followed by the family's end command, a board that is gone gets
 * none and is recorded unreachable, a setting a command cannot carry sends nothing, and an
 * open-ended test ends soon after its board is unplugged. The fixture rebuilds board and engine
 * per case with restart(), runToTheEnd() waits for both the ended event and the engine's threads,
 * and each fault helper sets one field of a ReplyFault for faultOnFrame.
 */
#include "CommandResult.h"
#include "EngineFixture.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"

#include <QElapsedTimer>
#include <QString>

#include <cstring>

namespace {

using Outcome = RunResult::Outcome;
using BoardState = RunResult::BoardState;

class BoardIdle : public EngineFixture
{
protected:
    // A fresh engine on the board, its records cleared.
    void restart()
    {
        // Faults and records of the previous case are cleared and an unplugged board is plugged
        // back, since the gone-board and loss cases leave it unplugged.
        board->clearRecords();
        board->clearFaults();
        board->setTimeScale(0.01);
        if (!board->isPlugged()) {
            board->plug();
        }
        events = EngineEvents();
        engine = makeEngine(events);
        openBoard(*engine, *board);
    }

    // Starts settings and waits for the end of the run and of its threads.
    void runToTheEnd(const EngineSettings &settings)
    {
        ASSERT_TRUE(engine->start(settings));
        ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }));
        // Waits for the threads as well as the ended event, then processes queued events so the
        // events and frames read by the checks are complete.
        ASSERT_TRUE(waitFor([&] { return !engine->threadsRunning(); }));
        QCoreApplication::processEvents();
    }

    // The last command frame the board got: an HCI opcode, or a 2.4G command as rf24gCommands
    // gives it.
    int lastCommand(EngineSettings::Family family) const
    {
        // Picks the decoder by family; 0 is returned when the board got no frame at all.
        const std::vector<int> sent = family == EngineSettings::Family::Bluetooth
                                          ? hciOpcodes(*board)
                                          : rf24gCommands(*board);
        return sent.empty() ? 0 : sent.back();
    }

    // Renders a log line in English, so its text can be compared whatever the UI language.
    static QString text(const LogLine &line) { return plainText(line, LanguageControl(LGM_EN)); }

    // Sets the count in the field of the settings' own family; a count of 0 gives a transmission
    // without end, as the open-ended test uses.
    static EngineSettings counted(EngineSettings s, int packets)
    {
        if (s.family == EngineSettings::Family::Bluetooth) {
            s.bluetooth.tx_pk_num = packets;
        } else {
            s.rf24g.tx_count = packets;
        }
        return s;
    }
};

// Frames as the board receives them, passed to faultOnFrame to choose which command's reply goes
// wrong.
const ByteList HCI_RESET{0x0A, 0x30, 0x01, 0x03, 0x0C};
const ByteList HCI_LE_TX{0x0A, 0x30, 0x01, 0x34, 0x20};
const ByteList HCI_LE_RX{0x0A, 0x30, 0x01, 0x33, 0x20};
const ByteList HCI_TONE{0x0A, 0x30, 0x01, 0xCB, 0xFF};
const ByteList RF24G_START{0x0A, 0x31, 0x1A, 0x01};
const ByteList RF24G_HOP{0x0A, 0x31, 0x1C};
const ByteList RF24G_RX{0x0A, 0x31, 0x1D};
const ByteList RF24G_TX{0x0A, 0x31, 0x1E};

SimBoard::ReplyFault lost()
{
    SimBoard::ReplyFault f;
    f.drop = true;
    return f;
}

SimBoard::ReplyFault wrong()
{
    SimBoard::ReplyFault f;
    f.corrupt = true;
    return f;
}

SimBoard::ReplyFault truncated()
{
    SimBoard::ReplyFault f;
    f.shorten = 2;
    return f;
}

// A delay the cases expect to fail the step.
SimBoard::ReplyFault late()
{
    SimBoard::ReplyFault f;
    f.delay_ms = 150;
    return f;
}

SimBoard::ReplyFault unplugged()
{
    SimBoard::ReplyFault f;
    f.unplug = true;
    return f;
}

// Whatever step failed, the board gets the family's end command after it, logged as an
// exchange of its own, and the record names the step and says the board was put idle.
TEST_F(BoardIdle, AFailedStepIsFollowedByTheFamilysEndCommand)
{
    struct Case
    {
        const char *name;
        EngineSettings settings;
        ByteList frame;
        SimBoard::ReplyFault fault;
        QString failed_step;
    };
    EngineSettings bt_rx = bluetooth(BluetoothSettings::RX_MODE);
    bt_rx.bluetooth.rx_only_view_read = false;
    EngineSettings rf_rx = rf24g(Rf24gSettings::RX_MODE);
    rf_rx.rf24g.rx_wait = 1;
    const Case cases[] = {
        {"2.4G receive command's reply lost", rf_rx, RF24G_RX, lost(), "Rx Command"},
        {"2.4G start reply wrong", rf24g(Rf24gSettings::CARRIER_MODE), RF24G_START, wrong(),
         "Start Command"},
        {"2.4G hop reply truncated", rf24g(Rf24gSettings::HOP_MODE), RF24G_HOP, truncated(),
         "Hop Command"},
        {"2.4G transmit reply late", counted(rf24g(Rf24gSettings::TX_MODE), 100), RF24G_TX, late(),
         "Tx Command"},
        {"Bluetooth reset reply lost", bluetooth(BluetoothSettings::CARRIER_MODE), HCI_RESET,
         lost(), "Reset Command"},
        {"Bluetooth transmitter test reply wrong", bluetooth(BluetoothSettings::TX_MODE), HCI_LE_TX,
         wrong(), "LE Transmitter Test Command"},
        {"Bluetooth receiver test reply truncated", bt_rx, HCI_LE_RX, truncated(),
         "LE Receiver Command"},
        {"Bluetooth tone reply late", bluetooth(BluetoothSettings::CARRIER_MODE), HCI_TONE, late(),
         "Carrier Command"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The fault is tied to c.frame alone, so the end command sent after the failure is
        // answered normally.
        board->faultOnFrame(c.frame, 1, c.fault);
        runToTheEnd(c.settings);
        const bool bt = c.settings.family == EngineSettings::Family::Bluetooth;

        const RunResult &result = events.ended.front();
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.failed_step, c.failed_step);
        EXPECT_EQ(result.board_state, BoardState::Idle);
        // Both the last frame the board got and the simulated radio must show the board idle, not
        // just the record.
        EXPECT_EQ(lastCommand(c.settings.family), bt ? OP_LE_END : RF_END);
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
        // The end command's exchange is logged after the failure, and is the last one.
        const QString title =
            bt ? QStringLiteral("[LE Test End Command]") : QStringLiteral("[End Command]");
        ASSERT_GE(events.test_log.size(), 2u);
        const TestLogEntry &command = events.test_log[events.test_log.size() - 2];
        EXPECT_EQ(command.kind, TestLogEntry::Kind::Command);
        EXPECT_EQ(command.title, title);
        EXPECT_EQ(events.test_log.back().kind, TestLogEntry::Kind::Result);
        // eventsAfterTheEnd flags any event after runEnded; the event order is streamed to show
        // the sequence.
        EXPECT_FALSE(events.eventsAfterTheEnd()) << events.order;
    }
}

// A counted transmission whose end report does not come in time leaves a board that may still
// be sending: it is ended like any failed step.
TEST_F(BoardIdle, AMissingEndReportIsFollowedByTheEndCommand)
{
    // One packet per family: the set-up completes and the engine then waits for the end report.
    for (const EngineSettings &settings : {counted(bluetooth(BluetoothSettings::TX_MODE), 1),
                                           counted(rf24g(Rf24gSettings::TX_MODE), 1)}) {
        const bool bt = settings.family == EngineSettings::Family::Bluetooth;
        SCOPED_TRACE(bt ? "Bluetooth" : "2.4G");
        restart();
        EngineSettings s = settings;
        // tx_wait lives in the rf24g part, so it changes only the 2.4G run.
        s.rf24g.tx_wait = 1;
        // The end report would come minutes later.
        board->setTimeScale(100000);
        runToTheEnd(s);
        const RunResult &result = events.ended.front();
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.failed_step, bt ? QStringLiteral("Wait LE Test End Command")
                                         : QStringLiteral("Wait End Command"));
        // Without an end report the record claims neither the report nor a packet count.
        EXPECT_EQ(result.tx_end_report, false);
        EXPECT_FALSE(result.tx_packets.has_value()) << "the board reported no packets";
        EXPECT_EQ(lastCommand(s.family), bt ? OP_LE_END : RF_END);
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
        EXPECT_EQ(result.board_state, BoardState::Idle);
    }
}

// A board that is gone gets no end command; the record says it could not be put idle.
TEST_F(BoardIdle, AGoneBoardGetsNoEndCommandAndTheRecordSaysSo)
{
    struct Case
    {
        const char *name;
        EngineSettings settings;
        ByteList frame;
        QString failed_step;
    };
    const Case cases[] = {
        {"Bluetooth transmitter test", bluetooth(BluetoothSettings::TX_MODE), HCI_LE_TX,
         "LE Transmitter Test Command"},
        {"2.4G receive", rf24g(Rf24gSettings::RX_MODE), RF24G_RX, "Rx Command"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The first transmit or receive frame unplugs the board, so the engine cannot reach it to
        // send the end command.
        board->faultOnFrame(c.frame, 1, unplugged());
        runToTheEnd(c.settings);
        const RunResult &result = events.ended.front();
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.failed_step, c.failed_step);
        EXPECT_EQ(result.board_state, BoardState::Unreachable);
        // Neither family's end command title may appear anywhere in the log.
        for (const TestLogEntry &entry : events.test_log) {
            EXPECT_NE(entry.title, QStringLiteral("[LE Test End Command]"));
            EXPECT_NE(entry.title, QStringLiteral("[End Command]"));
        }
    }
}

// A setting the mode's command cannot carry is refused before anything reaches the board, not
// even the 2.4G start command; the log names the command.
TEST_F(BoardIdle, ACommandThatCannotCarryItsSettingsSendsNothingAndIsNamed)
{
    struct Case
    {
        const char *name;
        EngineSettings settings;
        QString command;
    };
    // Values the commands refuse: a 2.4G count of 65536, receive channel 79, hop power 53 and
    // Bluetooth carrier channel 40.
    EngineSettings rf_tx = counted(rf24g(Rf24gSettings::TX_MODE), 65536);
    EngineSettings rf_rx = rf24g(Rf24gSettings::RX_MODE);
    rf_rx.rf24g.rx_channel = 79;
    EngineSettings rf_hop = rf24g(Rf24gSettings::HOP_MODE);
    rf_hop.rf24g.hop_pow = 53;
    EngineSettings bt_carrier = bluetooth(BluetoothSettings::CARRIER_MODE);
    bt_carrier.bluetooth.carrier_channel = 40;
    const Case cases[] = {
        {"2.4G count out of range", rf_tx, "Tx Command"},
        {"2.4G receive channel out of range", rf_rx, "Rx Command"},
        {"2.4G hop power out of range", rf_hop, "Hop Command"},
        {"Bluetooth carrier channel out of range", bt_carrier, "Carrier Command"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        runToTheEnd(c.settings);
        // No frame at all reached the board, and the record still says idle since the board was
        // never touched.
        EXPECT_TRUE(board->receivedFrames().empty());
        const RunResult &result = events.ended.front();
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.failed_step, c.command);
        EXPECT_EQ(result.reason, QStringLiteral("Parameter out of range"));
        EXPECT_EQ(result.board_state, BoardState::Idle);
        // Exactly two entries: the refusal note, whose first line starts with the command name and
        // a colon, and the result with CMD_SEND_FAIL.
        ASSERT_EQ(events.test_log.size(), 2u);
        EXPECT_EQ(events.test_log[0].kind, TestLogEntry::Kind::Note);
        EXPECT_TRUE(text(events.test_log[0].lines.value(0)).startsWith(c.command + ": "))
            << text(events.test_log[0].lines.value(0)).toStdString();
        EXPECT_EQ(events.test_log[1].code, CMD_SEND_FAIL);
        EXPECT_TRUE(events.comm_log.empty());
    }
}

// A test without an end of its own watches its board: unplugged, the run ends as failed within
// a second, with the loss in the log.
TEST_F(BoardIdle, AnOpenEndedTestEndsAsFailedSoonAfterItsBoardIsLost)
{
    EngineSettings bt_rx = bluetooth(BluetoothSettings::RX_MODE);
    const EngineSettings open_ended[] = {
        counted(bluetooth(BluetoothSettings::TX_MODE), 0),
        bt_rx,
        bluetooth(BluetoothSettings::CARRIER_MODE),
        rf24g(Rf24gSettings::CARRIER_MODE),
        rf24g(Rf24gSettings::HOP_MODE),
        counted(rf24g(Rf24gSettings::TX_MODE), 0),
    };
    for (const EngineSettings &s : open_ended) {
        SCOPED_TRACE(testing::Message()
                     << int(s.family) << " mode "
                     << (s.family == EngineSettings::Family::Bluetooth ? s.bluetooth.rf_mode
                                                                       : s.rf24g.rf_mode));
        restart();
        ASSERT_TRUE(engine->start(s));
        // Waits until the radio is active and the set-up threads are done, so the unplug hits a
        // running test with no command in flight.
        ASSERT_TRUE(waitFor([&] {
            return board->radioState().activity != SimBoard::Activity::Idle &&
                   !engine->threadsRunning();
        }));
        EXPECT_TRUE(engine->isRunning());
        QElapsedTimer since_loss;
        board->unplug();
        since_loss.start();
        // waitFor allows 3000 ms so a slow end fails on the one-second timing check rather than on
        // the wait.
        ASSERT_TRUE(waitFor([&] { return !events.ended.empty(); }, 3000));
        EXPECT_LT(since_loss.elapsed(), 1000);
        EXPECT_FALSE(engine->isRunning());
        const RunResult &result = events.ended.front();
        EXPECT_EQ(result.outcome, Outcome::Failed);
        EXPECT_EQ(result.reason, QStringLiteral("Board lost"));
        EXPECT_EQ(result.board_state, BoardState::Unreachable);
        ASSERT_FALSE(events.test_log.empty());
        const TestLogEntry &last = events.test_log.back();
        EXPECT_EQ(last.kind, TestLogEntry::Kind::Note);
        ASSERT_FALSE(last.lines.isEmpty());
        // The first span of the last note's first line is the device-lost text.
        EXPECT_STREQ(last.lines[0].value(0).text_key, view_str::DEV_LOSE_STR);
    }
}

} // namespace

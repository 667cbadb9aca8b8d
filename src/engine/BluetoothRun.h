#pragma once

#include "EngineSettings.h"
#include "RunContext.h"
#include "TestExchange.h"
#include "rf_test/HciDebugConstantToneV1.h"
#include "rf_test/HciDebugReadRssi.h"
#include "rf_test/HciLeEnd.h"
#include "rf_test/HciLeRxV2.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciResetCommand.h"
#include "rf_test/HciTxPacketCount.h"
#include "rf_test/HciTxPower.h"

#include <QString>

#include <functional>
#include <optional>

class EngineLogger;

// The Bluetooth test sequences of HCI commands on one board, each command framed in the
// board's 0x30 group. Each exchange returns its success flag (false, quietly, once the run was
// stopped); it logs its command, reply and result, and what it did to the board and a failure
// go into the test's record. The command objects belong to this board; exchanges touch them
// under the channel's lock.
class BluetoothRun
{
public:
    BluetoothRun(TestExchange &exchanger, EngineLogger &log);

    // The sequence of the settings' mode; a counted transmission is one repetition (its first
    // Reset clears the logs with ctx.clear_logs). True when the test is over (a step failed, or
    // the transmission ended); false when the board was left transmitting, receiving or
    // sending its carrier until a stop.
    bool runTest(const RunContext &ctx, const BluetoothSettings &s);
    bool rxTest(const RunContext &ctx, const BluetoothSettings &s, bool first = true);
    // LE Test End with the received count, then Read RSSI when asked for.
    bool readRxCount(const RunContext &ctx, const BluetoothSettings &s);
    // True whenever the command went out.
    bool setLeEnd(const RunContext &ctx, const BluetoothSettings &s);
    // LE Test End that ends whatever test a failed run left on the board; its result line is
    // the code alone (the command's name before a failure when the lines are hidden).
    bool endTest(const RunContext &ctx, const BluetoothSettings &s);
    bool setReset(const RunContext &ctx, const BluetoothSettings &s, bool first = true);

    // Milliseconds the end report of a counted transmission is waited for.
    static int leEndWaitMs(const BluetoothSettings &s);

private:
    struct HciExchange
    {
        HciCommand *command = nullptr;
        QString title;
        // Sets the command's parameters and gives the parameter lines; nothing when a setter
        // refused a value (nothing is sent then). Runs under the exchange lock.
        std::function<std::optional<QVector<LogLine>>()> set_parameters;
        bool first = false;
        QString cmd_name;
        bool log_view = true;
        // Judges the Command Complete event instead of checkCmdReport (under the lock).
        std::function<bool(const ByteList &event)> accept;
        // The result line of an accepted reply (under the lock).
        std::function<LogLine()> result_line;
        // What the board does once it took the command; nothing for a setting or a read.
        std::optional<RunResult::BoardState> board_after;
    };
    struct LeEndReply
    {
        int code = 0;
        int count = 0;
        ByteList shown;
    };

    bool txKeepSendTest(const RunContext &ctx, const BluetoothSettings &s);
    bool txRepetition(const RunContext &ctx, const BluetoothSettings &s);
    bool carrierTest(const RunContext &ctx, const BluetoothSettings &s);
    // A command of the mode that refuses one of the settings: its name, and the show flag of
    // its result line.
    std::optional<std::pair<QString, bool>> refusedCommand(const BluetoothSettings &s) const;

    bool standardExchange(const RunContext &ctx, const HciExchange &exchange);
    bool setPower(const RunContext &ctx, const BluetoothSettings &s);
    bool setPacketCount(const RunContext &ctx, const BluetoothSettings &s);
    bool setLeTx(const RunContext &ctx, const BluetoothSettings &s);
    bool setLeRx(const RunContext &ctx, const BluetoothSettings &s);
    bool setReadRssi(const RunContext &ctx, const BluetoothSettings &s);
    bool setCarrier(const RunContext &ctx, const BluetoothSettings &s);
    bool checkLeEnd(const RunContext &ctx, const BluetoothSettings &s);
    LeEndReply checkLeEndReport(const ByteList &report) const;
    // LE Test End; with read_count the result line carries the received count and the count
    // goes into the record.
    bool leEndExchange(const RunContext &ctx, const BluetoothSettings &s, bool read_count);

    static bool showCommandLines(const BluetoothSettings &s);

    TestExchange &exchanger;
    EngineLogger &log;

    HciResetCommand reset;
    HciLeEnd le_end;
    HciLeTxV2 le_tx;
    HciTxPacketCount tx_packet;
    HciTxPower hci_tx_pow;
    HciLeRxV2 le_rx;
    HciDebugReadRssi read_rssi;
    HciDebugConstantToneV1 carrier;
};

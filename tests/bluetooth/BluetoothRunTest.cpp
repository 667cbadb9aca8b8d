/*
 * Runs each Bluetooth mode on a device opened by hand against the simulated board. It checks the
 * order of HCI opcodes the board receives, the text of the test and communication logs, and the
 * panel's state after a stop, a failed reply, an unplug, a stop question or closing the window.
 * startTest and startAgain clear the board's records before each Start, so hciOpcodes holds only
 * the current run. waitSequence waits for an exact opcode list and then for the test thread to
 * end. Faults are injected with faultOnHciFrame, which acts on the board when the given frame of
 * an opcode arrives.
 */
#include "MessageBoxAnswerer.h"
#include "RfTestFixture.h"

#include "RfEngine.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QColor RED(200, 0, 0);

void setIntCfg(const char *key, int value)
{
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), value);
}

// Concatenates part times copies in order. repeat({a, b}, 2) gives {a, b, a, b}, and a times of 0
// or less gives an empty list.
std::vector<int> repeat(const std::vector<int> &part, int times)
{
    std::vector<int> all;
    for (int i = 0; i < times; ++i) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The set-up of a transmit run, in the order the board receives it.
const std::vector<int> TX_SETUP{OP_RESET, OP_TX_POWER, OP_PACKET_COUNT, OP_LE_TX};

class BluetoothRun : public RfTestFixture
{
protected:
    // Opens the device in the given mode and starts a test.
    void startTest(int mode)
    {
        setIntCfg(FACE_I_BLUETOOTH_T_MODE, mode);
        startWindow();
        openDevice();
        board->clearRecords();
        clickStart();
        ASSERT_TRUE(bt().isBusy());
    }

    // Starts another test on the open device, the board's records cleared.
    void startAgain()
    {
        board->clearRecords();
        clickStart();
        ASSERT_TRUE(bt().isBusy());
    }

    // Waits until the board got these commands and the test thread ended.
    void waitSequence(const std::vector<int> &opcodes)
    {
        // On failure the message prints the opcodes actually received.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == opcodes; }, 5000))
            << testing::PrintToString(hciOpcodes());
        ASSERT_TRUE(waitThreadsEnded());
    }

    int occurrences(const QString &log, const QString &part) const { return log.count(part); }
};

TEST_F(BluetoothRun, CountedTransmitRepeatsAndEndsAtTheFirstFailure)
{
    struct Case
    {
        bool fail_second_tx;
        std::vector<int> opcodes;
        int waits;
    };
    // Two full set-ups: the second LE Transmitter Test is where the run fails.
    std::vector<int> failed = repeat(TX_SETUP, 2);
    // The board may have started: LE Test End ends it.
    failed.push_back(OP_LE_END);
    // With 3 test times and no fault, the set-up repeats three times with one end wait each. When
    // the second LE Transmitter Test goes unanswered, the run stops there after one wait.
    const Case cases[] = {
        {false, repeat(TX_SETUP, 3), 3},
        {true, failed, 1},
    };
    setIntCfg(FACE_I_BLUETOOTH_TX_CONT, 3);
    startWindow();
    openDevice();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fail_second_tx);
        // An empty hook removes the fault left by an earlier row.
        backend->setWriteHook({});
        if (c.fail_second_tx) {
            // No reply, and no end report of a test that never started.
            faultOnHciFrame(OP_LE_TX, 2, [](SimBoard &b) { b.setDropAllReports(true); });
        }
        startAgain();
        // A counted run shows "Runing ..." while it lasts.
        EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Runing ..."));
        ASSERT_TRUE(waitIdle());
        waitSequence(c.opcodes);

        const QString log = testLog();
        EXPECT_EQ(occurrences(log, QStringLiteral("[Wait LE Test End Command]")), c.waits);
        // The failing row resets the board only twice, because the run ends during its second
        // set-up.
        EXPECT_EQ(occurrences(log, QStringLiteral("[Reset Command]")), c.fail_second_tx ? 2 : 3);
        // The reports stay away, the end command's reply too.
        EXPECT_EQ(occurrences(log, QStringLiteral("No reply for timeout!")),
                  c.fail_second_tx ? 2 : 0);
        // The defaults appear in the test log: power, packet count, then frequency, payload
        // length, pattern and PHY in that order.
        EXPECT_TRUE(log.contains(QStringLiteral("Power: -45 dBm")));
        EXPECT_TRUE(log.contains(QStringLiteral("Packet Count: 1000")));
        EXPECT_TRUE(log.contains(QStringLiteral(">>> Frequency: 2402 MHz\n>>> Payload Length: 37 "
                                                "Bytes\n>>> Payload Pattern: PRBS9\n>>> PHY: 1M "
                                                "PHY")))
            << log.toStdString();
        // The bytes of the HCI packets, without the frame bytes; the 64-byte reports are cut to
        // the expected event.
        const QString tran = tranLog();
        EXPECT_TRUE(tran.contains(QStringLiteral("->: 01 34 20 04 00 25 00 01\n")));
        EXPECT_TRUE(tran.contains(QStringLiteral("<-: 04 0E 04 01 34 20 00\n")));
        if (!c.fail_second_tx) {
            // Without a fault the communication log ends with the last reply that the run waited
            // for.
            EXPECT_TRUE(tran.endsWith(QStringLiteral("<-: 04 0E 06 01 1F 20 00 E8 03")));
        }
        EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
        EXPECT_TRUE(ui().bluetoothTxChCbx->isEnabled());
        EXPECT_TRUE(ui().bluetoothRadioBt->isEnabled());
        // The run ends but the device stays open for the next Start.
        EXPECT_TRUE(usb().isOpen());
    }
}

TEST_F(BluetoothRun, OnePacketWaitsTenMillisecondsForTheEndReport)
{
    struct Case
    {
        double time_scale; // 376 us of air time take 0.4 ms or 376 ms
        QString result;
    };
    // At time scale 1 the end report arrives within the 10 ms wait. At 1000 it would take 376 ms,
    // so the wait times out.
    const Case cases[] = {{1, QStringLiteral("Success!")},
                          {1000, QStringLiteral("No reply for timeout!")}};
    // One packet per test, so the end report is due after the air time of a single packet.
    setIntCfg(FACE_I_BLUETOOTH_TX_PK_N, 1);
    startWindow();
    openDevice();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time_scale);
        board->setTimeScale(c.time_scale);
        startAgain();
        ASSERT_TRUE(waitIdle());
        const QString log = testLog();
        const QString wait = QStringLiteral("[Wait LE Test End Command]");
        ASSERT_TRUE(log.contains(wait));
        // The search starts at the wait line, so a Success! logged earlier cannot match.
        EXPECT_TRUE(log.mid(log.indexOf(wait)).contains(c.result)) << log.toStdString();
    }
}

TEST_F(BluetoothRun, KeepSendingTransmitRunsUntilStopSendsLeTestEnd)
{
    // A packet count of 0 means keep sending: no end wait and no test times.
    setIntCfg(FACE_I_BLUETOOTH_TX_PK_N, 0);
    startTest(BluetoothRfTest::BLUETOOTH_TX_MODE);
    // The thread ends after the set-up while the board goes on transmitting, so the panel is still
    // busy.
    waitSequence(TX_SETUP);
    EXPECT_TRUE(bt().isBusy());
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::BtTransmit);
    EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Stop"));
    // The board has the command before the test thread's log entry reaches the pane.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return testLog().contains(QStringLiteral(">>> 0: Keep Sending")); }, 10000))
        << testLog().toStdString();

    // Stop sends LE Test End and gets its reply inside the click: the opcodes are checked right
    // after it, without a wait.
    clickStart();
    EXPECT_FALSE(bt().isBusy());
    EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
    EXPECT_EQ(hciOpcodes(),
              (std::vector<int>{OP_RESET, OP_TX_POWER, OP_PACKET_COUNT, OP_LE_TX, OP_LE_END}));
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
    EXPECT_TRUE(testLog().endsWith(QStringLiteral("[LE Test End Command]\n>>> Success!\n")))
        << testLog().toStdString();
}

TEST_F(BluetoothRun, ReceiveReadsTheCountOnDemandAndOnStop)
{
    struct Case
    {
        bool rssi;
        bool only_read;
    };
    // Each row is one Start, with the RSSI read on or off and the information-only view on or off.
    const Case cases[] = {{true, true}, {false, true}, {true, false}};
    // Sets the bytes the board returns for the RSSI read.
    board->setRssiBytes({0x40, 0x3E, 0xD9, 0x00, 0x40, 0x3E, 0x06});
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_RX_MODE);
    startWindow();
    openDevice();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rssi " << c.rssi << " only read " << c.only_read);
        if (ui().bluetoothRdRssiCkBox->isChecked() != c.rssi) {
            ui().bluetoothRdRssiCkBox->click();
        }
        if (ui().bluetoothRxMegViewCkBox->isChecked() != c.only_read) {
            ui().bluetoothRxMegViewCkBox->click();
        }
        startAgain();
        waitSequence({OP_RESET, OP_LE_RX});
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::BtReceive);
        EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Stop"));
        ASSERT_TRUE(ui().bluetoothRxReadRxCntBt->isEnabled());

        // Each count read sends LE Test End, then the RSSI read when that box is checked.
        std::vector<int> read{OP_LE_END};
        if (c.rssi) {
            read.push_back(OP_RSSI);
        }
        std::vector<int> expected{OP_RESET, OP_LE_RX};
        // The read button ends the test, reads the results and restarts reception with Reset and
        // LE Receiver Test, all within the click.
        ui().bluetoothRxReadRxCntBt->click();
        expected.insert(expected.end(), read.begin(), read.end());
        expected.insert(expected.end(), {OP_RESET, OP_LE_RX});
        EXPECT_EQ(hciOpcodes(), expected);
        EXPECT_TRUE(bt().isBusy());
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::BtReceive);

        // Stop performs the same read but does not restart.
        clickStart();
        expected.insert(expected.end(), read.begin(), read.end());
        EXPECT_EQ(hciOpcodes(), expected);
        EXPECT_FALSE(bt().isBusy());
        EXPECT_FALSE(ui().bluetoothRxReadRxCntBt->isEnabled());
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);

        const QString log = testLog();
        // Two reads, one from the button and one from Stop, so each result appears twice.
        EXPECT_EQ(occurrences(log, QStringLiteral("Rx Count: 950")), 2);
        EXPECT_EQ(occurrences(log, QStringLiteral("RSSI OUT: -112.00 dBm")), c.rssi ? 2 : 0);
        for (const QString &line :
             {QStringLiteral("[Reset Command]"), QStringLiteral("[LE Receiver Command]"),
              QStringLiteral("[LE Test End Command]"), QStringLiteral("Success!")}) {
            // The information-only view leaves the command titles and results out of the test log.
            EXPECT_EQ(log.contains(line), !c.only_read) << line.toStdString();
        }
        // The communication log shows every packet whatever the test log leaves out.
        EXPECT_EQ(occurrences(tranLog(), QStringLiteral("->: 01 1F 20 00")), 2);
        EXPECT_EQ(occurrences(tranLog(), QStringLiteral("<-: 04 0E 06 01 1F 20 00 B6 03")), 2);
        EXPECT_EQ(occurrences(tranLog(), QStringLiteral("->: 01 33 20 03 00 01 00")), 2);
    }
}

TEST_F(BluetoothRun, StopDuringTheSetUpIsTheLastExchangeOnTheChannel)
{
    // The Reset reply comes late, so Stop is pressed while the run is inside that exchange.
    setIntCfg(FACE_I_BLUETOOTH_TX_PK_N, 0);
    // The first Reset's reply is held back by the given delay, so the click lands while the run is
    // inside that exchange.
    faultOnHciFrame(OP_RESET, 1, [](SimBoard &b) { b.delayNextReport(80); });
    startTest(BluetoothRfTest::BLUETOOTH_TX_MODE);
    // The click waits only until Reset has gone out, so the set-up is still in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hciOpcodes().empty(); }, 2000));
    clickStart();
    EXPECT_FALSE(bt().isBusy());
    ASSERT_TRUE(waitThreadsEnded());
    // The run sent nothing after the stop's LE Test End: the board is not left transmitting.
    // A slow machine may let more of the set-up out before the click; none of it may follow.
    const std::vector<int> sent = hciOpcodes();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), OP_RESET);
    EXPECT_EQ(sent.back(), OP_LE_END);
    // Exactly one LE Test End: none was sent before the stop, and nothing followed it.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), OP_LE_END), 1);
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
}

TEST_F(BluetoothRun, CarrierRunsUntilStopResetsTheBoardWithoutClearingTheLog)
{
    // Carrier channel 19 and power 52 reach the board as 2440 MHz and 7 dBm.
    setIntCfg(FACE_I_BLUETOOTH_CAR_CH, 19);
    setIntCfg(FACE_I_BLUETOOTH_CAR_POW, 52);
    startTest(BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    waitSequence({OP_RESET, OP_TX_POWER, OP_TONE});
    const SimBoard::RadioState tone = board->radioState();
    EXPECT_EQ(tone.activity, SimBoard::Activity::BtTone);
    EXPECT_EQ(tone.frequency_mhz, 2440);
    EXPECT_EQ(tone.power_dbm, 7);
    // The board has the tone before the log panes have its lines: wait for the three results.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return occurrences(testLog(), QStringLiteral("Success!")) == 3; }, 10000));
    const QString running_log = testLog();
    EXPECT_TRUE(running_log.contains(QStringLiteral("[Carrier Command]\n>>> Frequency: 2440 MHz")));
    EXPECT_TRUE(running_log.contains(QStringLiteral(">>> Power: 7 dBm")));

    clickStart();
    EXPECT_FALSE(bt().isBusy());
    // Stopping a carrier sends Reset, not LE Test End.
    EXPECT_EQ(hciOpcodes(), (std::vector<int>{OP_RESET, OP_TX_POWER, OP_TONE, OP_RESET}));
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
    // The stop appends to the running log instead of clearing it.
    EXPECT_TRUE(testLog().startsWith(running_log));
    EXPECT_TRUE(testLog().endsWith(QStringLiteral("[Reset Command]\n>>> Success!\n")));
}

TEST_F(BluetoothRun, RepliesWithWrongFrameBytesOrTooShortFailAndEndTheTest)
{
    struct Case
    {
        int opcode;
        bool shorten;
        std::vector<int> sent;
    };
    // Each row faults the first frame of one opcode. sent lists every command up to and including
    // the one whose reply fails.
    const Case cases[] = {
        {OP_RESET, false, {OP_RESET}},
        {OP_TX_POWER, false, {OP_RESET, OP_TX_POWER}},
        {OP_PACKET_COUNT, true, {OP_RESET, OP_TX_POWER, OP_PACKET_COUNT}},
        {OP_LE_TX, false, TX_SETUP},
    };
    board->setReportSize(0); // a shortened reply is then short of the event
    setIntCfg(FACE_I_BLUETOOTH_TX_PK_N, 0);
    startWindow();
    openDevice();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opcode);
        // The Packet Count reply is shortened by one byte; every other row gets a reply with
        // corrupted frame bytes.
        faultOnHciFrame(c.opcode, 1, [shorten = c.shorten](SimBoard &b) {
            if (shorten) {
                b.shortenNextReport(1);
            } else {
                b.corruptNextReport();
            }
        });
        startAgain();
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitThreadsEnded());
        // The failed step, then LE Test End for whatever the board may have started.
        std::vector<int> sent = c.sent;
        // The LE Test End that cleans up comes after the failed step.
        sent.push_back(OP_LE_END);
        EXPECT_EQ(hciOpcodes(), sent);
        const QString log = testLog();
        const int failure = log.indexOf(QStringLiteral(">>> Reply failed!\n"));
        ASSERT_GE(failure, 0) << log.toStdString();
        // The clean-up command appears in the log after the failure line.
        EXPECT_GT(log.indexOf(QStringLiteral("[LE Test End Command]"), failure), failure);
        EXPECT_TRUE(testLog().endsWith(QStringLiteral("[LE Test End Command]\n>>> Success!\n")))
            << testLog().toStdString();
        // Nothing could be cut out of the failed report: an empty received line.
        EXPECT_TRUE(tranLog().contains(QStringLiteral("<-: \n"))) << tranLog().toStdString();
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
        EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
    }
}

TEST_F(BluetoothRun, StopOfAReceiveTestCompletesAfterAWrongLeTestEndReply)
{
    // Only the first LE Test End reply is corrupted, so the repeated one succeeds.
    faultOnHciFrame(OP_LE_END, 1, [](SimBoard &b) { b.corruptNextReport(); });
    startTest(BluetoothRfTest::BLUETOOTH_RX_MODE);
    waitSequence({OP_RESET, OP_LE_RX});
    clickStart();
    EXPECT_FALSE(bt().isBusy());
    // The stop's exchange failed: LE Test End goes out once more, last.
    EXPECT_EQ(hciOpcodes(), (std::vector<int>{OP_RESET, OP_LE_RX, OP_LE_END, OP_RSSI, OP_LE_END}));
    // Only-read-information mode: the failure is shown after its command's name.
    EXPECT_TRUE(testLog().contains(QStringLiteral("LE Test End Command\n>>> Reply failed!")))
        << testLog().toStdString();
}

TEST_F(BluetoothRun, StopQuestionYesEndsACountedTestAtOnceAndANewStartRunsAlone)
{
    board->setTimeScale(100); // the end report would come after minutes
    // Five test times with the end report slowed, so the stop comes during the first wait.
    setIntCfg(FACE_I_BLUETOOTH_TX_CONT, 5);
    startTest(BluetoothRfTest::BLUETOOTH_TX_MODE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == TX_SETUP; }, 3000));

    // Answers Yes to the question that Start asks while a counted run is waiting.
    MessageBoxAnswerer answerer({QMessageBox::Yes});
    clickStart();
    expectStopQuestion(answerer);
    // A fatal assertion inside expectStopQuestion returns only from that helper, so the test
    // checks for it and returns here.
    if (HasFatalFailure()) {
        return;
    }
    // Idle at once, while the thread was still inside its wait.
    EXPECT_FALSE(bt().isBusy());
    EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(waitThreadsEnded());
    EXPECT_LT(timer.elapsed(), 500);
    // Yes stops without sending LE Test End: the board's record is still just the set-up.
    EXPECT_EQ(hciOpcodes(), TX_SETUP);
    EXPECT_TRUE(testLog().endsWith(QStringLiteral("] Test stopped by the user.")))
        << testLog().toStdString();

    // Started again at once: the new run works alone and from the beginning.
    board->clearRecords();
    clickStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == TX_SETUP; }, 3000));
    // setStopTest ends the second run without asking the question.
    bt().setStopTest();
    ASSERT_TRUE(waitThreadsEnded());
    EXPECT_EQ(hciOpcodes(), TX_SETUP);
}

TEST_F(BluetoothRun, StopQuestionLeftOpenClosesWhenTheTestEndsByItself)
{
    board->setTimeScale(0.5); // the counted test ends about 200 ms after it started
    startTest(BluetoothRfTest::BLUETOOTH_TX_MODE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == TX_SETUP; }, 3000));

    // Nobody answers: the question closes once the test has ended.
    bool question_seen = false;
    QTimer watch;
    // The 5 ms ticks run inside the question's own event loop while clickStart is still in it, and
    // they record whether a modal widget appeared.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        question_seen = question_seen || QApplication::activeModalWidget() != nullptr;
    });
    watch.start(5);
    clickStart();
    watch.stop();
    EXPECT_TRUE(question_seen);
    // The question is closed by the end of the test, with no answer given.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QString log = testLog();
    EXPECT_TRUE(log.endsWith(QStringLiteral("[Wait LE Test End Command]\n>>> Success!\n")))
        << log.toStdString();
    EXPECT_FALSE(bt().isBusy());
    EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
    // A short pause shows that nothing is sent and nothing is logged after the run ended by
    // itself.
    QTest::qWait(50);
    EXPECT_EQ(hciOpcodes(), TX_SETUP);
    EXPECT_EQ(testLog(), log);
}

TEST_F(BluetoothRun, ClosingTheDeviceDuringATestStopsIt)
{
    board->setTimeScale(100);
    startTest(BluetoothRfTest::BLUETOOTH_TX_MODE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == TX_SETUP; }, 3000));

    // Closes the device during the slowed counted run.
    ui().usbOpenCtrlBt->click();
    EXPECT_FALSE(usb().isOpen());
    EXPECT_FALSE(bt().isBusy());
    // With no device open, Start is disabled after the stop.
    EXPECT_FALSE(ui().bluetoothStartBt->isEnabled());
    EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
    EXPECT_EQ(statusText(), statusHtml(view_str::DEV_NO_OPEN_STR, RED));
    // The thread must end within 1000 ms, without any LE Test End sent to the closed board.
    ASSERT_TRUE(waitThreadsEnded(1000));
    EXPECT_EQ(hciOpcodes(), TX_SETUP);
}

TEST_F(BluetoothRun, UnpluggingDuringEachSequenceLeavesThePanelIdle)
{
    struct Case
    {
        int mode;
        int packets;
        int unplug_at;
    };
    // Each row unplugs the board when a given command arrives, in each mode and in both transmit
    // kinds.
    const Case cases[] = {
        {BluetoothRfTest::BLUETOOTH_TX_MODE, 1000, OP_LE_TX},
        {BluetoothRfTest::BLUETOOTH_TX_MODE, 0, OP_TX_POWER},
        {BluetoothRfTest::BLUETOOTH_RX_MODE, 0, OP_LE_RX},
        {BluetoothRfTest::BLUETOOTH_CARRIER_MODE, 0, OP_RESET},
    };
    board->setTimeScale(100);
    startWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.packets);
        // The previous row left the board unplugged, so it is plugged in again first.
        board->plug();
        openDevice();
        typeInto(ui().bluetoothTxPackNumLEdit, QString::number(c.packets));
        selectMode(c.mode);
        // Unplugs on the first frame of the chosen opcode, so the run loses the board in the
        // middle of its exchange.
        faultOnHciFrame(c.unplug_at, 1, [](SimBoard &b) { b.unplug(); });
        startAgain();
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(waitThreadsEnded());
        // Depending on where the loss lands, either the write fails or the reply never comes.
        EXPECT_TRUE(testLog().contains(QStringLiteral("Send failed!")) ||
                    testLog().contains(QStringLiteral("No reply for timeout!")));
        EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
        // The device button then closes the device.
        ui().usbOpenCtrlBt->click();
        EXPECT_FALSE(usb().isOpen());
    }
}

TEST_F(BluetoothRun, ClosingTheWindowDuringATestEndsCleanlyAndWritesTheSettings)
{
    struct Case
    {
        bool auto_open;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.auto_open);
        // TearDown and SetUp rebuild the fixture, so each row starts with a fresh window, store
        // and board.
        TearDown();
        SetUp();
        board->setTimeScale(100);
        setIntCfg(FACE_I_AUTO_OPEN, c.auto_open ? 1 : 0);
        setIntCfg(FACE_I_BLUETOOTH_TX_CONT, 7);
        startWindow();
        if (!c.auto_open) {
            openDevice();
        }
        clickStart();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == TX_SETUP; }, 4000));

        QElapsedTimer timer;
        timer.start();
        // Closing during the slowed counted run must return within a second and leave no test
        // thread running.
        main_dlg->close();
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_FALSE(dlg().engine->threadsRunning());
        // Destroying the window writes the settings file that is read below.
        main_dlg.reset();
        // The settings file is read from the working directory, where the window writes it.
        QFile file(QStringLiteral("VorlinUsbDeviceRFTool.temp"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The test-times value set for this row appears in the file.
        EXPECT_TRUE(file.readAll().contains("BLUETOOTH_TX_CONT=7\n"));
        EXPECT_EQ(backend->openDevices(), 0);
    }
}

} // namespace

/*
 * Tests the Bluetooth panel's auto-open mode against a simulated board that the tests plug and
 * unplug. startAuto writes the auto-open and test-mode settings before the window starts, presses
 * Start, and checks that the panel is busy with its USB settings locked. count tallies one HCI
 * opcode in the board's record. plugAndWaitForTest uses that tally to wait for exactly one more
 * tone command for each arrival of the board. The tests cover repeated arrival and loss, a Stop in
 * the middle of a counted transmission, and boards whose information read fails.
 */
#include "RfTestFixture.h"

#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The two colours that statusHtml is expected to use for a ready device and for a lost or unopened
// one.
const QColor GREEN(0, 200, 0);
const QColor RED(200, 0, 0);

// Writes straight into the global face config. The window takes its settings when it starts, so
// callers set keys before startWindow.
void setIntCfg(const char *key, int value)
{
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), value);
}

class BluetoothAuto : public RfTestFixture
{
protected:
    // The order matters: both keys must be in the store before startWindow, or the window would
    // start in manual mode with the old test mode.
    void startAuto(int mode)
    {
        setIntCfg(FACE_I_AUTO_OPEN, 1);
        setIntCfg(FACE_I_BLUETOOTH_T_MODE, mode);
        startWindow();
        // In auto-open mode Start is usable before any device is open, and the hand Open button is
        // disabled.
        EXPECT_TRUE(ui().bluetoothStartBt->isEnabled());
        EXPECT_FALSE(ui().usbOpenCtrlBt->isEnabled());
        clickStart();
        ASSERT_TRUE(bt().isBusy());
        EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Stop"));
        EXPECT_FALSE(ui().usbVidLineEdit->isEnabled());
        EXPECT_FALSE(ui().autoOpenCBox->isEnabled());
    }

    // hciOpcodes returns the board's received opcodes in order, so this counts every frame of one
    // opcode since the records were last cleared.
    int count(int opcode) const
    {
        const std::vector<int> opcodes = hciOpcodes();
        return static_cast<int>(std::count(opcodes.begin(), opcodes.end(), opcode));
    }

    // Plugs the board and waits for the carrier test that its arrival starts.
    void plugAndWaitForTest(int tests_before)
    {
        QElapsedTimer timer;
        timer.start();
        board->plug();
        // The target is tests_before + 1 rather than any tone, so the second arrival in a test
        // waits for a second tone. For example, tests_before 1 waits until two tones have been
        // counted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return count(OP_TONE) == tests_before + 1; }, 4000));
        // The test waits 1 s after the device information was read.
        EXPECT_GE(timer.elapsed(), 1000);
        // The tone reaches the board before the test thread's log line reaches the pane, so the
        // log line gets its own wait.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testLog().contains(QStringLiteral("[Carrier Command]")); }, 2000));
        EXPECT_EQ(statusText(), statusHtml(view_str::DEV_REDAY_STR, GREEN));
        EXPECT_TRUE(usb().isOpen());
        EXPECT_EQ(ui().usbOpenCtrlBt->text(), QStringLiteral("Close Device"));
        EXPECT_EQ(ui().usbDevCBox->count(), 1);
        EXPECT_EQ(ui().usbDevCBox->currentText(), QStringLiteral("RF Test Board (MI_02)"));
        EXPECT_TRUE(ui().devVersionLabel->text().contains(QStringLiteral("01-02-1234-12345678")));
        EXPECT_EQ(board->radioState().activity, SimBoard::Activity::BtTone);
    }
};

TEST_F(BluetoothAuto, EachArrivalOfTheBoardIsTestedOnceAndALossClearsTheView)
{
    // The board starts unplugged so that its first arrival comes after Start, while auto mode is
    // already waiting.
    board->unplug();
    startAuto(BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    plugAndWaitForTest(0);

    board->unplug();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statusText() == statusHtml(view_str::DEV_LOSE_STR, RED); }, 2000));
    // A loss clears both log panes as well as the status.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testLog().isEmpty() && tranLog().isEmpty(); }, 1000));
    EXPECT_FALSE(usb().isOpen());
    EXPECT_EQ(ui().usbOpenCtrlBt->text(), QStringLiteral("Open Device"));
    EXPECT_EQ(ui().usbDevCBox->count(), 0);
    EXPECT_FALSE(ui().devVersionLabel->text().contains(QStringLiteral("01-02")));
    // The backend holds no open handle, not just the panel's view of one.
    EXPECT_EQ(backend->openDevices(), 0);
    // Auto mode keeps running after the loss and waits for the next arrival.
    EXPECT_TRUE(bt().isBusy());

    plugAndWaitForTest(1);
    // Tested once per arrival: the open board is not tested again.
    QTest::qWait(200);
    EXPECT_EQ(count(OP_TONE), 2);

    // Stopping sends nothing to the board and closes the device.
    const std::vector<int> before_stop = hciOpcodes();
    clickStart();
    EXPECT_FALSE(bt().isBusy());
    EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
    EXPECT_TRUE(ui().usbVidLineEdit->isEnabled());
    ASSERT_TRUE(waitThreadsEnded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !usb().isOpen(); }, 1000));
    EXPECT_EQ(backend->openDevices(), 0);
    EXPECT_EQ(hciOpcodes(), before_stop);
    // The board still reports a tone because Stop only closed the device and sent it nothing.
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::BtTone);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statusText() == statusHtml(view_str::DEV_NO_OPEN_STR, RED); }, 1000));
}

// Stopping auto-open mode while a counted transmission waits for its end report ends the wait
// at once; the board, which would go on sending, gets LE Test End before it is closed.
TEST_F(BluetoothAuto, StopDuringASequenceEndsItAtOnceAndAutoModeCanStartAgain)
{
    board->setTimeScale(100); // the counted transmission's end report would take minutes
    startAuto(BluetoothRfTest::BLUETOOTH_TX_MODE);
    // The set-up of a counted transmission, in the order the board receives it.
    const std::vector<int> setup{OP_RESET, OP_TX_POWER, OP_PACKET_COUNT, OP_LE_TX};
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == setup; }, 4000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testLog().contains(QStringLiteral("[Wait LE Test End Command]")); }, 1000));

    clickStart();
    EXPECT_FALSE(bt().isBusy());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(waitThreadsEnded());
    // Stop waits for neither the end report nor the thread: the whole shutdown stays under 500 ms,
    // although the report would take minutes at this time scale.
    EXPECT_LT(timer.elapsed(), 500);
    std::vector<int> ended = setup;
    ended.push_back(OP_LE_END);
    EXPECT_EQ(hciOpcodes(), ended);
    EXPECT_EQ(board->radioState().activity, SimBoard::Activity::Idle);
    EXPECT_EQ(backend->openDevices(), 0);

    // Start again: the same set-up follows the first run's LE Test End, sent from scratch.
    clickStart();
    std::vector<int> twice = ended;
    twice.insert(twice.end(), setup.begin(), setup.end());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes() == twice; }, 4000));
    clickStart();
    ASSERT_TRUE(waitThreadsEnded());
}

TEST_F(BluetoothAuto, ABoardThatFailsTheInformationReadIsClosedBeforeTheNextTry)
{
    // Every report is dropped, so the version request made when the board opens is never answered.
    board->setDropAllReports(true);
    startAuto(BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->openDevices() == 1; }, 2000));
    // Each pass opens the board, fails its version request and closes it again; a board left
    // open would stay open between the passes.
    bool seen_closed = false;
    // Polls the backend's open count about once a millisecond, for up to 2000 tries, with a plain
    // sleep that does not run the Qt event loop. It only has to see one moment with no device
    // open.
    for (int i = 0; i < 2000 && !seen_closed; ++i) {
        seen_closed = backend->openDevices() == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(seen_closed);
    EXPECT_FALSE(usb().isOpen());
    // The failed information read leaves no recorded HCI opcode, and no test command follows it.
    EXPECT_TRUE(hciOpcodes().empty());
    clickStart();
    ASSERT_TRUE(waitThreadsEnded());
}

TEST_F(BluetoothAuto, ABoardThatFailsTheInformationReadIsSkippedAndTheNextOneTested)
{
    // The first board stays silent for this group, so its information read fails, while the second
    // board answers normally.
    board->setSilentGroup(0x35, true);
    SimBoard::Identity identity;
    identity.product = QStringLiteral("Second Board");
    std::shared_ptr<SimBoard> second = sim->addBoard(identity);
    startAuto(BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    // The second board gets the whole carrier sequence of three commands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes(*second).size() == 3; }, 4000));
    EXPECT_EQ(hciOpcodes(*second), (std::vector<int>{OP_RESET, OP_TX_POWER, OP_TONE}));
    EXPECT_TRUE(hciOpcodes(*board).empty());
    // Only one device is open: the silent board has been closed again.
    EXPECT_EQ(backend->openDevices(), 1);
    EXPECT_EQ(ui().usbDevCBox->currentText(), QStringLiteral("Second Board (MI_02)"));
    clickStart();
    ASSERT_TRUE(waitThreadsEnded());
}

} // namespace

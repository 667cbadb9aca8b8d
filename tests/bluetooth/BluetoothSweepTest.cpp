#include "RfTestFixture.h"

#include "ResultStore.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "main_face/MenuCtrl.h"
#include "results/AutoOpenTally.h"
#include "results/ResultsCenter.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QFile>
#include <QTest>

namespace {

class BluetoothSweep : public RfTestFixture
{
protected:
    void TearDown() override
    {
        RfTestFixture::TearDown();
        // The sweep file sits beside the settings file in the shared working folder.
        QFile::remove(QStringLiteral("VorlinUsbDeviceRFTool.sweep"));
    }

    ResultsCenter &results() const { return *main_dlg->menu_ctrl->results; }
};

// With the sweep on, Start runs the page's test on each channel: the log names each channel,
// each gets its own stored record, and the page is idle once the last channel is done.
TEST_F(BluetoothSweep, StartRunsTheTestOnEachChannel)
{
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_T_MODE),
                             BluetoothRfTest::BLUETOOTH_RX_MODE);
    startWindow();
    SweepSettings sweep;
    sweep.enabled = true;
    sweep.bt_channels = QStringLiteral("0,2480");
    sweep.dwell_ms = 100;
    ASSERT_TRUE(results().setSweep(sweep));
    openDevice();
    board->clearRecords();
    ResultStore store(results().databasePath());
    ASSERT_TRUE(store.open());
    const int before = store.records().size();

    clickStart();
    ASSERT_TRUE(waitIdle(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.records().size() == before + 2; }, 5000));
    const QVector<ResultRecord> records = store.records().mid(before);
    EXPECT_EQ(records[0].run.frequency_mhz, 2402);
    EXPECT_EQ(records[1].run.frequency_mhz, 2480);
    EXPECT_EQ(records[1].run.rx_count, 950);
    const QString log = testLog();
    const QString heading = text(view_str::SWEEP_CHANNEL_LOG_STR);
    EXPECT_TRUE(log.contains(heading + " 1/2: CH 0, 2402 MHz")) << log.toStdString();
    EXPECT_TRUE(log.contains(heading + " 2/2: CH 39, 2480 MHz")) << log.toStdString();
    EXPECT_EQ(hciOpcodes(), (std::vector<int>{OP_RESET, OP_LE_RX, OP_LE_END, OP_RSSI, OP_RESET,
                                              OP_LE_RX, OP_LE_END, OP_RSSI}));
}

// In auto-open mode a board swept over three channels is one board in the tally; the same board
// plugged again is another one.
TEST_F(BluetoothSweep, TheTallyCountsBoardsNotChannels)
{
    board->unplug();
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_AUTO_OPEN), 1);
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_T_MODE),
                             BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    startWindow();
    SweepSettings sweep;
    sweep.enabled = true;
    sweep.bt_channels = QStringLiteral("0-2");
    sweep.dwell_ms = 100;
    ASSERT_TRUE(results().setSweep(sweep));
    ResultStore store(results().databasePath());
    ASSERT_TRUE(store.open());
    const int before = store.records().size();
    clickStart();
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        board->plug();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return store.records().size() == before + 3 * visit; }, 10000));
        QTest::qWait(100);
        EXPECT_EQ(dlg().auto_open_tally->tested(), visit);
        board->unplug();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !usb().isOpen(); }, 3000));
    }
    clickStart();
    ASSERT_TRUE(waitThreadsEnded());
}

} // namespace

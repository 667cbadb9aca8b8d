#include "RfTestFixture.h"

#include "ResultStore.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "main_face/MenuCtrl.h"
#include "results/AutoOpenTally.h"
#include "results/ResultsCenter.h"
#include "results/VerdictIndicator.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void setIntCfg(const char *key, int value)
{
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), value);
}

class BluetoothResults : public RfTestFixture
{
protected:
    ResultsCenter &results() const { return *main_dlg->menu_ctrl->results; }

    // The window's records, read over a connection of the test's own.
    QVector<ResultRecord> storedRecords() const
    {
        ResultStore store(results().databasePath());
        return store.open() ? store.records() : QVector<ResultRecord>();
    }
    int storedCount() const { return storedRecords().size(); }

    // Limits the simulated board's 950 received packets pass (minimum) or fail.
    void setMinimumCount(int minimum)
    {
        TestLimits limits;
        limits.bt_rx_min_count = minimum;
        ASSERT_TRUE(results().setLimits(limits));
    }
};

TEST_F(BluetoothResults, AHandReceiveRunIsStoredOnceAndItsVerdictShown)
{
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_RX_MODE);
    startWindow();
    EXPECT_FALSE(dlg().auto_open_tally->isVisible());
    EXPECT_FALSE(dlg().verdict_indicator->verdict().has_value());
    for (const auto &[minimum, kind] :
         {std::pair{900, Verdict::Kind::Pass}, std::pair{1000, Verdict::Kind::Fail}}) {
        SCOPED_TRACE(minimum);
        setMinimumCount(minimum);
        const int before = storedCount();
        if (!usb().isOpen()) {
            openDevice();
        }
        board->clearRecords();
        clickStart();
        EXPECT_FALSE(dlg().verdict_indicator->verdict().has_value()); // blank while it runs
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return hciOpcodes() == std::vector<int>{OP_RESET, OP_LE_RX};
            },
            5000));
        ASSERT_TRUE(waitThreadsEnded());
        clickStart(); // stops the receive test: its count is read
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount() == before + 1; }, 5000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dlg().verdict_indicator->verdict().has_value(); }, 2000));
        EXPECT_EQ(dlg().verdict_indicator->verdict()->kind, kind);
        const ResultRecord last = storedRecords().constLast();
        EXPECT_EQ(last.run.mode_name, QStringLiteral("bt-rx"));
        EXPECT_EQ(last.run.rx_count, 950);
        EXPECT_EQ(last.verdict.kind, kind);
        // Once: no second record arrives later.
        QTest::qWait(300);
        EXPECT_EQ(storedCount(), before + 1);
        EXPECT_FALSE(dlg().verdict_indicator->text().isEmpty());
        EXPECT_EQ(dlg().auto_open_tally->tested(), 0);
    }
}

// A board opened by hand (Open device, then Start) is named in every record made while it is
// open: its path, version, MAC and paired MAC; once it is closed, records name none.
TEST_F(BluetoothResults, AHandOpenedBoardIsNamedInItsRecords)
{
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    startWindow();
    openDevice();
    const int before = storedCount();
    clickStart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes().size() == 3; }, 5000));
    ASSERT_TRUE(waitThreadsEnded());
    clickStart();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount() == before + 1; }, 5000));
    const RunResult run = results().store()->records().constLast().run;
    EXPECT_EQ(run.device_path, QString::fromLatin1(board->identity().path));
    // As the panel shows them.
    EXPECT_EQ(run.device_version, usb().dev_version);
    EXPECT_EQ(run.mac, usb().dev_mac.trimmed());
    EXPECT_EQ(run.paired_mac, usb().dev_pair_mac.trimmed());
    EXPECT_FALSE(run.mac.isEmpty());
    EXPECT_FALSE(run.paired_mac.isEmpty());
    EXPECT_FALSE(run.device_version.isEmpty());
}

// The tally counts a board once whatever its records say: failed when one of them failed,
// passed when none failed and one passed.
TEST_F(BluetoothResults, TheTallyCountsEachBoardOnceWithItsWorstVerdict)
{
    struct Case
    {
        const char *name;
        std::vector<Verdict::Kind> records;
        int passed;
        int failed;
    };
    using K = Verdict::Kind;
    const Case cases[] = {
        {"pass, pass", {K::Pass, K::Pass}, 1, 0},
        {"pass, fail, pass", {K::Pass, K::Fail, K::Pass}, 0, 1},
        {"no limits, pass", {K::NoLimits, K::Pass}, 1, 0},
        {"pass, no limits", {K::Pass, K::NoLimits}, 1, 0},
        {"no limits only", {K::NoLimits, K::NoLimits}, 0, 0},
    };
    AutoOpenTally tally;
    int boards = 0;
    int passed = 0;
    int failed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tally.newBoard();
        for (const K kind : c.records) {
            tally.addResult(QStringLiteral("11 22 33 44 55 66"), Verdict{kind, {}, {}});
        }
        passed += c.passed;
        failed += c.failed;
        EXPECT_EQ(tally.tested(), ++boards);
        EXPECT_EQ(tally.passed(), passed);
        EXPECT_EQ(tally.failed(), failed);
    }
}

TEST_F(BluetoothResults, AnAutoOpenRunCountsInTheTallyWhichSurvivesUnplugging)
{
    board->unplug();
    setIntCfg(FACE_I_AUTO_OPEN, 1);
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    startWindow();
    setMinimumCount(900);
    EXPECT_TRUE(dlg().auto_open_tally->isVisible());
    clickStart();
    board->plug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg().auto_open_tally->tested() == 1; }, 8000));
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(storedRecords().constFirst().run.mac, QStringLiteral("11 22 33 44 55 66"));
    board->unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !usb().isOpen(); }, 3000));
    EXPECT_EQ(dlg().auto_open_tally->tested(), 1);
    clickStart();
    ASSERT_TRUE(waitThreadsEnded());
}

// The communication log of the last run saved as pcap: every frame of the pane, the first the
// HCI Reset command as sent (direction 0, H4 command type first).
TEST_F(BluetoothResults, TheLastRunsCommunicationIsSavedAsPcap)
{
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_RX_MODE);
    startWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.pcap"));
    {
        MessageBoxAnswerer nothing_yet({QMessageBox::Ok});
        EXPECT_FALSE(dlg().log_view_ctrl->saveCaptureToPath(path)); // no run yet
        ASSERT_EQ(nothing_yet.seen().size(), 1u);
        EXPECT_EQ(nothing_yet.seen()[0].title, QStringLiteral("Save Capture (pcap)"));
    }
    openDevice();
    board->clearRecords();
    clickStart();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return hciOpcodes() == std::vector<int>{OP_RESET, OP_LE_RX};
        },
        5000));
    clickStart();
    ASSERT_TRUE(waitIdle());
    const int frames =
        tranLog().count(QStringLiteral("->")) + tranLog().count(QStringLiteral("<-"));
    ASSERT_TRUE(dlg().log_view_ctrl->saveCaptureToPath(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pcap = file.readAll();
    ASSERT_GT(pcap.size(), 24);
    QDataStream in(pcap);
    in.setByteOrder(pcap.startsWith("\xd4\xc3\xb2\xa1") ? QDataStream::LittleEndian
                                                        : QDataStream::BigEndian);
    in.skipRawData(20);
    quint32 linktype = 0;
    in >> linktype;
    EXPECT_EQ(linktype, 201u);
    int records = 0;
    QByteArray first;
    while (!in.atEnd()) {
        quint32 seconds, micros, included, original;
        in >> seconds >> micros >> included >> original;
        QByteArray data(static_cast<int>(included), '\0');
        ASSERT_EQ(in.readRawData(data.data(), data.size()), data.size());
        if (records++ == 0) {
            first = data;
        }
    }
    EXPECT_EQ(records, frames);
    EXPECT_EQ(first.toHex(), QByteArray("00000000"
                                        "01030c00"));
}

} // namespace

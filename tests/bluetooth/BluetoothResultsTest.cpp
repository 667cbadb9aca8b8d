/*
 * Covers what a Bluetooth run leaves behind in the results: records in the results database, the
 * verdict indicator, the auto-open tally, and the pcapng capture of the communication log. The
 * fixture reads records through its own ResultStore on the window's database path, separate from
 * the window's connection. It sets pass limits through the window's ResultsCenter. Writing records
 * and showing verdicts happen after a run stops, so the tests wait for them instead of checking
 * right away.
 */
#include "RfTestFixture.h"
#include "Tshark.h"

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

#include <QDateTime>
#include <QRegularExpression>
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
    // The ResultsCenter that the main dialog's menu controller owns. It holds the database path
    // and the limits.
    ResultsCenter &results() const { return *main_dlg->menu_ctrl->results; }

    // The window's records, read over a connection of the test's own.
    QVector<ResultRecord> storedRecords() const
    {
        ResultStore store(results().databasePath());
        // A store that fails to open yields no records, so the counts compare as zero.
        return store.open() ? store.records() : QVector<ResultRecord>();
    }
    int storedCount() const { return storedRecords().size(); }

    // Limits the simulated board's 950 received packets pass (minimum) or fail.
    void setMinimumCount(int minimum)
    {
        // Only the receive minimum is set; every other limit keeps its default.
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
    // The simulated board reports 950 packets, so a minimum of 900 passes and a minimum of 1000
    // fails.
    for (const auto &[minimum, kind] :
         {std::pair{900, Verdict::Kind::Pass}, std::pair{1000, Verdict::Kind::Fail}}) {
        SCOPED_TRACE(minimum);
        setMinimumCount(minimum);
        const int before = storedCount();
        // The first pass opens the device, and it stays open for the second.
        if (!usb().isOpen()) {
            openDevice();
        }
        // Clearing the board's records lets hciOpcodes be compared with this run alone.
        board->clearRecords();
        clickStart();
        EXPECT_FALSE(dlg().verdict_indicator->verdict().has_value()); // blank while it runs
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return hciOpcodes() == std::vector<int>{OP_RESET, OP_LE_RX};
            },
            5000));
        // The receive set-up thread ends while the board keeps receiving. The count is read only
        // at Stop.
        ASSERT_TRUE(waitThreadsEnded());
        clickStart(); // stops the receive test: its count is read
        ASSERT_TRUE(waitIdle());
        // The record is written after the run, so the test waits for the count to rise by one.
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
        // A run opened by hand adds nothing to the auto-open tally.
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
    // The three commands of a carrier run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hciOpcodes().size() == 3; }, 5000));
    ASSERT_TRUE(waitThreadsEnded());
    clickStart();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount() == before + 1; }, 5000));
    const RunResult run = storedRecords().constLast().run;
    // The device path comes from the simulated board's identity, not from the panel.
    EXPECT_EQ(run.device_path, QString::fromLatin1(board->identity().path));
    // As the panel shows them.
    EXPECT_EQ(run.device_version, usb().dev_version);
    // The panel's MAC strings are compared after trimming, as the record holds them.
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
    // Fail outranks Pass, and NoLimits counts as neither. A board with only NoLimits records is
    // tested but is neither passed nor failed.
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
        // newBoard starts a new board although every result carries the same MAC, so tested()
        // rises once for each newBoard call.
        tally.newBoard();
        for (const K kind : c.records) {
            tally.addResult(QStringLiteral("11 22 33 44 55 66"), Verdict{kind, {}, {}});
        }
        passed += c.passed;
        failed += c.failed;
        // boards is incremented before the comparison, so after the n-th row tested() must equal
        // n.
        EXPECT_EQ(tally.tested(), ++boards);
        EXPECT_EQ(tally.passed(), passed);
        EXPECT_EQ(tally.failed(), failed);
    }
}

TEST_F(BluetoothResults, AnAutoOpenRunCountsInTheTallyWhichSurvivesUnplugging)
{
    // The board arrives only after Start, so the tally sees one arrival.
    board->unplug();
    setIntCfg(FACE_I_AUTO_OPEN, 1);
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    startWindow();
    setMinimumCount(900);
    // The tally is shown in auto-open mode, unlike in the hand-run test.
    EXPECT_TRUE(dlg().auto_open_tally->isVisible());
    clickStart();
    board->plug();
    // The long timeout covers the pause after the information read, the run itself, and writing
    // the record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg().auto_open_tally->tested() == 1; }, 8000));
    EXPECT_EQ(storedCount(), 1);
    // The MAC is the one the simulated board reports, taken from the run in auto-open mode.
    EXPECT_EQ(storedRecords().constFirst().run.mac, QStringLiteral("11 22 33 44 55 66"));
    board->unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !usb().isOpen(); }, 3000));
    // Unplugging closes the device but keeps the count of tested boards.
    EXPECT_EQ(dlg().auto_open_tally->tested(), 1);
    clickStart();
    ASSERT_TRUE(waitThreadsEnded());
}

// The communication log of the last run saved by the window's Save Capture: every frame of the
// pane, in order, decoded by tshark as the HCI packet the pane shows, with its direction and
// the test log's command title.
TEST_F(BluetoothResults, TheLastRunsCommunicationIsSavedAsADecodableCapture)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "decoded by tshark, a Linux program here whose output does not reach a test under Wine";
#endif
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_RX_MODE);
    startWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.pcapng"));
    {
        // Answers Ok to each message box. Saving before any run must show exactly one box, titled
        // after the save action.
        MessageBoxAnswerer nothing_yet({QMessageBox::Ok});
        EXPECT_FALSE(dlg().log_view_ctrl->saveCaptureToPath(path)); // no run yet
        ASSERT_EQ(nothing_yet.seen().size(), 1u);
        EXPECT_EQ(nothing_yet.seen()[0].title, QStringLiteral("Save Capture (pcapng)"));
    }
    openDevice();
    // Clearing the records makes the opcode comparison below cover this run only.
    board->clearRecords();
    clickStart();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return hciOpcodes() == std::vector<int>{OP_RESET, OP_LE_RX};
        },
        5000));
    clickStart();
    ASSERT_TRUE(waitIdle());
    // The pane's frames: time, direction and bytes of each line such as
    // "[2024-05-06 07:08:09.123456]->: 01 03 0C 00" (local time).
    struct PaneFrame
    {
        qint64 time_us;
        bool sent;
        QByteArray bytes;
    };
    // Group 1 is the whole second, group 2 the six microsecond digits, group 3 the direction
    // arrow, and group 4 the hex bytes.
    static const QRegularExpression frame_line(
        QStringLiteral("^\\[([-0-9: ]{19})\\.(\\d{6})\\](->|<-): ?([0-9A-F ]*)$"));
    std::vector<PaneFrame> pane;
    for (const QString &line : tranLog().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = frame_line.match(line);
        // Lines without bytes are skipped, such as the empty received line a failed report leaves,
        // and so are lines that are not frames.
        if (match.hasMatch() && !match.captured(4).isEmpty()) {
            const QDateTime second =
                QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Milliseconds since the epoch for the whole local second, times 1000, plus the
            // microseconds. A fraction of 123456 adds 123456 µs to that second.
            pane.push_back({second.toMSecsSinceEpoch() * 1000 + match.captured(2).toLongLong(),
                            match.captured(3) == QStringLiteral("->"),
                            QByteArray::fromHex(match.captured(4).toLatin1())});
        }
    }
    ASSERT_GE(pane.size(), 6u); // Reset, LE Receiver Test, LE Test End and their replies
    ASSERT_TRUE(dlg().log_view_ctrl->saveCaptureToPath(path));

    // tshark is run with a Lua script from the build tree's resources.
    const Tshark tshark(QStringLiteral(RFTOOL_BINARY_DIR "/res/wireshark/vorlin_frames.lua"));
    QVector<QStringList> rows;
    QString error;
    ASSERT_TRUE(tshark.fields(path,
                              {QStringLiteral("hci_h4.direction"), QStringLiteral("frame.len"),
                               QStringLiteral("bthci_cmd.opcode"), QStringLiteral("frame.comment"),
                               QStringLiteral("frame.time_epoch")},
                              rows, error))
        << error.toStdString();
    // One capture row for each pane frame, with nothing dropped or added.
    ASSERT_EQ(size_t(rows.size()), pane.size());
    int whole_milliseconds = 0;
    for (size_t i = 0; i < pane.size(); ++i) {
        SCOPED_TRACE(i);
        const PaneFrame &frame = pane[i];
        const QStringList &row = rows[int(i)];
        // Sent frames must carry direction 0x00 and received ones 0x01.
        EXPECT_EQ(row.value(0), frame.sent ? QStringLiteral("0x00") : QStringLiteral("0x01"));
        EXPECT_EQ(row.value(1).toInt(), frame.bytes.size()); // the packet after its direction
        if (frame.sent) {
            // Byte 0 is the packet type, and the opcode follows in little-endian order. The bytes
            // 01 03 0C give 0x0c03.
            const int opcode = quint8(frame.bytes[1]) | quint8(frame.bytes[2]) << 8;
            EXPECT_EQ(row.value(2), QStringLiteral("0x%1").arg(opcode, 4, 16, QLatin1Char('0')));
        }
        // The time of the log entry, to the microsecond, not when the window showed it.
        const QString epoch = row.value(4);
        // Whole seconds times a million plus the first six fraction digits. "12.345678901" gives
        // 12345678 µs.
        const qint64 time_us = epoch.section(QLatin1Char('.'), 0, 0).toLongLong() * 1000000 +
                               epoch.section(QLatin1Char('.'), 1).left(6).toLongLong();
        EXPECT_EQ(time_us, frame.time_us) << epoch.toStdString();
        // Counts the frames whose time falls on a whole millisecond. If every frame did, the
        // microseconds would have been lost.
        whole_milliseconds += time_us % 1000 == 0 ? 1 : 0;
    }
    EXPECT_LT(whole_milliseconds, int(pane.size())) << "microseconds are kept";
    EXPECT_EQ(rows[0].value(2), QStringLiteral("0x0c03")) << "HCI Reset first";
    EXPECT_EQ(rows[0].value(3), QStringLiteral("[Reset Command]"));
    EXPECT_EQ(rows[1].value(3), QStringLiteral("[Reset Command]")) << "its reply";
    QStringList problems;
    // Any problem that tshark reports for the file fails the test, with the problems printed.
    ASSERT_TRUE(tshark.problems(path, problems, error)) << error.toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace

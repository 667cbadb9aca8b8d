/*
 * Checks the station features of the results code: in auto-open mode with serial waiting on, an
 * arriving board is opened and identified but not tested until a serial number is scanned, and its
 * stored record then carries that serial and the station file's operator and product.
 * StationWindowTest relies on RfTestFixture for the simulated board and main window, counts tone
 * opcodes to tell whether a test ran, and reads the stored records through a fresh ResultStore on
 * each call. StationPanelTest checks in both languages that the station dialog trims its fields
 * and keeps the ones it does not show, and that a serial typed into SerialEntry reaches
 * ResultsCenter.
 */
#include "GuiContext.h"
#include "HciOpcodes.h"
#include "ResultStore.h"
#include "RfTestFixture.h"
#include "WidgetShot.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "results/ResultsCenter.h"
#include "results/SerialEntry.h"
#include "results/StationDialog.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class StationWindowTest : public RfTestFixture
{
protected:
    // Counts OP_TONE among the opcodes that hciOpcodes returns; the test reads 0 as not yet tested
    // and 1 as tested once.
    int tones() const
    {
        const std::vector<int> opcodes = hciOpcodes();
        return static_cast<int>(std::count(opcodes.begin(), opcodes.end(), OP_TONE));
    }
    // A fresh store is opened on each call, so it sees records written since the last call; if
    // open fails it returns an empty list, so the wait simply keeps polling.
    QVector<ResultRecord> stored() const
    {
        ResultStore store(ResultStore::defaultPath());
        return store.open() ? store.records() : QVector<ResultRecord>();
    }
};

} // namespace

// In auto-open mode with boards waiting for their serial number, an arriving board is opened and
// identified but not tested until a scanner types its serial number and Enter into the window's
// field; its record then carries that serial number and the station file's context.
TEST_F(StationWindowTest, AutoOpenBoardWaitsForItsScannedSerialNumber)
{
    // The station file sets the operator and product that the stored record must carry, and turns
    // on waiting for a serial number.
    QFile station(QStringLiteral("VorlinUsbDeviceRFTool.station"));
    ASSERT_TRUE(station.open(QIODevice::WriteOnly));
    station.write("STATION_OPERATOR=op-7\nSTATION_PRODUCT=P-100\nSTATION_WAIT_SERIAL=1\n");
    station.close();
    // The board is unplugged before the window starts, so it arrives only once auto-open is on and
    // the test has started.
    board->unplug();
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_AUTO_OPEN), 1);
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_T_MODE),
                             BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    startWindow();
    auto *serial = main_dlg->findChild<QLineEdit *>(QStringLiteral("serialEdit"));
    auto *pending = main_dlg->findChild<QLabel *>(QStringLiteral("serialPendingLabel"));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(pending->text(), QStringLiteral("Waiting for a scanned serial number…"));
    clickStart();

    board->plug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return usb().isOpen(); }, 4000));
    // The test would start a second after the board was identified.
    QTest::qWait(1500);
    EXPECT_EQ(tones(), 0) << "the board waits for its serial number";
    saveWidgetShot(*main_dlg, QStringLiteral("station_window_waiting"), GuiContext::workDir());

    QElapsedTimer scanned;
    QTest::keyClicks(serial, QStringLiteral("SN-0042"));
    QTest::keyClick(serial, Qt::Key_Return);
    // Timing starts at Enter, so an elapsed time of at least 900 ms shows the usual delay was
    // applied after the scan.
    scanned.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tones() == 1; }, 4000));
    EXPECT_GE(scanned.elapsed(), 900) << "then tested as any arriving board";

    board->unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().size() == 1; }, 4000));
    const ResultRecord record = stored().first();
    EXPECT_EQ(record.serial, QStringLiteral("SN-0042"));
    EXPECT_EQ(record.operator_id, QStringLiteral("op-7"));
    EXPECT_EQ(record.product, QStringLiteral("P-100"));
    EXPECT_FALSE(record.run.mac.isEmpty());
    // Once the record is stored, the label returns to its waiting text for the next board.
    EXPECT_EQ(pending->text(), QStringLiteral("Waiting for a scanned serial number…"))
        << "the next board waits again";
    clickStart();
    ASSERT_TRUE(waitThreadsEnded());
}

namespace {

class StationPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { GuiContext::reset(); }
    void TearDown() override { GuiContext::reset(); }
    QTemporaryDir dir;
};

} // namespace

// The station dialog and the serial-number field in both languages; the dialog gives its fields
// trimmed and without control characters, keeping what it does not show.
TEST_F(StationPanelTest, DialogAndSerialFieldInBothLanguages)
{
    StationContext context;
    context.operator_id = QStringLiteral("op-7");
    context.product = QStringLiteral("P-100");
    context.work_order = QStringLiteral("WO-42");
    // The profile is not shown in the dialog, yet it must come back unchanged in context().
    context.profile = QStringLiteral("kept");
    QWidget window;
    // All six paths point into the temporary directory, so the center reads and writes only
    // throwaway files.
    ResultsCenter::Paths paths{dir.filePath("db.sqlite"), dir.filePath("x.limits"),
                               dir.filePath("x.linedb"),  dir.filePath("x.sweep"),
                               dir.filePath("x.station"), dir.filePath("x.logs")};
    ResultsCenter center(paths, &window);
    center.open();
    for (int lang : {LGM_CN, LGM_EN}) {
        gol::language->setModel(lang);
        StationDialog dialog(context);
        auto *product = dialog.findChild<QLineEdit *>(QStringLiteral("stationProductEdit"));
        ASSERT_NE(product, nullptr);
        // Surrounding spaces and the tab must be stripped, so the expected product is P-200.
        product->setText(QStringLiteral("  P-200\t"));
        dialog.findChild<QCheckBox *>(QStringLiteral("stationWaitSerialCheck"))->setChecked(true);
        saveWidgetShot(dialog, QStringLiteral("station_dialog"), dir.path());
        StationContext expected = context;
        expected.product = QStringLiteral("P-200");
        expected.wait_for_serial = true;
        EXPECT_EQ(dialog.context(), expected);

        QWidget panel;
        auto *layout = new QVBoxLayout(&panel);
        auto *entry = new SerialEntry(center, &panel);
        layout->addWidget(entry);
        panel.resize(520, panel.sizeHint().height());
        // Typing a serial and pressing Return in the entry's field is what sets the center's
        // pending serial.
        QTest::keyClicks(entry->findChild<QLineEdit *>(), QStringLiteral("SN-0042"));
        QTest::keyClick(entry->findChild<QLineEdit *>(), Qt::Key_Return);
        saveWidgetShot(panel, QStringLiteral("serial_entry"), dir.path());
        EXPECT_EQ(center.pendingSerial(), QStringLiteral("SN-0042"));
    }
}

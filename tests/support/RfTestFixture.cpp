/*
 * Sets up each GUI test: SetUp points the working folder and per-user data at a shared temporary
 * folder, resets settings and language, and builds a simulated backend with one configured board.
 * startWindow() then creates the real MainDlg over that backend and fills FormWidgets by object
 * name, so the dialog accessors and form actions are valid only after it. The HCI helpers read the
 * board's received frames or install a write hook on the backend; TearDown closes the window and
 * removes the hook.
 */
#include "RfTestFixture.h"

#include "RfEngine.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <type_traits>

namespace {

QTemporaryDir &workDir()
{
    // One folder for the whole test process, so SetUp must clear what a previous test left in it.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void RfTestFixture::SetUp()
{
    QDir::setCurrent(workDir().path());
    // The per-user results database lives in the temporary folder, empty for each test.
    QDir data(workDir().filePath(QStringLiteral("data")));
    data.removeRecursively();
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
#ifdef Q_OS_WIN
    // Windows has no such variable: Qt's test folders, below the user's, emptied instead.
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
#endif
    // The gol globals are made once per process; a null version marks them as not yet made.
    if (gol::version == nullptr) {
        gol::init(qApp);
    }
    // Files a previous test may have left in the shared working folder.
    QFile::remove(QStringLiteral("VorlinUsbDeviceRFTool.temp"));
    QFile::remove(QStringLiteral("VorlinUsbDeviceRFTool.limits"));
    FaceConfig::resetToDefaults();
    gol::language->setModel(LGM_EN);
    qApp->setStyleSheet(gol::language->getLanguageMegBoxType());

    // The hooked backend wraps the simulator, so every report sent to the board passes the write
    // hook first.
    sim = std::make_shared<SimBackend>();
    backend = std::make_shared<HookedBackend>(sim);
    board = sim->addBoard();
    board->setDeviceVersion({0x01, 0x02, 0x1234, 0x12345678});
    board->setMac({0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    board->setPairMac({0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6});
    board->setReportSize(64);
    board->setTimeScale(0.01);
    board->setReceiveCount(950);
}

void RfTestFixture::TearDown()
{
    if (main_dlg) {
        main_dlg->close();
        main_dlg.reset();
    }
    // Drops the hook lambda together with its copies of the board pointer and the fault callback.
    backend->setWriteHook({});
#ifdef Q_OS_WIN
    QStandardPaths::setTestModeEnabled(false);
#endif
}

void RfTestFixture::startWindow()
{
    main_dlg = std::make_unique<MainDlg>(backend);
    main_dlg->show();
    // The window counts as started once version_update is set; after 3000 ms the test fails.
    ASSERT_TRUE(QTest::qWaitFor([this] { return main_dlg->version_update != nullptr; }, 3000));
    const auto find = [this](auto *&widget, const char *name) {
        // The member's pointee type picks the widget class findChild looks for, and the macro uses
        // the member name as the object name.
        widget =
            main_dlg->findChild<std::remove_reference_t<decltype(*widget)> *>(QLatin1String(name));
        ASSERT_NE(widget, nullptr) << name;
    };
#define RF_FIND(name) find(widgets.name, #name)
    RF_FIND(usbOpenCtrlBt);
    RF_FIND(bluetoothStartBt);
    RF_FIND(bluetoothRxReadRxCntBt);
    RF_FIND(usbVidLineEdit);
    RF_FIND(usbPidLineEdit);
    RF_FIND(usbFilterLineEdit);
    RF_FIND(bluetoothTxPackNumLEdit);
    RF_FIND(bluetoothTxContLEdit);
    RF_FIND(usbDevCBox);
    RF_FIND(bluetoothTxChCbx);
    RF_FIND(bluetoothTxDataLenCbx);
    RF_FIND(bluetoothTxPowCbx);
    RF_FIND(bluetoothRxChCbx);
    RF_FIND(bluetoothRxPhyCbx);
    RF_FIND(bluetoothCarrierPowCbx);
    RF_FIND(autoOpenCBox);
    RF_FIND(bluetoothRdRssiCkBox);
    RF_FIND(bluetoothRxMegViewCkBox);
    RF_FIND(bluetoothRfModeTab);
    RF_FIND(bluetoothRadioBt);
    RF_FIND(rf24gRadioBt);
    RF_FIND(devVersionLabel);
    RF_FIND(statusLabel);
    RF_FIND(rfTestLogPTE);
    RF_FIND(rfTranLogPTE);
#undef RF_FIND
}

void RfTestFixture::openDevice()
{
    ui().usbOpenCtrlBt->click();
    ASSERT_TRUE(usb().isOpen());
}

RfTestDlg &RfTestFixture::dlg() const
{
    return *main_dlg->rf_test_face;
}

BluetoothRfTest &RfTestFixture::bt() const
{
    return *dlg().bluetooth_rf_test;
}

UsbSettingCtrl &RfTestFixture::usb() const
{
    return *dlg().usb_setting_ctrl;
}

QString RfTestFixture::testLog() const
{
    return ui().rfTestLogPTE->toPlainText();
}

QString RfTestFixture::tranLog() const
{
    return ui().rfTranLogPTE->toPlainText();
}

QString RfTestFixture::statusText() const
{
    return widgets.statusLabel->text();
}

QString RfTestFixture::statusHtml(const char *key, const QColor &color)
{
    return QStringLiteral(">> ") + gol::font->formatHtml(text(key), 4, color, true);
}

QString RfTestFixture::text(const char *key)
{
    return gol::language->getStr(QString::fromLatin1(key));
}

void RfTestFixture::expectStopQuestion(const MessageBoxAnswerer &answerer)
{
    // Exactly one box must have been seen before the first one is read.
    ASSERT_EQ(answerer.seen().size(), 1u);
    const MessageBoxAnswerer::Seen &box = answerer.seen()[0];
    EXPECT_EQ(box.title, QStringLiteral("Stop"));
    EXPECT_TRUE(box.text.contains(QStringLiteral("Runing ...")));
    EXPECT_TRUE(box.informative_text.contains(QStringLiteral("Do you want to stop?")));
    EXPECT_EQ(box.icon, QMessageBox::Question);
}

void RfTestFixture::typeInto(QLineEdit *edit, const QString &typed)
{
    edit->setFocus();
    // Selecting all and then deleting empties the edit, so the typed text replaces the old text
    // rather than extending it, going through the edit's key handling like a user's keys.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
}

void RfTestFixture::selectMode(int mode)
{
    ui().bluetoothRfModeTab->setCurrentIndex(mode);
}

void RfTestFixture::clickStart()
{
    ui().bluetoothStartBt->click();
}

bool RfTestFixture::waitIdle(int timeout_ms) const
{
    // qWaitFor processes events while polling, so the dialog's queued work keeps running during
    // the wait.
    return QTest::qWaitFor([this] { return !bt().isBusy(); }, timeout_ms);
}

bool RfTestFixture::waitThreadsEnded(int timeout_ms) const
{
    return QTest::qWaitFor([this] { return !dlg().engine->threadsRunning(); }, timeout_ms);
}

std::vector<int> RfTestFixture::hciOpcodes() const
{
    return hciOpcodes(*board);
}

std::vector<int> RfTestFixture::hciOpcodes(const SimBoard &sim_board)
{
    std::vector<int> opcodes;
    for (const ByteList &frame : sim_board.receivedFrames()) {
        // Only frames of at least 5 bytes starting 0x0A 0x30 count; the opcode is little-endian in
        // bytes 3 and 4, so bytes 0x34 0x12 give 0x1234.
        if (frame.size() >= 5 && frame[0] == 0x0A && frame[1] == 0x30) {
            opcodes.push_back(frame[3] | (frame[4] << 8));
        }
    }
    return opcodes;
}

void RfTestFixture::faultOnHciFrame(int opcode, int nth, std::function<void(SimBoard &)> fault)
{
    // The counter is shared by all copies of the hook and atomic so writes from any thread count
    // correctly. The fault fires only when the count equals nth, hence once; a new call replaces
    // the previous hook and counts from zero again.
    auto seen = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<SimBoard> target = board;
    backend->setWriteHook([=](const ByteList &report) {
        if (report.size() >= 5 && report[0] == 0x0A && report[1] == 0x30 &&
            (report[3] | (report[4] << 8)) == opcode && ++*seen == nth) {
            fault(*target);
        }
    });
}

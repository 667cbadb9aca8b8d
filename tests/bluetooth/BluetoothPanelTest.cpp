/*
 * Checks that the Bluetooth panel's widgets and the face config store stay in step: the validation
 * of the number edits, how stored settings are shown, and the Start button's look and enabled
 * widgets in each mode. intCfg reads a stored key, with -1 when it is missing, so an absent key
 * fails any comparison. sameIcon compares icons through their 16x16 pixmaps. Each test starts the
 * window itself, after setting whatever store values it needs.
 */
#include "RfTestFixture.h"

#include "config/FaceConfig.h"
#include "fun/Fun.h"
#include "gol/gol.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/ButtonLook.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

namespace {

// value_or(-1) turns a missing key into a number that no expected value uses.
int intCfg(const char *key)
{
    return gol::face_cfg->getIntCfg(QString::fromLatin1(key)).value_or(-1);
}

void setIntCfg(const char *key, int value)
{
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), value);
}

// Renders both icons at 16x16 and compares the images, because icons built separately from the
// same style pixmap can only be compared through their pixels.
bool sameIcon(const QIcon &a, const QIcon &b)
{
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

using BluetoothPanel = RfTestFixture;

TEST_F(BluetoothPanel, NumberEditsDropInvalidCharactersFromTheEnd)
{
    startWindow();
    QLineEdit *packets = ui().bluetoothTxPackNumLEdit;
    QLineEdit *times = ui().bluetoothTxContLEdit;
    EXPECT_EQ(packets->text(), QStringLiteral("1000"));
    EXPECT_EQ(times->text(), QStringLiteral("1"));

    // The expected stored values carry over between rows: a row that stores nothing still expects
    // what the earlier rows left.
    struct Case
    {
        QLineEdit *edit;
        QString typed;
        QString shown;
        int stored_packets;
        int stored_times;
    };
    // Typing "65537" is refused, so the last digit is dropped and "6553" is kept and stored.
    // "0100" is shown as typed but stored as 100. "0" in the times edit leaves the edit empty and
    // keeps the stored 1.
    const Case cases[] = {
        {packets, QStringLiteral("65537"), QStringLiteral("6553"), 6553, 1},
        {packets, QStringLiteral("123456"), QStringLiteral("12345"), 12345, 1}, // length limit
        {packets, QStringLiteral("77x"), QStringLiteral("77"), 77, 1},
        {packets, QStringLiteral("0100"), QStringLiteral("0100"), 100, 1},
        {times, QStringLiteral("0"), QString(), 100, 1}, // below the minimum: nothing stored
        {times, QStringLiteral("99999"), QStringLiteral("99999"), 100, 99999},
    };
    // Each row is checked in three places at once: the edit's text, the store, and the fields of
    // the BluetoothRfTest object.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        typeInto(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown);
        EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_TX_PK_N), c.stored_packets);
        EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_TX_CONT), c.stored_times);
        EXPECT_EQ(bt().tx_pk_num, c.stored_packets);
        EXPECT_EQ(bt().tx_cont, c.stored_times);
    }

    // A letter typed inside the number: characters go from the end until it is valid.
    typeInto(packets, QStringLiteral("1234"));
    // The cursor sits between "12" and "34", so typing gives "12a34". Dropping characters from the
    // end gives "12a3", then "12a", then "12", the first valid text.
    packets->setCursorPosition(2);
    QTest::keyClicks(packets, QStringLiteral("a"));
    EXPECT_EQ(packets->text(), QStringLiteral("12"));
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_TX_PK_N), 12);

    // An edit left empty shows the stored value again.
    typeInto(times, QString());
    // Return on the empty edit brings back the 99999 stored by the last row of the table.
    QTest::keyClick(times, Qt::Key_Return);
    EXPECT_EQ(times->text(), QStringLiteral("99999"));

    // Packets 0 (keep sending) has no test times.
    typeInto(packets, QStringLiteral("0"));
    EXPECT_FALSE(times->isEnabled());
    typeInto(packets, QStringLiteral("5"));
    EXPECT_TRUE(times->isEnabled());
}

TEST_F(BluetoothPanel, SettingsAreShownWithoutBeingStoredAndChangesAreStoredAtOnce)
{
    // These store values are set before startWindow, so they are the ones the panel shows at
    // start.
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_RX_MODE);
    setIntCfg(FACE_I_BLUETOOTH_TX_CH, 19);
    setIntCfg(FACE_I_BLUETOOTH_TX_POW, 52);
    setIntCfg(FACE_I_BLUETOOTH_RX_RSSI, 0);
    setIntCfg(FACE_I_BLUETOOTH_CAR_POW, 45);
    startWindow();
    EXPECT_EQ(ui().bluetoothRfModeTab->currentIndex(), BluetoothRfTest::BLUETOOTH_RX_MODE);
    // Stored indices are shown as their labels: channel 19 as 2440 MHz, power 52 as 7 dBm, carrier
    // power 45 as 0 dBm.
    EXPECT_EQ(ui().bluetoothTxChCbx->currentText(), QStringLiteral("2440 MHz"));
    EXPECT_EQ(ui().bluetoothTxPowCbx->currentText(), QStringLiteral("7 dBm"));
    EXPECT_EQ(ui().bluetoothCarrierPowCbx->currentText(), QStringLiteral("0 dBm"));
    EXPECT_EQ(ui().bluetoothTxDataLenCbx->currentText(), QStringLiteral("37 Bytes"));
    EXPECT_FALSE(ui().bluetoothRdRssiCkBox->isChecked());
    // The data length and the information-view box were not set here, so they show their defaults.
    EXPECT_TRUE(ui().bluetoothRxMegViewCkBox->isChecked());

    // Showing the fields again writes nothing: the store keeps what was put there meanwhile.
    setIntCfg(FACE_I_BLUETOOTH_TX_CH, 3);
    setIntCfg(FACE_I_BLUETOOTH_RX_RSSI, 1);
    setIntCfg(FACE_I_BLUETOOTH_T_MODE, BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    // setFaceConfigView only reads the store. The values written after start must come back
    // unchanged.
    bt().setFaceConfigView();
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_TX_CH), 3);
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_RX_RSSI), 1);
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_T_MODE), BluetoothRfTest::BLUETOOTH_CARRIER_MODE);

    // Reloaded from the store, then each user change goes in at once.
    dlg().resetFaceConfig();
    EXPECT_EQ(ui().bluetoothTxChCbx->currentIndex(), 3);
    ui().bluetoothTxChCbx->setCurrentIndex(39);
    ui().bluetoothRfModeTab->setCurrentIndex(BluetoothRfTest::BLUETOOTH_TX_MODE);
    // The click turns the checked box off, because the store held 1 for RX_RSSI when the view was
    // reloaded.
    ui().bluetoothRdRssiCkBox->click();
    ui().bluetoothRxPhyCbx->setCurrentIndex(2);
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_TX_CH), 39);
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_T_MODE), BluetoothRfTest::BLUETOOTH_TX_MODE);
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_RX_RSSI), 0);
    EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_RX_PHY), 2);
    // The test object's rx_rssi flag follows the checkbox together with the store.
    EXPECT_FALSE(bt().rx_rssi);
}

TEST_F(BluetoothPanel, StartButtonLookAndEnablesFollowTheRun)
{
    // One Start press: the mode, the packet count, auto-open on or off, and the look the button
    // should take while it runs.
    struct Case
    {
        int mode;
        int packets;
        bool auto_open;
        QString text;
        QColor colour;
        QStyle::StandardPixmap icon;
    };
    // Only a counted transmission opened by hand shows "Runing ..." with the stop icon.
    // Keep-sending, receive and auto-open runs all show Stop with the pause icon.
    const Case cases[] = {
        {BluetoothRfTest::BLUETOOTH_TX_MODE, 5, false, QStringLiteral("Runing ..."),
         QColor(255, 100, 0), QStyle::SP_MediaStop},
        {BluetoothRfTest::BLUETOOTH_TX_MODE, 0, false, QStringLiteral("Stop"), QColor(200, 0, 0),
         QStyle::SP_MediaPause},
        {BluetoothRfTest::BLUETOOTH_RX_MODE, 5, false, QStringLiteral("Stop"), QColor(200, 0, 0),
         QStyle::SP_MediaPause},
        {BluetoothRfTest::BLUETOOTH_TX_MODE, 5, true, QStringLiteral("Stop"), QColor(200, 0, 0),
         QStyle::SP_MediaPause},
    };
    board->setTimeScale(100); // a counted test outlasts the checks
    startWindow();
    QPushButton *start = ui().bluetoothStartBt;
    EXPECT_EQ(start->text(), QStringLiteral("Start"));
    EXPECT_EQ(ButtonLook::textColor(start), QColor(0, 200, 0));
    EXPECT_TRUE(sameIcon(start->icon(), Fun::getStyleIcon(QStyle::SP_MediaPlay)));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.packets << " " << c.auto_open);
        typeInto(ui().bluetoothTxPackNumLEdit, QString::number(c.packets));
        selectMode(c.mode);
        // The checkbox is clicked only when its state differs, because each click flips it.
        if (usb().auto_state != c.auto_open) {
            ui().autoOpenCBox->click();
        }
        // Without auto-open, Start needs a device opened by hand first.
        if (!c.auto_open) {
            openDevice();
        }
        clickStart();
        EXPECT_TRUE(bt().isBusy());
        EXPECT_EQ(start->text(), c.text);
        EXPECT_EQ(ButtonLook::textColor(start), c.colour);
        EXPECT_TRUE(sameIcon(start->icon(), Fun::getStyleIcon(c.icon)));
        EXPECT_FALSE(ui().bluetoothRadioBt->isEnabled());
        EXPECT_FALSE(ui().rf24gRadioBt->isEnabled());
        EXPECT_EQ(ui().usbVidLineEdit->isEnabled(), false);
        if (c.mode == BluetoothRfTest::BLUETOOTH_TX_MODE) {
            EXPECT_FALSE(ui().bluetoothTxChCbx->isEnabled());
            EXPECT_FALSE(ui().bluetoothTxPackNumLEdit->isEnabled());
            EXPECT_FALSE(ui().bluetoothTxContLEdit->isEnabled());
        } else {
            EXPECT_FALSE(ui().bluetoothRxChCbx->isEnabled());
            EXPECT_TRUE(ui().bluetoothRxReadRxCntBt->isEnabled());
            EXPECT_TRUE(ui().bluetoothRdRssiCkBox->isEnabled());
        }

        // The mode tab refuses another mode while the test runs.
        const int other = (c.mode + 1) % 3;
        selectMode(other);
        EXPECT_EQ(ui().bluetoothRfModeTab->currentIndex(), c.mode);
        EXPECT_EQ(intCfg(FACE_I_BLUETOOTH_T_MODE), c.mode);

        // A manual run is ended with setStopTest instead of the button, because pressing Start
        // during a counted run asks a question first.
        if (c.auto_open) {
            clickStart();
        } else {
            bt().setStopTest();
        }
        EXPECT_EQ(start->text(), QStringLiteral("Start"));
        EXPECT_TRUE(ui().bluetoothRadioBt->isEnabled());
        EXPECT_TRUE(ui().bluetoothTxChCbx->isEnabled());
        // The times edit comes back enabled only for a counted run, since packets 0 disables it.
        EXPECT_EQ(ui().bluetoothTxContLEdit->isEnabled(), c.packets > 0);
        EXPECT_FALSE(ui().bluetoothRxReadRxCntBt->isEnabled());
        if (!c.auto_open) {
            // Closes the hand-opened device, so the next row opens it afresh.
            ui().usbOpenCtrlBt->click();
        }
        EXPECT_TRUE(waitThreadsEnded());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !usb().isOpen(); }, 1000));
        EXPECT_EQ(start->text(), QStringLiteral("Start"));
        EXPECT_TRUE(sameIcon(start->icon(), Fun::getStyleIcon(QStyle::SP_MediaPlay)));
    }
}

} // namespace

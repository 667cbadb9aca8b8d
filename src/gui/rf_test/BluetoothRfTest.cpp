/*
 * Binds the Bluetooth page's widgets to atomic settings. The constructor fills the boxes from the
 * command item lists and connects the two buttons. initData loads stored values over the header
 * defaults, and setFaceConfigView pushes them into the widgets through the setters. Each change
 * handler stores one value. reflashEnable and reflashStartBtView follow run_state and rf_mode, and
 * engineSettings copies the current values into the engine's settings. setFaceConfigView shows
 * whatever initData left, so it must run after initData for stored values to appear.
 */
#include "rf_test/BluetoothRfTest.h"

#include "RfEngine.h"
#include "combox/ExtendedComboBox.h"
#include "combox/MyQComboBox.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/TestPanelViews.h"
#include "rf_test/UsbSettingCtrl.h"
#include "rf_test/WidgetEvents.h"

namespace {

using gol::text;

// A key with no stored value keeps the current value, so the header defaults hold until the user
// changes something.
int storedInt(const char *key, int current)
{
    return gol::face_cfg->getIntCfg(QString::fromLatin1(key)).value_or(current);
}

} // namespace

BluetoothRfTest::BluetoothRfTest(RfTestDlg *face)
    : RfTestController(face, EngineSettings::Family::Bluetooth)
{
    tx_ch_box = face->bluetoothTxChCbx;
    tx_data_len_box = face->bluetoothTxDataLenCbx;
    tx_payload_box = face->bluetoothTxPayloadCbx;
    tx_phy_box = face->bluetoothTxPhyCbx;
    tx_pow_box = face->bluetoothTxPowCbx;
    rx_ch_box = face->bluetoothRxChCbx;
    rx_phy_box = face->bluetoothRxPhyCbx;
    rx_modu_box = face->bluetoothRxModuIdxCbx;
    carrier_ch_box = face->bluetoothCarrierChCbx;
    carrier_pow_box = face->bluetoothCarrierPowCbx;

    // The boxes are filled before any index is set by setFaceConfigView; the TX and carrier power
    // boxes share the hci_tx_pow list.
    tx_ch_box->addItems(le_tx.channel_items);
    tx_data_len_box->addItems(le_tx.data_len_items);
    tx_payload_box->addItems(le_tx.payload_items);
    tx_phy_box->addItems(le_tx.phy_items);
    tx_pow_box->addItems(hci_tx_pow.power_items);
    rx_ch_box->addItems(le_rx.channel_items);
    rx_phy_box->addItems(le_rx.phy_items);
    rx_modu_box->addItems(le_rx.modu_items);
    carrier_ch_box->addItems(carrier.channel_items);
    carrier_pow_box->addItems(hci_tx_pow.power_items);

    // Only the Read Rx Cnt and Start buttons are connected here; the settings handlers appear only
    // as arguments to the WidgetEvents setters.
    connect(face->bluetoothRxReadRxCntBt, &QPushButton::clicked, this,
            &BluetoothRfTest::readRxCntBtClicked);
    connect(face->bluetoothStartBt, &QPushButton::clicked, this, &BluetoothRfTest::startBtClicked);
}

// ---------------------------------------------------------------- settings and panel

void BluetoothRfTest::initData()
{
    rf_mode = storedInt(FACE_I_BLUETOOTH_T_MODE, rf_mode);
    tx_channel = storedInt(FACE_I_BLUETOOTH_TX_CH, tx_channel);
    tx_data_len = storedInt(FACE_I_BLUETOOTH_TX_D_LEN, tx_data_len);
    tx_payload = storedInt(FACE_I_BLUETOOTH_TX_PLD, tx_payload);
    tx_phy = storedInt(FACE_I_BLUETOOTH_TX_PHY, tx_phy);
    tx_pow = storedInt(FACE_I_BLUETOOTH_TX_POW, tx_pow);
    tx_pk_num = storedInt(FACE_I_BLUETOOTH_TX_PK_N, tx_pk_num);
    tx_cont = storedInt(FACE_I_BLUETOOTH_TX_CONT, tx_cont);
    rx_channel = storedInt(FACE_I_BLUETOOTH_RX_CH, rx_channel);
    rx_phy = storedInt(FACE_I_BLUETOOTH_RX_PHY, rx_phy);
    rx_modu = storedInt(FACE_I_BLUETOOTH_RX_MODU, rx_modu);
    // Flags are stored as integers 0 and 1, and any nonzero stored value reads back as true.
    rx_rssi = storedInt(FACE_I_BLUETOOTH_RX_RSSI, rx_rssi ? 1 : 0) != 0;
    rx_only_view_read = storedInt(FACE_I_BLUETOOTH_RX_V_MD, rx_only_view_read ? 1 : 0) != 0;
    carrier_channel = storedInt(FACE_I_BLUETOOTH_CAR_CH, carrier_channel);
    carrier_pow = storedInt(FACE_I_BLUETOOTH_CAR_POW, carrier_pow);
}

void BluetoothRfTest::setFaceConfigView()
{
    setBluetoothRfModeTab(rf_mode);
    setBluetoothTxChCbx(tx_channel);
    setBluetoothTxDataLenCbx(tx_data_len);
    setBluetoothTxPayloadCbx(tx_payload);
    setBluetoothTxPhyCbx(tx_phy);
    setBluetoothTxPowCbx(tx_pow);
    setBluetoothTxPackNumLEdit(tx_pk_num);
    // Must follow setBluetoothTxPackNumLEdit, because the duration edit's enable depends on the
    // tx_pk_num just shown.
    reflashBluetoothTxCountEditView();
    setBluetoothTxContLEdit(tx_cont);
    setBluetoothRxChCbx(rx_channel);
    setBluetoothRxPhyCbx(rx_phy);
    setBluetoothRxModuIdxCbx(rx_modu);
    setBluetoothRdRssiCkBox(rx_rssi);
    setBluetoothRxMegViewCkBox(rx_only_view_read);
    setBluetoothCarrierChCbx(carrier_channel);
    setBluetoothCarrierPowCbx(carrier_pow);
    // In hand-open mode Start begins disabled, and Read Rx Cnt begins disabled in either mode.
    setStartEnable(face->usb_setting_ctrl->auto_state);
    face->bluetoothRxReadRxCntBt->setEnabled(false);
}

void BluetoothRfTest::reflashView()
{
    // Tab indexes are the BluetoothSettings mode constants, so the tab order must match them.
    face->bluetoothRfModeTab->setTabText(BLUETOOTH_TX_MODE, text(view_str::TX_STR));
    face->bluetoothRfModeTab->setTabText(BLUETOOTH_RX_MODE, text(view_str::RX_STR));
    face->bluetoothRfModeTab->setTabText(BLUETOOTH_CARRIER_MODE, text(view_str::CARRIER_STR));
    for (QLabel *label : {face->bluetoothTxFreqLabel, face->bluetoothRxFreqLabel,
                          face->bluetoothCarrierFreqLabel}) {
        label->setText(text(view_str::CH_FREQ_STR));
    }
    face->bluetoothTxDataLenLabel->setText(text(view_str::DATA_LEN_STR));
    face->bluetoothTxPkPldLabel->setText(text(view_str::PK_PAYLOAD_STR));
    face->bluetoothTxPhyLabel->setText(text(view_str::PHY_STR));
    face->bluetoothRxPhyLabel->setText(text(view_str::PHY_STR));
    face->bluetoothTxPowerLabel->setText(text(view_str::POWER_STR));
    face->bluetoothCarrierPowerLabel->setText(text(view_str::POWER_STR));
    face->bluetoothTxPackNumLabel->setText(text(view_str::TX_PK_NUM_STR));
    face->bluetoothTxPknExpLabel->setText(text(view_str::KEEP_SEND_STR));
    face->bluetoothTxContLabel->setText(text(view_str::TEST_TIME_STR));
    face->bluetoothRxModuLabel->setText(text(view_str::MODULATION_STR));
    face->bluetoothRxReadRxCntBt->setText(text(view_str::READ_RX_CONT_STR));
    face->bluetoothRdRssiCkBox->setText(text(view_str::READ_RSSI_STR));
    face->bluetoothRxMegViewCkBox->setText(text(view_str::ONLY_READ_INFO_STR));
    // The Start button is relabelled with the language too, using the same run-state rules as
    // elsewhere.
    reflashStartBtView();
}

void BluetoothRfTest::setStartEnable(bool enable)
{
    face->bluetoothStartBt->setEnabled(enable);
}

void BluetoothRfTest::setRfModeEnable(bool enable)
{
    face->bluetoothRfModeTab->setEnabled(enable);
}

void BluetoothRfTest::reflashStartBtView()
{
    using Look = TestPanelViews::StartLook;
    Look look = Look::Stop;
    // Start when idle; Running only for a hand-open TX run with a pack count above zero; Stop for
    // any other run. For example, a hand-open TX run with 1000 packs shows Running, the same run
    // with 0 packs shows Stop, and any auto-mode run shows Stop.
    if (!run_state) {
        look = Look::Start;
    } else if (!face->usb_setting_ctrl->auto_state && rf_mode == BLUETOOTH_TX_MODE &&
               tx_pk_num > 0) {
        look = Look::Running;
    }
    TestPanelViews::reflashStartBtView(face->bluetoothStartBt, look);
}

void BluetoothRfTest::reflashEnable()
{
    const bool enabled = !run_state;
    // Only the widgets of the current mode follow run_state; the other tabs are left as they are,
    // and the dialog-wide switch gets the same flag.
    switch (rf_mode) {
    case BLUETOOTH_TX_MODE:
        setTxEnable(enabled);
        break;
    case BLUETOOTH_RX_MODE:
        setRxEnable(enabled);
        break;
    case BLUETOOTH_CARRIER_MODE:
        setCarrierEnable(enabled);
        break;
    default:
        break;
    }
    face->setRfTestModeEnable(enabled);
}

void BluetoothRfTest::setTxEnable(bool enable)
{
    // The explicit initializer_list<QWidget *> is needed because the braced list mixes pointer
    // types that cannot be deduced into one list.
    for (QWidget *widget :
         std::initializer_list<QWidget *>{tx_ch_box, tx_data_len_box, tx_payload_box, tx_phy_box,
                                          tx_pow_box, face->bluetoothTxPackNumLEdit}) {
        widget->setEnabled(enable);
    }
    // With tx_pk_num at 0 the duration edit is left disabled by reflashBluetoothTxCountEditView,
    // whether the run starts or stops.
    if (tx_pk_num > 0) {
        face->bluetoothTxContLEdit->setEnabled(enable);
    }
}

void BluetoothRfTest::setRxEnable(bool enable)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{rx_ch_box, rx_phy_box, rx_modu_box}) {
        widget->setEnabled(enable);
    }
    // Read Rx Cnt is the inverse of the RX settings: usable only while they are locked, that is,
    // during a run.
    face->bluetoothRxReadRxCntBt->setEnabled(!enable);
}

void BluetoothRfTest::setCarrierEnable(bool enable)
{
    carrier_ch_box->setEnabled(enable);
    carrier_pow_box->setEnabled(enable);
}

void BluetoothRfTest::reflashBluetoothTxCountEditView()
{
    face->bluetoothTxContLEdit->setEnabled(tx_pk_num > 0);
}

void BluetoothRfTest::bluetoothRfModeTabChanged(int index)
{
    // While isBusy() holds, the tab is set back to the current mode without storing, so rf_mode
    // never changes under a running test.
    if (isBusy()) {
        setBluetoothRfModeTab(rf_mode);
        return;
    }
    storeIndex(rf_mode, FACE_I_BLUETOOTH_T_MODE, index);
}

void BluetoothRfTest::bluetoothTxChCbxChanged(int index)
{
    storeIndex(tx_channel, FACE_I_BLUETOOTH_TX_CH, index);
}

void BluetoothRfTest::bluetoothTxDataLenCbxChanged(int index)
{
    storeIndex(tx_data_len, FACE_I_BLUETOOTH_TX_D_LEN, index);
}

void BluetoothRfTest::bluetoothTxPayloadCbxChanged(int index)
{
    storeIndex(tx_payload, FACE_I_BLUETOOTH_TX_PLD, index);
}

void BluetoothRfTest::bluetoothTxPhyCbxChanged(int index)
{
    storeIndex(tx_phy, FACE_I_BLUETOOTH_TX_PHY, index);
}

void BluetoothRfTest::bluetoothTxPowCbxChanged(int index)
{
    storeIndex(tx_pow, FACE_I_BLUETOOTH_TX_POW, index);
}

void BluetoothRfTest::bluetoothTxPackNumLEditChanged(const QString &text)
{
    // Only when storeNumber accepts the text is the duration edit's enable recomputed, since it
    // depends on tx_pk_num.
    if (storeNumber(face->bluetoothTxPackNumLEdit, text, tx_pk_num, FACE_I_BLUETOOTH_TX_PK_N, 0,
                    65535, 5)) {
        reflashBluetoothTxCountEditView();
    }
}

void BluetoothRfTest::bluetoothTxPackNumLEditFinished()
{
    // An edit left empty when editing finishes is refilled with the last stored value.
    if (face->bluetoothTxPackNumLEdit->text().isEmpty()) {
        setBluetoothTxPackNumLEdit(tx_pk_num);
    }
}

void BluetoothRfTest::bluetoothTxContLEditChanged(const QString &text)
{
    // Nothing else depends on the duration, so the result of storeNumber is not checked.
    storeNumber(face->bluetoothTxContLEdit, text, tx_cont, FACE_I_BLUETOOTH_TX_CONT, 1, 99999, 5);
}

void BluetoothRfTest::bluetoothTxContLEditFinished()
{
    if (face->bluetoothTxContLEdit->text().isEmpty()) {
        setBluetoothTxContLEdit(tx_cont);
    }
}

void BluetoothRfTest::bluetoothRxChCbxChanged(int index)
{
    storeIndex(rx_channel, FACE_I_BLUETOOTH_RX_CH, index);
}

void BluetoothRfTest::bluetoothRxPhyCbxChanged(int index)
{
    storeIndex(rx_phy, FACE_I_BLUETOOTH_RX_PHY, index);
}

void BluetoothRfTest::bluetoothRxModuIdxCbxChanged(int index)
{
    storeIndex(rx_modu, FACE_I_BLUETOOTH_RX_MODU, index);
}

void BluetoothRfTest::bluetoothRdRssiCkBoxClicked(bool checked)
{
    storeFlag(rx_rssi, FACE_I_BLUETOOTH_RX_RSSI, checked);
}

void BluetoothRfTest::bluetoothRxMegViewCkBoxClicked(bool checked)
{
    storeFlag(rx_only_view_read, FACE_I_BLUETOOTH_RX_V_MD, checked);
}

void BluetoothRfTest::bluetoothCarrierChCbxChanged(int index)
{
    storeIndex(carrier_channel, FACE_I_BLUETOOTH_CAR_CH, index);
}

void BluetoothRfTest::bluetoothCarrierPowCbxChanged(int index)
{
    storeIndex(carrier_pow, FACE_I_BLUETOOTH_CAR_POW, index);
}

void BluetoothRfTest::setBluetoothRfModeTab(int index)
{
    // Because setFaceConfigView writes through these setters, loading values does not call the
    // handlers, so nothing is stored again and the busy check on the mode tab is not hit.
    WidgetEvents::showTabIndex(face->bluetoothRfModeTab, this,
                               &BluetoothRfTest::bluetoothRfModeTabChanged, index);
}

void BluetoothRfTest::setBluetoothTxChCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_ch_box, this, &BluetoothRfTest::bluetoothTxChCbxChanged,
                                    index);
}

void BluetoothRfTest::setBluetoothTxDataLenCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_data_len_box, this,
                                    &BluetoothRfTest::bluetoothTxDataLenCbxChanged, index);
}

void BluetoothRfTest::setBluetoothTxPayloadCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_payload_box, this,
                                    &BluetoothRfTest::bluetoothTxPayloadCbxChanged, index);
}

void BluetoothRfTest::setBluetoothTxPhyCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_phy_box, this, &BluetoothRfTest::bluetoothTxPhyCbxChanged,
                                    index);
}

void BluetoothRfTest::setBluetoothTxPowCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_pow_box, this, &BluetoothRfTest::bluetoothTxPowCbxChanged,
                                    index);
}

void BluetoothRfTest::setBluetoothTxPackNumLEdit(int value)
{
    // Both the change and finish handlers are passed, and the value is shown as decimal text.
    WidgetEvents::showLineEditText(
        face->bluetoothTxPackNumLEdit, this, &BluetoothRfTest::bluetoothTxPackNumLEditChanged,
        &BluetoothRfTest::bluetoothTxPackNumLEditFinished, QString::number(value));
}

void BluetoothRfTest::setBluetoothTxContLEdit(int value)
{
    WidgetEvents::showLineEditText(
        face->bluetoothTxContLEdit, this, &BluetoothRfTest::bluetoothTxContLEditChanged,
        &BluetoothRfTest::bluetoothTxContLEditFinished, QString::number(value));
}

void BluetoothRfTest::setBluetoothRxChCbx(int index)
{
    WidgetEvents::showComboBoxIndex(rx_ch_box, this, &BluetoothRfTest::bluetoothRxChCbxChanged,
                                    index);
}

void BluetoothRfTest::setBluetoothRxPhyCbx(int index)
{
    WidgetEvents::showComboBoxIndex(rx_phy_box, this, &BluetoothRfTest::bluetoothRxPhyCbxChanged,
                                    index);
}

void BluetoothRfTest::setBluetoothRxModuIdxCbx(int index)
{
    WidgetEvents::showComboBoxIndex(rx_modu_box, this,
                                    &BluetoothRfTest::bluetoothRxModuIdxCbxChanged, index);
}

void BluetoothRfTest::setBluetoothRdRssiCkBox(bool checked)
{
    WidgetEvents::showCheckBoxState(face->bluetoothRdRssiCkBox, this,
                                    &BluetoothRfTest::bluetoothRdRssiCkBoxClicked, checked);
}

void BluetoothRfTest::setBluetoothRxMegViewCkBox(bool checked)
{
    WidgetEvents::showCheckBoxState(face->bluetoothRxMegViewCkBox, this,
                                    &BluetoothRfTest::bluetoothRxMegViewCkBoxClicked, checked);
}

void BluetoothRfTest::setBluetoothCarrierChCbx(int index)
{
    WidgetEvents::showComboBoxIndex(carrier_ch_box, this,
                                    &BluetoothRfTest::bluetoothCarrierChCbxChanged, index);
}

void BluetoothRfTest::setBluetoothCarrierPowCbx(int index)
{
    WidgetEvents::showComboBoxIndex(carrier_pow_box, this,
                                    &BluetoothRfTest::bluetoothCarrierPowCbxChanged, index);
}

// ---------------------------------------------------------------- buttons and engine

void BluetoothRfTest::readRxCntBtClicked()
{
    // The current page settings are pushed to the engine just before the read, so rx_rssi and
    // rx_only_view_read changed during a run take effect.
    engine().setSettings(engineSettings());
    const bool ok = engine().readRxCount();
    // The dialog shows the engine's events whether or not the read succeeded.
    face->showEngineEvents();
    // A failed read stops the test only in hand-open mode; in auto mode the run is left going.
    if (!ok && !face->usb_setting_ctrl->auto_state) {
        setStopTest();
    }
}

bool BluetoothRfTest::setStartTest() const
{
    // Only checks that a device is open; nothing is started here.
    return face->usb_setting_ctrl->isOpen();
}

BluetoothSettings BluetoothRfTest::settings() const
{
    // Each atomic is loaded once into a plain struct, which is the snapshot the engine works from.
    BluetoothSettings s;
    s.rf_mode = rf_mode;
    s.tx_channel = tx_channel;
    s.tx_data_len = tx_data_len;
    s.tx_payload = tx_payload;
    s.tx_phy = tx_phy;
    s.tx_pow = tx_pow;
    s.tx_pk_num = tx_pk_num;
    s.tx_cont = tx_cont;
    s.rx_channel = rx_channel;
    s.rx_phy = rx_phy;
    s.rx_modu = rx_modu;
    s.rx_rssi = rx_rssi;
    s.rx_only_view_read = rx_only_view_read;
    s.carrier_channel = carrier_channel;
    s.carrier_pow = carrier_pow;
    return s;
}

EngineSettings BluetoothRfTest::engineSettings() const
{
    // baseSettings supplies the shared fields, and only the bluetooth part is filled here.
    EngineSettings s = baseSettings();
    s.bluetooth = settings();
    return s;
}

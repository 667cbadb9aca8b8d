#include "rf_test/BluetoothRfTest.h"

#include "combox/ExtendedComboBox.h"
#include "combox/MyQComboBox.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "rf_test/DeviceCommand.h"
#include "rf_test/LeTestTiming.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/TestPanelViews.h"
#include "rf_test/UsbSettingCtrl.h"
#include "rf_test/WidgetEvents.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

using gol::colored;
using gol::text;

int storedInt(const char *key, int current)
{
    return gol::face_cfg->getIntCfg(QString::fromLatin1(key)).value_or(current);
}

} // namespace

BluetoothRfTest::BluetoothRfTest(RfTestDlg *face)
    : RfTestController(face, QStringLiteral("bluetooth_rf_test"),
                       QStringLiteral("bluetooth_rf_auto_test"),
                       &RfTestDlg::sendBluetoothRfTestOvered)
{
    face->bluetoothTxChCbx = tx_ch_box =
        new ExtendedComboBox(face, 12, face->bluetoothTxChCbx, face->bluetoothTxTabLayout);
    face->bluetoothTxDataLenCbx = tx_data_len_box =
        new ExtendedComboBox(face, 12, face->bluetoothTxDataLenCbx, face->bluetoothTxTabLayout);
    face->bluetoothTxPayloadCbx = tx_payload_box =
        new MyQComboBox(face, face->bluetoothTxPayloadCbx, face->bluetoothTxTabLayout);
    face->bluetoothTxPhyCbx = tx_phy_box =
        new MyQComboBox(face, face->bluetoothTxPhyCbx, face->bluetoothTxTabLayout);
    face->bluetoothTxPowCbx = tx_pow_box =
        new ExtendedComboBox(face, 12, face->bluetoothTxPowCbx, face->bluetoothTxTabLayout);
    face->bluetoothRxChCbx = rx_ch_box =
        new ExtendedComboBox(face, 12, face->bluetoothRxChCbx, face->bluetoothRxGridLayout);
    face->bluetoothRxPhyCbx = rx_phy_box =
        new MyQComboBox(face, face->bluetoothRxPhyCbx, face->bluetoothRxGridLayout);
    face->bluetoothRxModuIdxCbx = rx_modu_box =
        new MyQComboBox(face, face->bluetoothRxModuIdxCbx, face->bluetoothRxGridLayout);
    face->bluetoothCarrierChCbx = carrier_ch_box = new ExtendedComboBox(
        face, 12, face->bluetoothCarrierChCbx, face->bluetoothCarrierTabLayout);
    face->bluetoothCarrierPowCbx = carrier_pow_box = new ExtendedComboBox(
        face, 12, face->bluetoothCarrierPowCbx, face->bluetoothCarrierTabLayout);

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
    reflashBluetoothTxCountEditView();
    setBluetoothTxContLEdit(tx_cont);
    setBluetoothRxChCbx(rx_channel);
    setBluetoothRxPhyCbx(rx_phy);
    setBluetoothRxModuIdxCbx(rx_modu);
    setBluetoothRdRssiCkBox(rx_rssi);
    setBluetoothRxMegViewCkBox(rx_only_view_read);
    setBluetoothCarrierChCbx(carrier_channel);
    setBluetoothCarrierPowCbx(carrier_pow);
    setStartEnable(face->usb_setting_ctrl->auto_state);
    face->bluetoothRxReadRxCntBt->setEnabled(false);
}

void BluetoothRfTest::reflashView()
{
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
    for (QWidget *widget :
         std::initializer_list<QWidget *>{tx_ch_box, tx_data_len_box, tx_payload_box, tx_phy_box,
                                          tx_pow_box, face->bluetoothTxPackNumLEdit}) {
        widget->setEnabled(enable);
    }
    if (tx_pk_num > 0) {
        face->bluetoothTxContLEdit->setEnabled(enable);
    }
}

void BluetoothRfTest::setRxEnable(bool enable)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{rx_ch_box, rx_phy_box, rx_modu_box}) {
        widget->setEnabled(enable);
    }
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
    if (storeNumber(face->bluetoothTxPackNumLEdit, text, tx_pk_num, FACE_I_BLUETOOTH_TX_PK_N, 0,
                    65535, 5)) {
        reflashBluetoothTxCountEditView();
    }
}

void BluetoothRfTest::bluetoothTxPackNumLEditFinished()
{
    if (face->bluetoothTxPackNumLEdit->text().isEmpty()) {
        setBluetoothTxPackNumLEdit(tx_pk_num);
    }
}

void BluetoothRfTest::bluetoothTxContLEditChanged(const QString &text)
{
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

// ---------------------------------------------------------------- buttons and run control

void BluetoothRfTest::autoOpenModeStart()
{
    if (run_state) {
        stopAutoTestThread();
        run_state = false;
    } else {
        run_state = true;
        startAutoTestThread();
    }
    face->usb_setting_ctrl->usbOpenEnable(!run_state);
    reflashStartBtView();
    reflashEnable();
}

void BluetoothRfTest::handOpenModeStart()
{
    if (!run_state) {
        if (setStartTest()) {
            run_state = true;
            reflashStartBtView();
            reflashEnable();
            startTestThread();
        }
        return;
    }
    if (rf_mode == BLUETOOTH_TX_MODE && tx_pk_num > 0) {
        setStopAskView();
        return;
    }
    // The run sends nothing after this point, so the stop's exchanges are the last ones.
    run_token.requestStop();
    const TestRunToken gui_run;
    switch (rf_mode) {
    case BLUETOOTH_TX_MODE:
        setLeEnd(gui_run);
        break;
    case BLUETOOTH_RX_MODE:
        readRxCount(gui_run);
        break;
    case BLUETOOTH_CARRIER_MODE:
        setReset(gui_run, false);
        break;
    default:
        break;
    }
    setStopTest();
}

void BluetoothRfTest::readRxCntBtClicked()
{
    const TestRunToken gui_run;
    const bool ok = readRxCount(gui_run) && rxTest(gui_run, false, true);
    if (!ok && !face->usb_setting_ctrl->auto_state) {
        sendStopMeg();
    }
}

void BluetoothRfTest::dealStopAskCallBack(bool answer)
{
    // The counted test may have ended by itself while the question was open.
    if (answer && run_state) {
        sendStopMeg();
    }
}

bool BluetoothRfTest::setStartTest() const
{
    return face->usb_setting_ctrl->isOpen();
}

// ---------------------------------------------------------------- sequences

void BluetoothRfTest::runRfTest(const TestRunToken &run)
{
    switch (rf_mode) {
    case BLUETOOTH_TX_MODE:
        if (tx_pk_num > 0) {
            txAutoOverTest(run);
        } else {
            txKeepSendTest(run);
        }
        break;
    case BLUETOOTH_RX_MODE:
        rxTest(run);
        break;
    case BLUETOOTH_CARRIER_MODE:
        carrierTest(run);
        break;
    default:
        break;
    }
}

void BluetoothRfTest::txKeepSendTest(const TestRunToken &run, bool no_stop)
{
    const bool ok = setReset(run, true) && setPower(run) && setPacketCount(run) && setLeTx(run);
    if (!ok && !no_stop) {
        sendStopMeg(run);
    }
}

void BluetoothRfTest::txAutoOverTest(const TestRunToken &run, bool no_stop)
{
    const int repetitions = tx_cont;
    // A stopped run ends before its next repetition.
    for (int i = 0; i < repetitions && !run.stopRequested(); ++i) {
        const bool ok = setReset(run, i == 0) && setPower(run) && setPacketCount(run) &&
                        setLeTx(run) && checkLeEnd(run);
        if (!ok) {
            break;
        }
    }
    if (!no_stop) {
        sendStopMeg(run);
    }
}

bool BluetoothRfTest::rxTest(const TestRunToken &run, bool first, bool no_stop)
{
    const bool ok = setReset(run, first) && setLeRx(run);
    if (!ok && !no_stop) {
        sendStopMeg(run);
    }
    return ok;
}

bool BluetoothRfTest::readRxCount(const TestRunToken &run)
{
    return setLeEnd(run) && (!rx_rssi || setReadRssi(run));
}

void BluetoothRfTest::carrierTest(const TestRunToken &run, bool no_stop)
{
    const bool ok = setReset(run, true) && setPower(run) && setCarrier(run);
    if (!ok && !no_stop) {
        sendStopMeg(run);
    }
}

void BluetoothRfTest::autoRfTest(const TestRunToken &run)
{
    if (!run.sleepMs(AUTO_OPEN_WAIT_S * 1000)) {
        return;
    }
    switch (rf_mode) {
    case BLUETOOTH_TX_MODE:
        if (tx_pk_num > 0) {
            txAutoOverTest(run, true);
        } else {
            txKeepSendTest(run, true);
        }
        break;
    case BLUETOOTH_RX_MODE:
        rxTest(run, true, true);
        break;
    case BLUETOOTH_CARRIER_MODE:
        carrierTest(run, true);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- exchanges

ByteList BluetoothRfTest::buildPackData(const ByteList &hci_packet)
{
    return DeviceCommand::buildPackData(hci_packet);
}

ByteList BluetoothRfTest::checkGetPackData(const ByteList &report, int n)
{
    return DeviceCommand::checkGetPackData(report, n);
}

bool BluetoothRfTest::showCommandLines() const
{
    return !(rf_mode == BLUETOOTH_RX_MODE && rx_only_view_read);
}

bool BluetoothRfTest::standardExchange(const TestRunToken &run, const HciExchange &exchange)
{
    HciCommand &command = *exchange.command;
    QString result_text;
    const std::optional<int> code = exchanger.exchange(
        run,
        [&]() -> std::optional<ExchangeRequest> {
            ExchangeRequest request;
            if (exchange.set_parameters) {
                request.params = exchange.set_parameters();
            }
            request.log_bytes = command.getCommandData();
            request.frame = buildPackData(request.log_bytes);
            request.title = exchange.title;
            request.first = exchange.first;
            request.log_view = exchange.log_view;
            return request;
        },
        [&](const ByteList &report) {
            ReplyCheck reply;
            reply.shown = checkGetPackData(report, command.getReportData().getCommandDataLen());
            reply.ok =
                !reply.shown.empty() && (exchange.accept ? exchange.accept(reply.shown)
                                                         : command.checkCmdReport(reply.shown));
            if (reply.ok && exchange.result_text) {
                result_text = exchange.result_text();
            }
            return reply;
        });
    if (!code) {
        return false;
    }
    face->log_view_ctrl->setResultLogView(*code, result_text, exchange.cmd_name, exchange.log_view);
    return *code == CMD_OK;
}

bool BluetoothRfTest::setReset(const TestRunToken &run, bool first)
{
    HciExchange exchange;
    exchange.command = &reset;
    exchange.title = QStringLiteral("[Reset Command]");
    exchange.first = first;
    exchange.cmd_name = QStringLiteral("Reset Command");
    exchange.log_view = showCommandLines();
    return standardExchange(run, exchange);
}

bool BluetoothRfTest::setPower(const TestRunToken &run)
{
    HciExchange exchange;
    exchange.command = &hci_tx_pow;
    exchange.title = QStringLiteral("[Tx Power Command]");
    exchange.set_parameters = [this] {
        hci_tx_pow.setPowerIdx(rf_mode == BLUETOOTH_CARRIER_MODE ? carrier_pow : tx_pow);
        return QStringList{colored(hci_tx_pow.getPowerStr(), QColor(205, 0, 205))};
    };
    return standardExchange(run, exchange);
}

bool BluetoothRfTest::setPacketCount(const TestRunToken &run)
{
    HciExchange exchange;
    exchange.command = &tx_packet;
    exchange.title = QStringLiteral("[Tx Packet Count Command]");
    exchange.set_parameters = [this] {
        tx_packet.setPacketCount(tx_pk_num);
        return QStringList{colored(tx_packet.getPacketCountStr(), QColor(0, 154, 205))};
    };
    return standardExchange(run, exchange);
}

bool BluetoothRfTest::setLeTx(const TestRunToken &run)
{
    HciExchange exchange;
    exchange.command = &le_tx;
    exchange.title = QStringLiteral("[LE Transmitter Test Command]");
    exchange.set_parameters = [this] {
        le_tx.setChannelValue(tx_channel);
        le_tx.setDataLen(tx_data_len);
        le_tx.setPacketPaload(tx_payload);
        le_tx.setPhyIdx(tx_phy);
        return QStringList{colored(le_tx.getChannelFreqStr(), QColor(0, 0, 205)),
                           colored(le_tx.getDataLenStr(), QColor(205, 100, 0)),
                           colored(le_tx.getPacketPaloadStr(), QColor(205, 0, 205)),
                           colored(le_tx.getPhyStr(), QColor(0, 205, 0))};
    };
    return standardExchange(run, exchange);
}

bool BluetoothRfTest::setLeRx(const TestRunToken &run)
{
    HciExchange exchange;
    exchange.command = &le_rx;
    exchange.title = QStringLiteral("[LE Receiver Command]");
    exchange.set_parameters = [this] {
        le_rx.setChannelValue(rx_channel);
        le_rx.setPhyIdx(rx_phy);
        le_rx.setModulationIndex(rx_modu);
        return QStringList{colored(le_rx.getChannelFreqStr(), QColor(0, 0, 205)),
                           colored(le_rx.getPhyStr(), QColor(205, 100, 0)),
                           colored(le_rx.getModulationIndexStr(), QColor(205, 0, 205))};
    };
    exchange.cmd_name = QStringLiteral("LE Receiver Command");
    exchange.log_view = !rx_only_view_read;
    return standardExchange(run, exchange);
}

bool BluetoothRfTest::setReadRssi(const TestRunToken &run)
{
    HciExchange exchange;
    exchange.command = &read_rssi;
    exchange.title = QStringLiteral("[Read RSSI Command]");
    exchange.cmd_name = QStringLiteral("Read RSSI Command");
    exchange.log_view = showCommandLines();
    exchange.accept = [this](const ByteList &event) { return read_rssi.checkCmdReport(event); };
    exchange.result_text = [this] {
        return colored(read_rssi.getReportRssiOutStr(), QColor(0, 0, 255));
    };
    return standardExchange(run, exchange);
}

bool BluetoothRfTest::setCarrier(const TestRunToken &run)
{
    HciExchange exchange;
    exchange.command = &carrier;
    exchange.title = QStringLiteral("[Carrier Command]");
    exchange.set_parameters = [this] {
        carrier.setChannelValue(carrier_channel);
        return QStringList{colored(carrier.getChannelFreqStr(), QColor(0, 0, 205))};
    };
    return standardExchange(run, exchange);
}

BluetoothRfTest::LeEndReply BluetoothRfTest::checkLeEndReport(const ByteList &report) const
{
    LeEndReply reply;
    reply.shown = checkGetPackData(report, le_end.getReportData().getCommandDataLen());
    const auto [accepted, count] = le_end.checkCmdReport(reply.shown);
    if (reply.shown.empty() || !accepted) {
        reply.code = CMD_RPT_FAIL;
        return reply;
    }
    reply.code = CMD_OK;
    reply.text = colored(QStringLiteral("Rx Count: %1").arg(count), QColor(0, 205, 0));
    return reply;
}

bool BluetoothRfTest::setLeEnd(const TestRunToken &run)
{
    const bool show = showCommandLines();
    LeEndReply reply;
    const std::optional<int> code = exchanger.exchange(
        run,
        [&]() -> std::optional<ExchangeRequest> {
            ExchangeRequest request;
            request.log_bytes = le_end.getCommandData();
            request.frame = buildPackData(request.log_bytes);
            request.title = QStringLiteral("[LE Test End Command]");
            request.log_view = show;
            return request;
        },
        [&](const ByteList &report) {
            reply = checkLeEndReport(report);
            return ReplyCheck{reply.code == CMD_OK, reply.shown};
        });
    if (!code) {
        return false;
    }
    if (rf_mode == BLUETOOTH_RX_MODE) {
        face->log_view_ctrl->setResultLogView(*code, *code == CMD_OK ? reply.text : QString(),
                                              QStringLiteral("LE Test End Command"), show);
    } else {
        face->log_view_ctrl->setResultLogView(*code);
    }
    return *code != CMD_SEND_FAIL;
}

std::pair<int, QString> BluetoothRfTest::readAndCheckLenEndReport(const TestRunToken &run,
                                                                  int wait_ms)
{
    const std::optional<ByteList> report = exchanger.waitReport(run, wait_ms);
    if (!report) {
        return {CMD_TIMEOUT_NO_RPT, QString()};
    }
    const LeEndReply reply = checkLeEndReport(*report);
    face->log_view_ctrl->setRxLogView(reply.shown);
    return {reply.code, reply.text};
}

int BluetoothRfTest::leEndWaitMs() const
{
    return LeTestTiming::endReportWaitMs(le_tx.getPhyVal(), le_tx.getDataLen(), tx_pk_num);
}

bool BluetoothRfTest::checkLeEnd(const TestRunToken &run)
{
    if (run.stopRequested()) {
        return false;
    }
    face->log_view_ctrl->setCmdSendLogView(ByteList(),
                                           QStringLiteral("[Wait LE Test End Command]"));
    const int code = readAndCheckLenEndReport(run, leEndWaitMs()).first;
    if (run.stopRequested()) {
        return false;
    }
    face->log_view_ctrl->setResultLogView(code);
    return code == CMD_OK;
}

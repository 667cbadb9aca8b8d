#include "rf_test/Rf24gRfTest.h"

#include "combox/ExtendedComboBox.h"
#include "combox/MyQComboBox.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/Rf24gCommand.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/TestPanelViews.h"
#include "rf_test/UsbSettingCtrl.h"
#include "rf_test/WidgetEvents.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <system_error>
#include <vector>

namespace {

using gol::colored;
using gol::text;

using Clock = std::chrono::steady_clock;

int storedInt(const char *key, int current)
{
    return gol::face_cfg->getIntCfg(QString::fromLatin1(key)).value_or(current);
}

const QColor FREQ_COLOR(0, 0, 205);
const QColor PURPLE(205, 0, 205);
const QColor ORANGE(205, 100, 0);
const QColor PHY_COLOR(0, 205, 0);
const QColor RX_COUNT_COLOR(0, 205, 0);
const QColor RX_TARGET_COLOR(250, 100, 0);

} // namespace

Rf24gRfTest::Rf24gRfTest(RfTestDlg *face)
    : RfTestController(face, QStringLiteral("rf_24g_test"), QStringLiteral("rf_24g_auto_test"),
                       &RfTestDlg::sendRf24gRfTestOvered)
{
    face->rf24gCarrierChCbx = carrier_ch_box =
        new ExtendedComboBox(face, 12, face->rf24gCarrierChCbx, face->rf24gCarrierTabLayout);
    face->rf24gCarrierPowCbx = carrier_pow_box =
        new ExtendedComboBox(face, 12, face->rf24gCarrierPowCbx, face->rf24gCarrierTabLayout);
    face->rf24gHopPowCbx = hop_pow_box =
        new ExtendedComboBox(face, 12, face->rf24gHopPowCbx, face->rf24gHopTabLayout);
    face->rf24gHopPhyCbx = hop_phy_box =
        new MyQComboBox(face, face->rf24gHopPhyCbx, face->rf24gHopTabLayout);
    face->rf24gTxFreqCbx = tx_ch_box =
        new ExtendedComboBox(face, 12, face->rf24gTxFreqCbx, face->rf24gTxTabLayout);
    face->rf24gTxPowCbx = tx_pow_box =
        new ExtendedComboBox(face, 12, face->rf24gTxPowCbx, face->rf24gTxTabLayout);
    face->rf24gTxPhyCbx = tx_phy_box =
        new MyQComboBox(face, face->rf24gTxPhyCbx, face->rf24gTxTabLayout);
    face->rf24gRxChCbx = rx_ch_box =
        new ExtendedComboBox(face, 12, face->rf24gRxChCbx, face->rf24gRxGridLayout);
    face->rf24gRxPhyCbx = rx_phy_box =
        new MyQComboBox(face, face->rf24gRxPhyCbx, face->rf24gRxGridLayout);

    for (QComboBox *box : {carrier_ch_box, tx_ch_box, rx_ch_box}) {
        box->addItems(Rf24gCommand::getChannelItems());
    }
    for (QComboBox *box : {carrier_pow_box, hop_pow_box, tx_pow_box}) {
        box->addItems(Rf24gCommand::getPowItems());
    }
    for (QComboBox *box : {hop_phy_box, tx_phy_box, rx_phy_box}) {
        box->addItems(Rf24gCommand::getPhyItems());
    }

    connect(face->rf24gStartBt, &QPushButton::clicked, this, &Rf24gRfTest::startBtClicked);
    connect(face, &RfTestDlg::rf24g_rx_wait_updated, face->rf24gRxWaiTimeLabel, &QLabel::setText);
}

// ---------------------------------------------------------------- parameters and panel

void Rf24gRfTest::initData()
{
    rf_mode = storedInt(FACE_I_RF_24G_T_MODE, rf_mode);
    carrier_channel = storedInt(FACE_I_RF_24G_CAR_CH, carrier_channel);
    carrier_pow = storedInt(FACE_I_RF_24G_CAR_POW, carrier_pow);
    hop_pow = storedInt(FACE_I_RF_24G_HOP_POW, hop_pow);
    hop_phy = storedInt(FACE_I_RF_24G_HOP_PHY, hop_phy);
    tx_channel = storedInt(FACE_I_RF_24G_TX_CH, tx_channel);
    tx_pow = storedInt(FACE_I_RF_24G_TX_POW, tx_pow);
    tx_phy = storedInt(FACE_I_RF_24G_TX_PHY, tx_phy);
    tx_count = storedInt(FACE_I_RF_24G_TX_COUNT, tx_count);
    tx_wait = storedInt(FACE_I_RF_24G_TX_WAIT, tx_wait);
    rx_channel = storedInt(FACE_I_RF_24G_RX_CH, rx_channel);
    rx_phy = storedInt(FACE_I_RF_24G_RX_PHY, rx_phy);
    rx_wait = storedInt(FACE_I_RF_24G_RX_WAIT, rx_wait);
    rx_count = storedInt(FACE_I_RF_24G_RX_OBJ, rx_count);
    rx_only_info = storedInt(FACE_I_RF_24G_RX_V_MD, rx_only_info ? 1 : 0) != 0;
}

void Rf24gRfTest::setFaceConfigView()
{
    setRf24gRfModeTab(rf_mode);
    setRf24gCarrierChCbx(carrier_channel);
    setRf24gCarrierPowCbx(carrier_pow);
    setRf24gHopPowCbx(hop_pow);
    setRf24gHopPhyCbx(hop_phy);
    setRf24gTxFreqCbx(tx_channel);
    setRf24gTxPowCbx(tx_pow);
    setRf24gTxPhyCbx(tx_phy);
    setRf24gTxCountLEdit(tx_count);
    setRf24gTxWaitLEdit(tx_wait);
    setRf24gRxChCbx(rx_channel);
    setRf24gRxPhyCbx(rx_phy);
    setRf24gRxTimeEdit(rx_wait);
    setRf24gRxContEdit(rx_count);
    setRf24gRxMegViewCkBox(rx_only_info);
    setStartEnable(face->usb_setting_ctrl->auto_state);
    reflashTxWaitEditView();
}

void Rf24gRfTest::reflashView()
{
    QTabWidget *tab = face->rf24gRfModeTab;
    tab->setTabText(RF_24G_CARRIER_MODE, text(view_str::CARRIER_STR));
    tab->setTabText(RF_24G_HOP_MODE, text(view_str::HOP_STR));
    tab->setTabText(RF_24G_TX_MODE, text(view_str::TX_STR));
    tab->setTabText(RF_24G_RX_MODE, text(view_str::RX_STR));
    for (QLabel *label :
         {face->rf24gCarrierFreqLabel, face->rf24gTxFreqLabel, face->rf24gRxFreqLabel}) {
        label->setText(text(view_str::CH_FREQ_STR));
    }
    for (QLabel *label :
         {face->rf24gCarrierPowerLabel, face->rf24gHopPowerLabel, face->rf24gTxPowLabel}) {
        label->setText(text(view_str::POWER_STR));
    }
    for (QLabel *label : {face->rf24gHopPhyLabel, face->rf24gTxPhyLabel, face->rf24gRxPhyLabel}) {
        label->setText(text(view_str::PHY_STR));
    }
    face->rf24gTxPknLabel->setText(text(view_str::SEND_PKN_STR));
    face->rf24gTxCountRxpLabel->setText(text(view_str::KEEP_SEND_STR));
    face->rf24gTxWaitLabel->setText(text(view_str::SEND_TIMEOUT_STR));
    face->rf24gRxTimeLabel->setText(text(view_str::WAIT_RX_STR));
    face->rf24gRxContLabel->setText(text(view_str::RX_OBJ_COUNT_STR));
    face->rf24gRxMegViewCkBox->setText(text(view_str::ONLY_READ_INFO_STR));
    reflashStartBtView();
}

void Rf24gRfTest::setStartEnable(bool enable)
{
    setStartBtEnable(enable);
}

void Rf24gRfTest::setStartBtEnable(bool enable)
{
    face->rf24gStartBt->setEnabled(enable);
}

void Rf24gRfTest::setStopTest()
{
    tx_wait_flag = false;
    RfTestController::setStopTest();
}

void Rf24gRfTest::reflashStartBtView()
{
    using Look = TestPanelViews::StartLook;
    Look look = Look::Stop;
    if (!run_state) {
        look = Look::Start;
    } else if (!face->usb_setting_ctrl->auto_state &&
               (rf_mode == RF_24G_RX_MODE || (rf_mode == RF_24G_TX_MODE && tx_count > 0))) {
        look = Look::Running;
    }
    TestPanelViews::reflashStartBtView(face->rf24gStartBt, look);
}

void Rf24gRfTest::reflashEnable()
{
    const bool enabled = !run_state;
    std::vector<QWidget *> widgets;
    switch (rf_mode) {
    case RF_24G_CARRIER_MODE:
        widgets = {carrier_ch_box, carrier_pow_box};
        break;
    case RF_24G_HOP_MODE:
        widgets = {hop_pow_box, hop_phy_box};
        break;
    case RF_24G_TX_MODE:
        widgets = {tx_ch_box, tx_pow_box, tx_phy_box, face->rf24gTxCountLEdit};
        if (tx_count > 0) {
            face->rf24gTxWaitLEdit->setEnabled(enabled);
        }
        break;
    case RF_24G_RX_MODE:
        widgets = {rx_ch_box, rx_phy_box, face->rf24gRxTimeEdit, face->rf24gRxContEdit,
                   face->rf24gRxMegViewCkBox};
        break;
    default:
        break;
    }
    for (QWidget *widget : widgets) {
        widget->setEnabled(enabled);
    }
    face->setRfTestModeEnable(enabled);
}

void Rf24gRfTest::reflashTxWaitEditView()
{
    face->rf24gTxWaitLEdit->setEnabled(tx_count != 0);
}

void Rf24gRfTest::rf24gRfModeTabChanged(int index)
{
    if (isBusy()) {
        setRf24gRfModeTab(rf_mode);
        return;
    }
    storeIndex(rf_mode, FACE_I_RF_24G_T_MODE, index);
}

void Rf24gRfTest::rf24gCarrierChCbxChanged(int index)
{
    storeIndex(carrier_channel, FACE_I_RF_24G_CAR_CH, index);
}

void Rf24gRfTest::rf24gCarrierPowCbxChanged(int index)
{
    storeIndex(carrier_pow, FACE_I_RF_24G_CAR_POW, index);
}

void Rf24gRfTest::rf24gHopPowCbxChanged(int index)
{
    storeIndex(hop_pow, FACE_I_RF_24G_HOP_POW, index);
}

void Rf24gRfTest::rf24gHopPhyCbxChanged(int index)
{
    storeIndex(hop_phy, FACE_I_RF_24G_HOP_PHY, index);
}

void Rf24gRfTest::rf24gTxFreqCbxChanged(int index)
{
    storeIndex(tx_channel, FACE_I_RF_24G_TX_CH, index);
}

void Rf24gRfTest::rf24gTxPowCbxChanged(int index)
{
    storeIndex(tx_pow, FACE_I_RF_24G_TX_POW, index);
}

void Rf24gRfTest::rf24gTxPhyCbxChanged(int index)
{
    storeIndex(tx_phy, FACE_I_RF_24G_TX_PHY, index);
}

void Rf24gRfTest::rf24gTxCountLEditChanged(const QString &text)
{
    if (storeNumber(face->rf24gTxCountLEdit, text, tx_count, FACE_I_RF_24G_TX_COUNT, 0, 65535, 6)) {
        reflashTxWaitEditView();
    }
}

void Rf24gRfTest::rf24gTxCountLEditFinished()
{
    if (face->rf24gTxCountLEdit->text().isEmpty()) {
        setRf24gTxCountLEdit(tx_count);
    }
}

void Rf24gRfTest::rf24gTxWaitLEditChanged(const QString &text)
{
    storeNumber(face->rf24gTxWaitLEdit, text, tx_wait, FACE_I_RF_24G_TX_WAIT, 1, 10000, 6);
}

void Rf24gRfTest::rf24gTxWaitLEditFinished()
{
    if (face->rf24gTxWaitLEdit->text().isEmpty()) {
        setRf24gTxWaitLEdit(tx_wait);
    }
}

void Rf24gRfTest::rf24gRxChCbxChanged(int index)
{
    storeIndex(rx_channel, FACE_I_RF_24G_RX_CH, index);
}

void Rf24gRfTest::rf24gRxPhyCbxChanged(int index)
{
    storeIndex(rx_phy, FACE_I_RF_24G_RX_PHY, index);
}

void Rf24gRfTest::rf24gRxTimeEditChanged(const QString &text)
{
    storeNumber(face->rf24gRxTimeEdit, text, rx_wait, FACE_I_RF_24G_RX_WAIT, 1, 99999, 5);
}

void Rf24gRfTest::rf24gRxTimeEditFinished()
{
    if (face->rf24gRxTimeEdit->text().isEmpty()) {
        setRf24gRxTimeEdit(rx_wait);
    }
}

void Rf24gRfTest::rf24gRxContEditChanged(const QString &text)
{
    storeNumber(face->rf24gRxContEdit, text, rx_count, FACE_I_RF_24G_RX_OBJ, 1, 100000, 6);
}

void Rf24gRfTest::rf24gRxContEditFinished()
{
    if (face->rf24gRxContEdit->text().isEmpty()) {
        setRf24gRxContEdit(rx_count);
    }
}

void Rf24gRfTest::rf24gRxMegViewCkBoxClicked(bool checked)
{
    storeFlag(rx_only_info, FACE_I_RF_24G_RX_V_MD, checked);
}

void Rf24gRfTest::setRf24gRfModeTab(int index)
{
    WidgetEvents::showTabIndex(face->rf24gRfModeTab, this, &Rf24gRfTest::rf24gRfModeTabChanged,
                               index);
}

void Rf24gRfTest::setRf24gCarrierChCbx(int index)
{
    WidgetEvents::showComboBoxIndex(carrier_ch_box, this, &Rf24gRfTest::rf24gCarrierChCbxChanged,
                                    index);
}

void Rf24gRfTest::setRf24gCarrierPowCbx(int index)
{
    WidgetEvents::showComboBoxIndex(carrier_pow_box, this, &Rf24gRfTest::rf24gCarrierPowCbxChanged,
                                    index);
}

void Rf24gRfTest::setRf24gHopPowCbx(int index)
{
    WidgetEvents::showComboBoxIndex(hop_pow_box, this, &Rf24gRfTest::rf24gHopPowCbxChanged, index);
}

void Rf24gRfTest::setRf24gHopPhyCbx(int index)
{
    WidgetEvents::showComboBoxIndex(hop_phy_box, this, &Rf24gRfTest::rf24gHopPhyCbxChanged, index);
}

void Rf24gRfTest::setRf24gTxFreqCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_ch_box, this, &Rf24gRfTest::rf24gTxFreqCbxChanged, index);
}

void Rf24gRfTest::setRf24gTxPowCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_pow_box, this, &Rf24gRfTest::rf24gTxPowCbxChanged, index);
}

void Rf24gRfTest::setRf24gTxPhyCbx(int index)
{
    WidgetEvents::showComboBoxIndex(tx_phy_box, this, &Rf24gRfTest::rf24gTxPhyCbxChanged, index);
}

void Rf24gRfTest::setRf24gTxCountLEdit(int value)
{
    WidgetEvents::showLineEditText(face->rf24gTxCountLEdit, this,
                                   &Rf24gRfTest::rf24gTxCountLEditChanged,
                                   &Rf24gRfTest::rf24gTxCountLEditFinished, QString::number(value));
}

void Rf24gRfTest::setRf24gTxWaitLEdit(int value)
{
    WidgetEvents::showLineEditText(face->rf24gTxWaitLEdit, this,
                                   &Rf24gRfTest::rf24gTxWaitLEditChanged,
                                   &Rf24gRfTest::rf24gTxWaitLEditFinished, QString::number(value));
}

void Rf24gRfTest::setRf24gRxChCbx(int index)
{
    WidgetEvents::showComboBoxIndex(rx_ch_box, this, &Rf24gRfTest::rf24gRxChCbxChanged, index);
}

void Rf24gRfTest::setRf24gRxPhyCbx(int index)
{
    WidgetEvents::showComboBoxIndex(rx_phy_box, this, &Rf24gRfTest::rf24gRxPhyCbxChanged, index);
}

void Rf24gRfTest::setRf24gRxTimeEdit(int value)
{
    WidgetEvents::showLineEditText(face->rf24gRxTimeEdit, this,
                                   &Rf24gRfTest::rf24gRxTimeEditChanged,
                                   &Rf24gRfTest::rf24gRxTimeEditFinished, QString::number(value));
}

void Rf24gRfTest::setRf24gRxContEdit(int value)
{
    WidgetEvents::showLineEditText(face->rf24gRxContEdit, this,
                                   &Rf24gRfTest::rf24gRxContEditChanged,
                                   &Rf24gRfTest::rf24gRxContEditFinished, QString::number(value));
}

void Rf24gRfTest::setRf24gRxMegViewCkBox(bool checked)
{
    WidgetEvents::showCheckBoxState(face->rf24gRxMegViewCkBox, this,
                                    &Rf24gRfTest::rf24gRxMegViewCkBoxClicked, checked);
}

// ---------------------------------------------------------------- start, stop and threads

void Rf24gRfTest::autoOpenModeStart()
{
    if (run_state) {
        rx_wait_flag = false;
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

void Rf24gRfTest::handOpenModeStart()
{
    if (!run_state) {
        if (face->usb_setting_ctrl->isOpen()) {
            run_state = true;
            stop_ask = false;
            reflashStartBtView();
            reflashEnable();
            startTestThread();
        }
        return;
    }
    switch (rf_mode) {
    case RF_24G_RX_MODE:
        stop_ask = true;
        setStopAskView();
        return;
    case RF_24G_TX_MODE:
        if (tx_count > 0) {
            stop_ask = true;
            setStopAskView();
            return;
        }
        [[fallthrough]];
    case RF_24G_CARRIER_MODE:
    case RF_24G_HOP_MODE:
        // The run sends nothing after this point, so the end command is the last one.
        run_token.requestStop();
        setEnd(TestRunToken());
        break;
    default:
        break;
    }
    setStopTest();
}

void Rf24gRfTest::dealStopAskCallBack(bool answer)
{
    if (answer) {
        rx_wait_flag = false;
    }
    stop_ask = false;
    run_token.wake();
    // The test may have ended by itself while the question was open.
    if (!answer || !run_state) {
        return;
    }
    if (rf_mode != RF_24G_TX_MODE) {
        // Once the count-down ran out the run sends its own end command and ends the test;
        // otherwise the end command is sent here, and the run sends nothing more.
        if (!run_token.claimOnce()) {
            return;
        }
        run_token.requestStop();
        setEnd(TestRunToken(), true);
    }
    if (!face->usb_setting_ctrl->auto_state) {
        sendStopMeg();
    }
}

// ---------------------------------------------------------------- sequences

void Rf24gRfTest::runRfTest(const TestRunToken &run)
{
    switch (rf_mode) {
    case RF_24G_CARRIER_MODE:
        carrierTest(run);
        break;
    case RF_24G_HOP_MODE:
        hopTest(run);
        break;
    case RF_24G_TX_MODE:
        txTest(run);
        break;
    case RF_24G_RX_MODE:
        rxTest(run);
        break;
    default:
        break;
    }
}

void Rf24gRfTest::carrierTest(const TestRunToken &run, bool no_stop)
{
    if (!(setStart(run) && setCarrier(run)) && !no_stop) {
        sendStopMeg(run);
    }
}

void Rf24gRfTest::hopTest(const TestRunToken &run, bool no_stop)
{
    if (!(setStart(run) && setHop(run)) && !no_stop) {
        sendStopMeg(run);
    }
}

void Rf24gRfTest::txTest(const TestRunToken &run, bool no_stop)
{
    const bool ok = setStart(run) && setTx(run);
    const bool counted = tx_count > 0;
    if (ok && counted) {
        // The wait in seconds from a hand-edited settings file may exceed the int range.
        waitEnd(run, static_cast<int>(std::clamp<long long>(tx_wait * 1000LL, 0, INT_MAX)));
    }
    if ((!ok || counted) && !no_stop) {
        sendStopMeg(run);
    }
}

void Rf24gRfTest::rxTest(const TestRunToken &run, bool no_stop)
{
    if (setStart(run) && setRx(run)) {
        rx_wait_flag = true;
        // Without the auto test, a stop question answered Yes may take the end command
        // (dealStopAskCallBack): exactly one of the two sends it.
        if (setRxWait(run) && (no_stop || run.claimOnce())) {
            setEnd(run, true);
        }
    }
    sendWaitUpdate(QString());
    if (!no_stop) {
        sendStopMeg(run);
    }
}

void Rf24gRfTest::autoRfTest(const TestRunToken &run)
{
    if (!run.sleepMs(AUTO_OPEN_WAIT_S * 1000)) {
        return;
    }
    switch (rf_mode) {
    case RF_24G_CARRIER_MODE:
        carrierTest(run, true);
        break;
    case RF_24G_HOP_MODE:
        hopTest(run, true);
        break;
    case RF_24G_TX_MODE:
        txTest(run, true);
        break;
    case RF_24G_RX_MODE:
        stop_ask = false;
        rxTest(run, true);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- exchanges

bool Rf24gRfTest::showCommandLines() const
{
    return !(rf_mode == RF_24G_RX_MODE && rx_only_info);
}

std::optional<int> Rf24gRfTest::commandExchange(const TestRunToken &run,
                                                const std::pair<bool, ByteList> &command,
                                                const QString &title, const QStringList &params,
                                                bool first, bool log_view,
                                                const TestExchange::Check &check)
{
    return exchanger.exchange(
        run,
        [&]() -> std::optional<ExchangeRequest> {
            if (!command.first) {
                return std::nullopt;
            }
            ExchangeRequest request;
            request.frame = command.second;
            request.log_bytes = command.second;
            request.title = title;
            request.params = params;
            request.first = first;
            request.log_view = log_view;
            return request;
        },
        [&](const ByteList &report) {
            if (check) {
                return check(report);
            }
            const auto [match, shown] =
                Rf24gCommand::checkAndGetReportResult(command.second, report);
            return ReplyCheck{match, shown};
        });
}

bool Rf24gRfTest::stepExchange(const TestRunToken &run, const std::pair<bool, ByteList> &command,
                               const QString &title, const QStringList &params)
{
    const std::optional<int> code = commandExchange(run, command, title, params, false, true);
    if (!code) {
        return false;
    }
    face->log_view_ctrl->setResultLogView(*code);
    return *code == CMD_OK;
}

bool Rf24gRfTest::setStart(const TestRunToken &run, bool first)
{
    const bool show = showCommandLines();
    const std::optional<int> code = commandExchange(
        run, Rf24gCommand::getStartCmd(), QStringLiteral("[Start Command]"), {}, first, show);
    if (!code) {
        return false;
    }
    face->log_view_ctrl->setResultLogView(*code, QString(), QStringLiteral("Start Command"), show);
    return *code == CMD_OK;
}

bool Rf24gRfTest::setCarrier(const TestRunToken &run)
{
    const int channel = carrier_channel;
    const int power = carrier_pow;
    return stepExchange(run, Rf24gCommand::getCarrierCmd(channel, power),
                        QStringLiteral("[Carrier Command]"),
                        {colored(Rf24gCommand::getFreqInfoStr(channel), FREQ_COLOR),
                         colored(Rf24gCommand::getPowInfoStr(power), ORANGE)});
}

bool Rf24gRfTest::setHop(const TestRunToken &run)
{
    const int power = hop_pow;
    const int phy = hop_phy;
    return stepExchange(
        run,
        Rf24gCommand::getHopCmd(HOP_MIN_CHANNEL, HOP_MAX_CHANNEL, power, phy, HOP_TIME, HOP_COUNT),
        QStringLiteral("[Hop Command]"),
        {colored(Rf24gCommand::getPowInfoStr(power), PURPLE),
         colored(Rf24gCommand::GetPhyInfoStr(phy), PHY_COLOR)});
}

bool Rf24gRfTest::setTx(const TestRunToken &run)
{
    const int channel = tx_channel;
    const int power = tx_pow;
    const int phy = tx_phy;
    const int count = tx_count;
    QStringList params{colored(Rf24gCommand::getFreqInfoStr(channel), FREQ_COLOR),
                       colored(Rf24gCommand::getPowInfoStr(power), PURPLE),
                       colored(Rf24gCommand::GetPhyInfoStr(phy), PHY_COLOR)};
    if (count > 0) {
        params.append(colored(Rf24gCommand::getTxCountInfoStr(count), QColor(0, 100, 205)));
    }
    return stepExchange(run, Rf24gCommand::getTxCmd(channel, power, phy, count),
                        QStringLiteral("[Tx Command]"), params);
}

bool Rf24gRfTest::setRx(const TestRunToken &run)
{
    const int channel = rx_channel;
    const int phy = rx_phy;
    const std::pair<bool, ByteList> command = Rf24gCommand::getRxCmd(channel, phy);
    // A command that does not build logs its send failure with the show flag clear.
    const bool show = command.first && !rx_only_info;
    const std::optional<int> code =
        commandExchange(run, command, QStringLiteral("[Rx Command]"),
                        {colored(Rf24gCommand::getFreqInfoStr(channel), FREQ_COLOR),
                         colored(Rf24gCommand::GetPhyInfoStr(phy), ORANGE)},
                        false, show);
    if (!code) {
        return false;
    }
    face->log_view_ctrl->setResultLogView(*code, QString(), QString(), show);
    return *code == CMD_OK;
}

bool Rf24gRfTest::setEnd(const TestRunToken &run, bool rx)
{
    const bool show = showCommandLines();
    const std::pair<bool, ByteList> command = Rf24gCommand::getTestEndCmd();
    int count = 0;
    const std::optional<int> code =
        commandExchange(run, command, QStringLiteral("[End Command]"), {}, false, show,
                        [&](const ByteList &report) {
                            if (!rx) {
                                const auto [match, shown] =
                                    Rf24gCommand::checkAndGetReportResult(command.second, report);
                                return ReplyCheck{match, shown};
                            }
                            const auto [match, shown, n] =
                                Rf24gCommand::checkAndGetCountReportResult(command.second, report);
                            count = n;
                            return ReplyCheck{match, shown};
                        });
    if (!code) {
        return false;
    }
    const QString result = rx && *code == CMD_OK ? rxResultText(count) : QString();
    face->log_view_ctrl->setResultLogView(*code, result, QStringLiteral("End Command"), show);
    return *code == CMD_OK;
}

bool Rf24gRfTest::waitEnd(const TestRunToken &run, int wait_ms)
{
    tx_wait_flag = true;
    const std::optional<ByteList> report = exchanger.waitReport(run, wait_ms, &tx_wait_flag);
    tx_wait_flag = false;
    if (run.stopRequested()) {
        return false;
    }
    int code = CMD_TIMEOUT_NO_RPT;
    if (report) {
        // The first report ends the wait, whatever it holds.
        const auto [match, shown] = Rf24gCommand::checkNormalTestEndReport(*report);
        face->log_view_ctrl->setRxLogView(shown);
        code = match ? CMD_OK : CMD_RPT_FAIL;
    }
    face->log_view_ctrl->setCmdSendLogView(ByteList(), QStringLiteral("[Wait End Command]"));
    face->log_view_ctrl->setResultLogView(code);
    return code == CMD_OK;
}

bool Rf24gRfTest::setRxWait(const TestRunToken &run)
{
    const double scale = rx_wait_time_scale;
    const double total = rx_wait;
    Clock::time_point start = Clock::now();
    int shown = -1;
    while (rx_wait_flag && !run.stopRequested()) {
        const double used = std::chrono::duration<double>(Clock::now() - start).count() / scale;
        const int remaining = used > total ? 0 : static_cast<int>(total - used);
        if (remaining != shown) {
            shown = remaining;
            sendWaitUpdate(colored(QString::number(remaining), countDownColor(remaining, total)));
        }
        if (used > total) {
            return true;
        }
        // The time the stop question is open does not count.
        const Clock::time_point pause_start = Clock::now();
        if (!run.waitWhileSet(stop_ask)) {
            return false;
        }
        start += Clock::now() - pause_start;
        run.sleepMs(static_cast<int>(std::lround(RX_WAIT_STEP_MS * scale)));
    }
    return false;
}

void Rf24gRfTest::sendWaitUpdate(const QString &html)
{
    face->sendRf24gRxWaitUpdated(html);
}

QColor Rf24gRfTest::countDownColor(int remaining, double total)
{
    if (remaining <= 0) {
        return QColor(255, 0, 0);
    }
    const double part = remaining / total;
    const int red = static_cast<int>(255 * (1 - part)) % 255;
    const int green = static_cast<int>(255 * part) % 255;
    return QColor(red, green, 0);
}

QString Rf24gRfTest::rxResultText(int count) const
{
    const int target = rx_count;
    const QString percent = percentText(count, target);
    return colored(QStringLiteral("Rx Count: %1").arg(count), RX_COUNT_COLOR) +
           QStringLiteral("<br>>>> ") +
           colored(text(view_str::RX_OBJ_COUNT_STR) + QString::number(target), RX_TARGET_COLOR) +
           QLatin1Char(' ') +
           colored(text(view_str::RX_PERCENT_STR) + percent +
                       (target > 0 ? QStringLiteral(" %") : QString()),
                   RX_TARGET_COLOR);
}

QString Rf24gRfTest::percentText(int count, int target)
{
    if (target <= 0) {
        return QString::fromLatin1(NO_TARGET_TEXT);
    }
    if (count == 0) {
        return QStringLiteral("0");
    }
    const double percent = static_cast<double>(count) / target * 100;
    // Room for any double in plain notation.
    char digits[400];
    const std::to_chars_result end =
        std::to_chars(digits, digits + sizeof(digits), percent, std::chars_format::fixed);
    if (end.ec != std::errc()) {
        return QString::fromLatin1(NO_TARGET_TEXT);
    }
    QString number = QString::fromLatin1(digits, static_cast<int>(end.ptr - digits));
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0'))) {
            number.chop(1);
        }
        if (number.endsWith(QLatin1Char('.'))) {
            number.chop(1);
        }
    }
    return number;
}

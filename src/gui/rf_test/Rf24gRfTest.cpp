/*
 * Drives the 2.4G RF test panel: its parameters live in members loaded from the face config by
 * initData, changed through the page's widgets and stored by the change slots, then copied into
 * Rf24gSettings for the engine. The page is built on first need by ensurePage; until then setters
 * only keep state such as start_enabled, which ensurePage replays onto the new widgets. Each
 * programmatic widget update goes through WidgetEvents, handed the widget's change slot. The start
 * button's look and the parameter widgets' enabled state follow run_state, rf_mode and tx_count.
 */
#include "rf_test/Rf24gRfTest.h"

#include "combox/ExtendedComboBox.h"
#include "combox/MyQComboBox.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "rf_test/Rf24gCommand.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/TestPanelViews.h"
#include "rf_test/UsbSettingCtrl.h"
#include "rf_test/WidgetEvents.h"

#include <vector>

namespace {

using gol::colored;
using gol::text;

int storedInt(const char *key, int current)
{
    // A key missing from the face config keeps the member's current value.
    return gol::face_cfg->getIntCfg(QString::fromLatin1(key)).value_or(current);
}

} // namespace

Rf24gRfTest::Rf24gRfTest(RfTestDlg *face) : RfTestController(face, EngineSettings::Family::Rf24g) {}

void Rf24gRfTest::ensurePage()
{
    // Builds the page at most once; later calls return at once.
    if (page_built) {
        return;
    }
    face->buildRf24gPage();
    page_built = true;
    // The combo box pointers are taken from the page just built, so they are only valid once
    // page_built is true.
    carrier_ch_box = face->rf24gCarrierChCbx;
    carrier_pow_box = face->rf24gCarrierPowCbx;
    hop_pow_box = face->rf24gHopPowCbx;
    hop_phy_box = face->rf24gHopPhyCbx;
    tx_ch_box = face->rf24gTxFreqCbx;
    tx_pow_box = face->rf24gTxPowCbx;
    tx_phy_box = face->rf24gTxPhyCbx;
    rx_ch_box = face->rf24gRxChCbx;
    rx_phy_box = face->rf24gRxPhyCbx;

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
    // The receive wait label is written from the dialog's signal, which showCountDown's text ends
    // up in.
    connect(face, &RfTestDlg::rf24g_rx_wait_updated, face->rf24gRxWaiTimeLabel, &QLabel::setText);

    // The new page shows the state the panel kept while it had no widgets.
    showValues();
    setStartBtEnable(start_enabled);
    reflashView();
    reflashEnable();
}

// ---------------------------------------------------------------- parameters and panel

void Rf24gRfTest::initData()
{
    // Loads each parameter from the face config, falling back to the value already held.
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
    // The flag is stored as an integer: 0 is false, anything else true.
    rx_only_info = storedInt(FACE_I_RF_24G_RX_V_MD, rx_only_info ? 1 : 0) != 0;
}

void Rf24gRfTest::setFaceConfigView()
{
    if (page_built) {
        // showValues writes into the widgets, so it runs only once the page exists; the start
        // state is kept either way.
        showValues();
    }
    setStartEnable(face->usb_setting_ctrl->auto_state);
}

// Needs the page built: every setter here uses the cached widget pointers.
void Rf24gRfTest::showValues()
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
    // Last, so the wait edit's enabled state matches the tx_count just shown.
    reflashTxWaitEditView();
}

void Rf24gRfTest::reflashView()
{
    // Texts live only on the built page; ensurePage calls this again after building it.
    if (!page_built) {
        return;
    }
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
    // Kept even without a page, so ensurePage can apply it to the button it creates.
    start_enabled = enable;
    if (page_built) {
        face->rf24gStartBt->setEnabled(enable);
    }
}

void Rf24gRfTest::reflashStartBtView()
{
    if (!page_built) {
        return;
    }
    using Look = TestPanelViews::StartLook;
    // Idle shows Start; running shows Stop, except outside auto mode in receive mode or in
    // transmit mode with a packet count, which show Running. Example: running TX with tx_count 100
    // gives Running, with tx_count 0 gives Stop.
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
    // Parameters can change only while no test runs; the dialog's mode selection follows the same
    // flag.
    const bool enabled = !run_state;
    if (page_built) {
        reflashParameterEnable(enabled);
    }
    face->setRfTestModeEnable(enabled);
}

void Rf24gRfTest::reflashParameterEnable(bool enabled)
{
    std::vector<QWidget *> widgets;
    // Only the current mode's widgets change, so the other tabs keep what they had.
    switch (rf_mode) {
    case RF_24G_CARRIER_MODE:
        widgets = {carrier_ch_box, carrier_pow_box};
        break;
    case RF_24G_HOP_MODE:
        widgets = {hop_pow_box, hop_phy_box};
        break;
    case RF_24G_TX_MODE:
        widgets = {tx_ch_box, tx_pow_box, tx_phy_box, face->rf24gTxCountLEdit};
        // The wait edit is touched only with a packet count; with tx_count 0 it stays disabled by
        // reflashTxWaitEditView.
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
}

void Rf24gRfTest::reflashTxWaitEditView()
{
    // A count of 0 disables the wait edit; any other count enables it.
    face->rf24gTxWaitLEdit->setEnabled(tx_count != 0);
}

void Rf24gRfTest::rf24gRfModeTabChanged(int index)
{
    // While busy the tab is put back to the current mode, so a run's mode never changes under it.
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
    // tx count range 0 to 65535; when storeNumber returns true, the wait edit's enabled state
    // follows the new count.
    if (storeNumber(face->rf24gTxCountLEdit, text, tx_count, FACE_I_RF_24G_TX_COUNT, 0, 65535, 6)) {
        reflashTxWaitEditView();
    }
}

void Rf24gRfTest::rf24gTxCountLEditFinished()
{
    // Leaving the edit empty puts back the last stored count, since an empty text is never stored.
    if (face->rf24gTxCountLEdit->text().isEmpty()) {
        setRf24gTxCountLEdit(tx_count);
    }
}

void Rf24gRfTest::rf24gTxWaitLEditChanged(const QString &text)
{
    // Wait range 1 to 10000, at most 6 characters.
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
    // Receive wait range 1 to 99999, at most 5 characters.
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
    // Receive count range 1 to 100000, at most 6 characters.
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
    // The tab index is set through WidgetEvents, which is handed the tab's change slot; the combo
    // box and edit setters below follow the same pattern.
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
    // The count edit's setter is handed both its change and its finish slot.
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

// ---------------------------------------------------------------- engine

Rf24gSettings Rf24gRfTest::settings() const
{
    Rf24gSettings s;
    s.rf_mode = rf_mode;
    s.carrier_channel = carrier_channel;
    s.carrier_pow = carrier_pow;
    s.hop_pow = hop_pow;
    s.hop_phy = hop_phy;
    s.tx_channel = tx_channel;
    s.tx_pow = tx_pow;
    s.tx_phy = tx_phy;
    s.tx_count = tx_count;
    s.tx_wait = tx_wait;
    s.rx_channel = rx_channel;
    s.rx_phy = rx_phy;
    s.rx_wait = rx_wait;
    s.rx_count = rx_count;
    s.rx_only_info = rx_only_info;
    return s;
}

EngineSettings Rf24gRfTest::engineSettings() const
{
    EngineSettings s = baseSettings();
    s.rf24g = settings();
    // The engine settings also carry rx_wait_time_scale as their time scale.
    s.time_scale = rx_wait_time_scale;
    return s;
}

void Rf24gRfTest::showCountDown(int remaining, int total)
{
    // A negative remaining count clears the label; otherwise the number is shown in its count-down
    // colour.
    face->sendRf24gRxWaitUpdated(
        remaining < 0 ? QString()
                      : colored(QString::number(remaining), countDownColor(remaining, total)));
}

QColor Rf24gRfTest::countDownColor(int remaining, double total)
{
    // Zero or fewer remaining shows red.
    if (remaining <= 0) {
        return QColor(255, 0, 0);
    }
    // total is a double, so the share is not cut to 0 by integer division: remaining 30 of 60
    // gives 0.5.
    const double part = remaining / total;
    // Red grows and green shrinks as time runs out: 30 of 60 gives (127, 127, 0), 15 of 60 gives
    // (191, 63, 0).
    const int red = static_cast<int>(255 * (1 - part)) % 255;
    const int green = static_cast<int>(255 * part) % 255;
    return QColor(red, green, 0);
}

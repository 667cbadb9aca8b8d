/*
 * Builds EngineSettings from the shared FaceConfig store, reading every integer through one lambda
 * that gives 0 for a key the store does not hold. Yes/no settings become booleans by comparing
 * with zero. The device family is 2.4G only when the mode setting is exactly 1. The log pause is
 * set to zero whatever the store holds.
 */
#include "ConfigEngineSettings.h"

#include "config/FaceConfig.h"

namespace ConfigEngineSettings {

EngineSettings fromConfig(const FaceConfig &cfg)
{
    // value_or(0): a key missing from the store's integer table reads as 0 instead of failing.
    auto number = [&cfg](const char *key) { return cfg.getIntCfg(key).value_or(0); };
    // Any nonzero value counts as yes, so 1 and 7 both give true.
    auto flag = [&number](const char *key) { return number(key) != 0; };

    EngineSettings s;
    // Only 1 selects Rf24g; 0, or any other value, falls to Bluetooth.
    s.family = number(FACE_I_DEV_MODE) == 1 ? EngineSettings::Family::Rf24g
                                            : EngineSettings::Family::Bluetooth;

    BluetoothSettings &bt = s.bluetooth;
    bt.rf_mode = number(FACE_I_BLUETOOTH_T_MODE);
    bt.tx_channel = number(FACE_I_BLUETOOTH_TX_CH);
    bt.tx_data_len = number(FACE_I_BLUETOOTH_TX_D_LEN);
    bt.tx_payload = number(FACE_I_BLUETOOTH_TX_PLD);
    bt.tx_phy = number(FACE_I_BLUETOOTH_TX_PHY);
    bt.tx_pow = number(FACE_I_BLUETOOTH_TX_POW);
    bt.tx_pk_num = number(FACE_I_BLUETOOTH_TX_PK_N);
    bt.tx_cont = number(FACE_I_BLUETOOTH_TX_CONT);
    bt.rx_channel = number(FACE_I_BLUETOOTH_RX_CH);
    bt.rx_phy = number(FACE_I_BLUETOOTH_RX_PHY);
    bt.rx_modu = number(FACE_I_BLUETOOTH_RX_MODU);
    bt.rx_rssi = flag(FACE_I_BLUETOOTH_RX_RSSI);
    bt.rx_only_view_read = flag(FACE_I_BLUETOOTH_RX_V_MD);
    bt.carrier_channel = number(FACE_I_BLUETOOTH_CAR_CH);
    bt.carrier_pow = number(FACE_I_BLUETOOTH_CAR_POW);

    Rf24gSettings &rf = s.rf24g;
    rf.rf_mode = number(FACE_I_RF_24G_T_MODE);
    rf.carrier_channel = number(FACE_I_RF_24G_CAR_CH);
    rf.carrier_pow = number(FACE_I_RF_24G_CAR_POW);
    rf.hop_pow = number(FACE_I_RF_24G_HOP_POW);
    rf.hop_phy = number(FACE_I_RF_24G_HOP_PHY);
    rf.tx_channel = number(FACE_I_RF_24G_TX_CH);
    rf.tx_pow = number(FACE_I_RF_24G_TX_POW);
    rf.tx_phy = number(FACE_I_RF_24G_TX_PHY);
    rf.tx_count = number(FACE_I_RF_24G_TX_COUNT);
    rf.tx_wait = number(FACE_I_RF_24G_TX_WAIT);
    rf.rx_channel = number(FACE_I_RF_24G_RX_CH);
    rf.rx_phy = number(FACE_I_RF_24G_RX_PHY);
    rf.rx_wait = number(FACE_I_RF_24G_RX_WAIT);
    // rx_count is filled from the setting named RX_OBJ; the field and key names differ here.
    rf.rx_count = number(FACE_I_RF_24G_RX_OBJ);
    rf.rx_only_info = flag(FACE_I_RF_24G_RX_V_MD);

    s.usb_vid = number(FACE_I_USB_VID);
    s.usb_pid = number(FACE_I_USB_PID);
    // A key unknown to the string table leaves the filter empty.
    s.usb_filter = cfg.getStrCfg(FACE_S_USB_FILTER).value_or(QString());
    // Nobody reads a console line by line as a pane fills; no pause between entries.
    s.log_pause_ms = 0;
    return s;
}

} // namespace ConfigEngineSettings

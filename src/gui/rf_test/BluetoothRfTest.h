#pragma once

#include "rf_test/HciDebugConstantToneV1.h"
#include "rf_test/HciLeRxV2.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciTxPower.h"
#include "rf_test/RfTestController.h"

#include <QString>

#include <atomic>

class ExtendedComboBox;
class MyQComboBox;
class RfTestDlg;

// The view of the Bluetooth page: its settings (each stored the moment the user changes it),
// the page's widgets and enable rules, and the Start and Read Rx Cnt buttons. The runs are the
// dialog's test engine's (BluetoothSettings); only rx_rssi and rx_only_view_read can change
// while a test runs. GUI thread only.
class BluetoothRfTest final : public RfTestController
{
    Q_OBJECT

public:
    static constexpr int BLUETOOTH_TX_MODE = BluetoothSettings::TX_MODE;
    static constexpr int BLUETOOTH_RX_MODE = BluetoothSettings::RX_MODE;
    static constexpr int BLUETOOTH_CARRIER_MODE = BluetoothSettings::CARRIER_MODE;

    explicit BluetoothRfTest(RfTestDlg *face);

    std::atomic<int> rf_mode{BLUETOOTH_TX_MODE};
    std::atomic<int> tx_channel{0};
    std::atomic<int> tx_data_len{37};
    std::atomic<int> tx_payload{0};
    std::atomic<int> tx_phy{0};
    std::atomic<int> tx_pow{0};
    std::atomic<int> tx_pk_num{1000};
    std::atomic<int> tx_cont{1};
    std::atomic<int> rx_channel{0};
    std::atomic<int> rx_phy{0};
    std::atomic<int> rx_modu{0};
    std::atomic<bool> rx_rssi{true};
    std::atomic<bool> rx_only_view_read{true};
    std::atomic<int> carrier_channel{0};
    std::atomic<int> carrier_pow{0};

    // The commands whose display lists fill the page's boxes.
    HciLeTxV2 le_tx;
    HciTxPower hci_tx_pow;
    HciLeRxV2 le_rx;
    HciDebugConstantToneV1 carrier;

    // Called by the dialog and the USB panel.
    void initData();
    void setFaceConfigView();
    void reflashView();
    void setStartEnable(bool enable);
    void setRfModeEnable(bool enable);

    // Panel looks.
    void reflashStartBtView() override;
    void reflashEnable() override;

    // Buttons.
    void readRxCntBtClicked();
    bool setStartTest() const;

    BluetoothSettings settings() const;
    EngineSettings engineSettings() const override;

private:
    // Settings handlers.
    void bluetoothRfModeTabChanged(int index);
    void bluetoothTxChCbxChanged(int index);
    void bluetoothTxDataLenCbxChanged(int index);
    void bluetoothTxPayloadCbxChanged(int index);
    void bluetoothTxPhyCbxChanged(int index);
    void bluetoothTxPowCbxChanged(int index);
    void bluetoothTxPackNumLEditChanged(const QString &text);
    void bluetoothTxPackNumLEditFinished();
    void bluetoothTxContLEditChanged(const QString &text);
    void bluetoothTxContLEditFinished();
    void bluetoothRxChCbxChanged(int index);
    void bluetoothRxPhyCbxChanged(int index);
    void bluetoothRxModuIdxCbxChanged(int index);
    void bluetoothRdRssiCkBoxClicked(bool checked);
    void bluetoothRxMegViewCkBoxClicked(bool checked);
    void bluetoothCarrierChCbxChanged(int index);
    void bluetoothCarrierPowCbxChanged(int index);

    // Setters: show a value without the handler seeing it.
    void setBluetoothRfModeTab(int index);
    void setBluetoothTxChCbx(int index);
    void setBluetoothTxDataLenCbx(int index);
    void setBluetoothTxPayloadCbx(int index);
    void setBluetoothTxPhyCbx(int index);
    void setBluetoothTxPowCbx(int index);
    void setBluetoothTxPackNumLEdit(int value);
    void setBluetoothTxContLEdit(int value);
    void setBluetoothRxChCbx(int index);
    void setBluetoothRxPhyCbx(int index);
    void setBluetoothRxModuIdxCbx(int index);
    void setBluetoothRdRssiCkBox(bool checked);
    void setBluetoothRxMegViewCkBox(bool checked);
    void setBluetoothCarrierChCbx(int index);
    void setBluetoothCarrierPowCbx(int index);

    void reflashBluetoothTxCountEditView();
    void setTxEnable(bool enable);
    void setRxEnable(bool enable);
    void setCarrierEnable(bool enable);

    ExtendedComboBox *tx_ch_box = nullptr;
    ExtendedComboBox *tx_data_len_box = nullptr;
    MyQComboBox *tx_payload_box = nullptr;
    MyQComboBox *tx_phy_box = nullptr;
    ExtendedComboBox *tx_pow_box = nullptr;
    ExtendedComboBox *rx_ch_box = nullptr;
    MyQComboBox *rx_phy_box = nullptr;
    MyQComboBox *rx_modu_box = nullptr;
    ExtendedComboBox *carrier_ch_box = nullptr;
    ExtendedComboBox *carrier_pow_box = nullptr;
};

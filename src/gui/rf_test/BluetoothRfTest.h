#pragma once

#include "rf_test/HciDebugConstantToneV1.h"
#include "rf_test/HciDebugReadRssi.h"
#include "rf_test/HciLeEnd.h"
#include "rf_test/HciLeRxV2.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciResetCommand.h"
#include "rf_test/HciTxPacketCount.h"
#include "rf_test/HciTxPower.h"
#include "rf_test/RfTestController.h"
#include "rf_test/TestRunToken.h"

#include <QString>

#include <atomic>
#include <functional>
#include <utility>

class ExtendedComboBox;
class MyQComboBox;
class RfTestDlg;

// The controller of the Bluetooth page: its settings (each stored the moment the user changes
// it), the page's widgets and enable rules, the Start and Read Rx Cnt buttons, the test
// sequences of HCI commands and the auto test.
//
// Threads: the panel side is GUI thread only. A hand-started test runs on the thread
// "bluetooth_rf_test", the auto test on "bluetooth_rf_auto_test", both through the dialog's
// test runner (one thread on the channel at a time); the Stop and Read Rx Cnt exchanges run on
// the GUI thread. Every exchange holds the channel's exchange lock (TestExchange); a stop
// marks the run stopped first, so the run sends nothing after the stop's own exchanges and
// ends quietly, while the panel is idle at once. The settings fields are atomics: the test
// threads read them, the GUI thread writes them while no test runs (only rx_rssi and
// rx_only_view_read can change during a run).
class BluetoothRfTest final : public RfTestController
{
    Q_OBJECT

public:
    static constexpr int BLUETOOTH_TX_MODE = 0;
    static constexpr int BLUETOOTH_RX_MODE = 1;
    static constexpr int BLUETOOTH_CARRIER_MODE = 2;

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

    HciResetCommand reset;
    HciLeEnd le_end;
    HciLeTxV2 le_tx;
    HciTxPacketCount tx_packet;
    HciTxPower hci_tx_pow;
    HciLeRxV2 le_rx;
    HciDebugReadRssi read_rssi;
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

    // Buttons and run control (GUI thread).
    void readRxCntBtClicked();
    void dealStopAskCallBack(bool answer) override;
    bool setStartTest() const;

    // Sequences; run is the calling thread's run (a default token on the GUI thread).
    void runRfTest(const TestRunToken &run) override;
    void txKeepSendTest(const TestRunToken &run, bool no_stop = false);
    void txAutoOverTest(const TestRunToken &run, bool no_stop = false);
    bool rxTest(const TestRunToken &run, bool first = true, bool no_stop = false);
    bool readRxCount(const TestRunToken &run);
    void carrierTest(const TestRunToken &run, bool no_stop = false);
    void autoRfTest(const TestRunToken &run) override;

    // Exchanges; each returns its success flag (false, quietly, once run was stopped).
    bool setReset(const TestRunToken &run, bool first = true);
    bool setPower(const TestRunToken &run);
    bool setPacketCount(const TestRunToken &run);
    bool setLeTx(const TestRunToken &run);
    bool setLeRx(const TestRunToken &run);
    bool setReadRssi(const TestRunToken &run);
    bool setCarrier(const TestRunToken &run);
    // True whenever the command went out.
    bool setLeEnd(const TestRunToken &run);
    bool checkLeEnd(const TestRunToken &run);
    // (result code, result text) of an LE Test End report waited for wait_ms, without the lock.
    std::pair<int, QString> readAndCheckLenEndReport(const TestRunToken &run,
                                                     int wait_ms = CMD_RPT_TIMEOUT_MS);
    // Milliseconds checkLeEnd waits: five times the air time of the packets, at least 10.
    int leEndWaitMs() const;

    static ByteList buildPackData(const ByteList &hci_packet);
    static ByteList checkGetPackData(const ByteList &report, int n);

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

    void autoOpenModeStart() override;
    void handOpenModeStart() override;

    // The show flag of Reset, LE Test End and Read RSSI.
    bool showCommandLines() const;
    // One standard exchange of an HCI command.
    struct HciExchange
    {
        HciCommand *command = nullptr;
        QString title;
        // Sets the command's parameters from the fields and gives the parameter lines; runs
        // under the exchange lock.
        std::function<QStringList()> set_parameters;
        bool first = false;
        QString cmd_name;
        bool log_view = true;
        // Judges the Command Complete event instead of checkCmdReport (under the lock).
        std::function<bool(const ByteList &event)> accept;
        // The result text of an accepted reply (under the lock).
        std::function<QString()> result_text;
    };
    // The packet framed and sent, its event cut out and checked, the result line logged.
    bool standardExchange(const TestRunToken &run, const HciExchange &exchange);
    // Cuts and checks an LE Test End report: (code, result text, shown bytes).
    struct LeEndReply
    {
        int code = 0;
        QString text;
        ByteList shown;
    };
    LeEndReply checkLeEndReport(const ByteList &report) const;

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

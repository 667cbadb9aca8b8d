#pragma once

#include "fun/ByteList.h"
#include "rf_test/RfTestController.h"
#include "rf_test/TestExchange.h"
#include "rf_test/TestRunToken.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <utility>

class ExtendedComboBox;
class MyQComboBox;
class RfTestDlg;

// The controller of the 2.4G page: its test parameters (each stored the moment the user
// changes it), the page's widgets and enable rules, the start button, the board's own 2.4G
// tests (carrier, hop, transmit, receive with its count-down) and the auto test.
//
// Threads: the panel side is GUI thread only. A hand-started test runs on the thread
// "rf_24g_test", the auto test on "rf_24g_auto_test", both through the dialog's test runner
// (one thread on the channel at a time); the end exchange of a stop runs on the GUI thread.
// Every exchange holds the channel's exchange lock (TestExchange); a stop marks the run stopped
// first, so the run sends nothing after the stop's own exchange and ends quietly, while the
// panel is idle at once. The parameters are atomics: the test threads read them, the GUI thread
// writes them while no test runs (their widgets are disabled during a run).
class Rf24gRfTest final : public RfTestController
{
    Q_OBJECT

public:
    static constexpr int RF_24G_CARRIER_MODE = 0;
    static constexpr int RF_24G_HOP_MODE = 1;
    static constexpr int RF_24G_TX_MODE = 2;
    static constexpr int RF_24G_RX_MODE = 3;
    // Read timeout of each poll for the end report of a counted transmission.
    static constexpr int END_POLL_MS = 100;
    // Pause between two passes of the receive count-down.
    static constexpr int RX_WAIT_STEP_MS = 100;
    // The hop test always covers the whole band, hopping without pause, for 1000 packets;
    // only power and PHY are chosen, so these are not settings.
    static constexpr int HOP_MIN_CHANNEL = 0;
    static constexpr int HOP_MAX_CHANNEL = 78;
    static constexpr int HOP_TIME = 0;
    static constexpr int HOP_COUNT = 1000;

    explicit Rf24gRfTest(RfTestDlg *face);

    std::atomic<int> rf_mode{RF_24G_CARRIER_MODE};
    std::atomic<int> carrier_channel{0};
    std::atomic<int> carrier_pow{0};
    std::atomic<int> hop_pow{0};
    std::atomic<int> hop_phy{0};
    std::atomic<int> tx_channel{0};
    std::atomic<int> tx_pow{0};
    std::atomic<int> tx_phy{0};
    std::atomic<int> tx_count{0};
    std::atomic<int> tx_wait{100};
    std::atomic<int> rx_channel{0};
    std::atomic<int> rx_phy{0};
    std::atomic<int> rx_wait{1};
    std::atomic<int> rx_count{1000};
    std::atomic<bool> rx_only_info{false};

    // The stop question is open: the receive count-down pauses.
    std::atomic<bool> stop_ask{false};
    // A counted transmission waits for its end report.
    std::atomic<bool> tx_wait_flag{false};
    // The receive count-down may go on.
    std::atomic<bool> rx_wait_flag{false};
    // Wall-clock seconds per second of the receive count-down (its time and its 0.1 s step),
    // above 0: 1 in the program; tests make a 5 s count-down pass in a fraction of that.
    std::atomic<double> rx_wait_time_scale{1.0};

    // Called by the dialog and the USB panel.
    void initData();
    void setFaceConfigView();
    void reflashView();
    void setStartEnable(bool enable);
    void setStartBtEnable(bool enable);
    // Also ends a counted transmission's wait for its end report.
    void setStopTest() override;

    // Panel looks.
    void reflashStartBtView() override;
    void reflashEnable() override;

    // The stop question (GUI thread).
    void dealStopAskCallBack(bool answer) override;

    // Sequences; run is the calling thread's run (a default token on the GUI thread).
    void runRfTest(const TestRunToken &run) override;
    void carrierTest(const TestRunToken &run, bool no_stop = false);
    void hopTest(const TestRunToken &run, bool no_stop = false);
    void txTest(const TestRunToken &run, bool no_stop = false);
    void rxTest(const TestRunToken &run, bool no_stop = false);
    void autoRfTest(const TestRunToken &run) override;

    // Exchanges; each returns true when the matching reply arrived (false, quietly, once run
    // was stopped).
    bool setStart(const TestRunToken &run, bool first = true);
    bool setCarrier(const TestRunToken &run);
    bool setHop(const TestRunToken &run);
    bool setTx(const TestRunToken &run);
    bool setRx(const TestRunToken &run);
    // rx: the end of a receive test, whose reply carries the received count.
    bool setEnd(const TestRunToken &run, bool rx = false);
    // Waits up to wait_ms for the end report of a counted transmission.
    bool waitEnd(const TestRunToken &run, int wait_ms);
    // The receive count-down: true when the receive time ran out, false when it was stopped.
    bool setRxWait(const TestRunToken &run);
    // Any thread: the text of the count-down label (empty clears it).
    void sendWaitUpdate(const QString &html);

    // "Rx Count: n", the target and the percentage, as the end of a receive test logs them.
    QString rxResultText(int count) const;
    // count / target x 100 as the shortest decimal that reads back to the same double, in
    // plain notation; "0" for a count of 0; NO_TARGET_TEXT for a target of 0 or less.
    static QString percentText(int count, int target);
    static constexpr char NO_TARGET_TEXT[] = "N/A";
    // Colour of the count-down value remaining (whole seconds) of total: green to red.
    static QColor countDownColor(int remaining, double total);

private:
    // Parameter handlers.
    void rf24gRfModeTabChanged(int index);
    void rf24gCarrierChCbxChanged(int index);
    void rf24gCarrierPowCbxChanged(int index);
    void rf24gHopPowCbxChanged(int index);
    void rf24gHopPhyCbxChanged(int index);
    void rf24gTxFreqCbxChanged(int index);
    void rf24gTxPowCbxChanged(int index);
    void rf24gTxPhyCbxChanged(int index);
    void rf24gTxCountLEditChanged(const QString &text);
    void rf24gTxCountLEditFinished();
    void rf24gTxWaitLEditChanged(const QString &text);
    void rf24gTxWaitLEditFinished();
    void rf24gRxChCbxChanged(int index);
    void rf24gRxPhyCbxChanged(int index);
    void rf24gRxTimeEditChanged(const QString &text);
    void rf24gRxTimeEditFinished();
    void rf24gRxContEditChanged(const QString &text);
    void rf24gRxContEditFinished();
    void rf24gRxMegViewCkBoxClicked(bool checked);

    // Setters: show a value without the handler seeing it.
    void setRf24gRfModeTab(int index);
    void setRf24gCarrierChCbx(int index);
    void setRf24gCarrierPowCbx(int index);
    void setRf24gHopPowCbx(int index);
    void setRf24gHopPhyCbx(int index);
    void setRf24gTxFreqCbx(int index);
    void setRf24gTxPowCbx(int index);
    void setRf24gTxPhyCbx(int index);
    void setRf24gTxCountLEdit(int value);
    void setRf24gTxWaitLEdit(int value);
    void setRf24gRxChCbx(int index);
    void setRf24gRxPhyCbx(int index);
    void setRf24gRxTimeEdit(int value);
    void setRf24gRxContEdit(int value);
    void setRf24gRxMegViewCkBox(bool checked);

    // The end-report wait edit is enabled exactly for a counted transmission.
    void reflashTxWaitEditView();

    void autoOpenModeStart() override;
    void handOpenModeStart() override;

    // The show flag of the start and end commands.
    bool showCommandLines() const;
    // One command exchange: nothing sent for a command that did not build (CMD_SEND_FAIL);
    // check judges the reply (default: checkAndGetReportResult against the command).
    std::optional<int> commandExchange(const TestRunToken &run,
                                       const std::pair<bool, ByteList> &command,
                                       const QString &title, const QStringList &params, bool first,
                                       bool log_view,
                                       const TestExchange::Check &check = TestExchange::Check());
    // commandExchange of a test step whose result line is the code alone.
    bool stepExchange(const TestRunToken &run, const std::pair<bool, ByteList> &command,
                      const QString &title, const QStringList &params);

    ExtendedComboBox *carrier_ch_box = nullptr;
    ExtendedComboBox *carrier_pow_box = nullptr;
    ExtendedComboBox *hop_pow_box = nullptr;
    MyQComboBox *hop_phy_box = nullptr;
    ExtendedComboBox *tx_ch_box = nullptr;
    ExtendedComboBox *tx_pow_box = nullptr;
    MyQComboBox *tx_phy_box = nullptr;
    ExtendedComboBox *rx_ch_box = nullptr;
    MyQComboBox *rx_phy_box = nullptr;
};

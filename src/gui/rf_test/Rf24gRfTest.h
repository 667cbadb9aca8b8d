#pragma once

#include "rf_test/RfTestController.h"

#include <QColor>
#include <QString>

#include <atomic>

class ExtendedComboBox;
class MyQComboBox;
class RfTestDlg;

// The view of the 2.4G page: its test parameters (each stored the moment the user changes
// them), the page's widgets and enable rules, the start button and the receive count-down
// label. The runs are the dialog's test engine's (Rf24gSettings); the parameters' widgets are
// disabled while a test runs. The page's widgets are built when the page is first shown
// (ensurePage); until then the panel keeps its state without them. GUI thread only.
class Rf24gRfTest final : public RfTestController
{
    Q_OBJECT

public:
    static constexpr int RF_24G_CARRIER_MODE = Rf24gSettings::CARRIER_MODE;
    static constexpr int RF_24G_HOP_MODE = Rf24gSettings::HOP_MODE;
    static constexpr int RF_24G_TX_MODE = Rf24gSettings::TX_MODE;
    static constexpr int RF_24G_RX_MODE = Rf24gSettings::RX_MODE;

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

    // Wall-clock seconds per second of the receive count-down (its time and its 0.1 s step),
    // above 0: 1 in the program; tests make a 5 s count-down pass in a fraction of that.
    std::atomic<double> rx_wait_time_scale{1.0};

    // Builds the page's widgets and shows the panel's state in them; once, before the page is
    // first shown.
    void ensurePage();

    // Called by the dialog and the USB panel.
    void initData();
    void setFaceConfigView();
    void reflashView();
    void setStartEnable(bool enable);
    void setStartBtEnable(bool enable);

    // Panel looks.
    void reflashStartBtView() override;
    void reflashEnable() override;

    Rf24gSettings settings() const;
    EngineSettings engineSettings() const override;
    // The engine's count-down: seconds remaining of total (-1 clears the label).
    void showCountDown(int remaining, int total);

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

    // The parameters' widgets show the panel's values.
    void showValues();
    void reflashParameterEnable(bool enabled);
    // The end-report wait edit is enabled exactly for a counted transmission.
    void reflashTxWaitEditView();

    bool page_built = false;
    // The Start button's enabled state, kept while the page has no widgets.
    bool start_enabled = false;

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

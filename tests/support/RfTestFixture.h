#pragma once

#include "HciOpcodes.h"

#include "HookedBackend.h"
#include "MessageBoxAnswerer.h"
#include "SimBoard.h"
#include "main_face/MainDlg.h"

#include <QColor>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class BluetoothRfTest;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class RfTestDlg;
class UsbSettingCtrl;

// The widgets of the RF test form that the tests use, found by object name (a replaced combo
// box stands under the form box's name).
struct FormWidgets
{
    QPushButton *usbOpenCtrlBt = nullptr;
    QPushButton *bluetoothStartBt = nullptr;
    QPushButton *bluetoothRxReadRxCntBt = nullptr;
    QLineEdit *usbVidLineEdit = nullptr;
    QLineEdit *usbPidLineEdit = nullptr;
    QLineEdit *usbFilterLineEdit = nullptr;
    QLineEdit *bluetoothTxPackNumLEdit = nullptr;
    QLineEdit *bluetoothTxContLEdit = nullptr;
    QComboBox *usbDevCBox = nullptr;
    QComboBox *bluetoothTxChCbx = nullptr;
    QComboBox *bluetoothTxDataLenCbx = nullptr;
    QComboBox *bluetoothTxPowCbx = nullptr;
    QComboBox *bluetoothRxChCbx = nullptr;
    QComboBox *bluetoothRxPhyCbx = nullptr;
    QComboBox *bluetoothCarrierPowCbx = nullptr;
    QCheckBox *autoOpenCBox = nullptr;
    QCheckBox *bluetoothRdRssiCkBox = nullptr;
    QCheckBox *bluetoothRxMegViewCkBox = nullptr;
    QTabWidget *bluetoothRfModeTab = nullptr;
    QRadioButton *bluetoothRadioBt = nullptr;
    QRadioButton *rf24gRadioBt = nullptr;
    QLabel *devVersionLabel = nullptr;
    QLabel *statusLabel = nullptr;
    QPlainTextEdit *rfTestLogPTE = nullptr;
    QPlainTextEdit *rfTranLogPTE = nullptr;
};

// The real main window with its RF test dialog over simulated boards, in English, in a
// temporary working folder with default settings. The board answers after its default USB
// latency, pads its reports to 64 bytes like the hardware (so every reply is longer than its
// packet) and runs its tests at a hundredth of their time.
class RfTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds and shows the main window and waits for its start step; settings changed before
    // take effect.
    void startWindow();
    // Clicks the open button; the device must open.
    void openDevice();

    RfTestDlg &dlg() const;
    BluetoothRfTest &bt() const;
    UsbSettingCtrl &usb() const;
    const FormWidgets &ui() const { return widgets; }

    QString testLog() const;
    QString tranLog() const;
    QString statusText() const;
    static QString statusHtml(const char *key, const QColor &color);
    static QString text(const char *key);
    // The one box seen was the English stop question of a running test.
    static void expectStopQuestion(const MessageBoxAnswerer &answerer);

    // Replaces a line edit's text as a user would: select all, type.
    static void typeInto(QLineEdit *edit, const QString &typed);
    void selectMode(int mode);
    void clickStart();
    bool waitIdle(int timeout_ms = 5000) const;
    // No test thread runs any more.
    bool waitThreadsEnded(int timeout_ms = 5000) const;

    // HCI opcodes the board received, in order (other frames left out).
    std::vector<int> hciOpcodes() const;
    static std::vector<int> hciOpcodes(const SimBoard &board);
    // fault runs on the board right before the board gets the nth (1-based) HCI frame with
    // that opcode, so it acts on the reply to it.
    void faultOnHciFrame(int opcode, int nth, std::function<void(SimBoard &)> fault);

    std::shared_ptr<SimBackend> sim;
    std::shared_ptr<HookedBackend> backend;
    std::shared_ptr<SimBoard> board;
    std::unique_ptr<MainDlg> main_dlg;

private:
    FormWidgets widgets;
};

#pragma once

#include "DeviceInfo.h"
#include "fun/ByteList.h"
#include "ui_bluetooth_page.h"
#include "ui_rf24g_page.h"
#include "ui_rf_face.h"
#include "usb_hid/HidDeviceControl.h"

#include <QDialog>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <memory>

class AccessGrantPrompt;
class AutoOpenTally;
class BluetoothRfTest;
class HidBackend;
class LogViewCtrl;
class Rf24gRfTest;
class ResultsCenter;
class SerialEntry;
class RfEngine;
class VerdictIndicator;
struct ResultRecord;
class UsbSettingCtrl;

// Device modes; each is also the page index of the form's stackedWidget.
inline constexpr int BLUETOOTH_DEVICE = 0;
inline constexpr int RF_24G_DEVICE = 1;

// The working area of the main window: the RF test form, the one device channel and the
// controllers of the USB panel, the two test modes and the logs, and the test engine that runs
// the tests on the channel. It switches the device mode, keeps the device status in the main
// window's status bar and shows what the engine reports: the engine's signals arrive queued,
// in emission order, on the GUI thread. Everything here is GUI thread only, except the send*
// operations, which only emit this dialog's signals. The controllers reach the form's widgets by
// their object names, which are the form's member names (face->bluetoothTxChCbx); a replaced combo
// box stands under its form member. Each test page's widgets come from a form of their own, built
// into the form's empty page in place (a widget moved under a style sheet has its whole subtree
// restyled): the Bluetooth page with the dialog, the 2.4G page when it is first needed
// (buildRf24gPage); until then the 2.4G members are null.
class RfTestDlg : public QDialog, public Ui_rf_face, public Ui_bluetooth_page, public Ui_rf24g_page
{
    Q_OBJECT

public:
    // Built inside the main window's central widget (main may be null in tests), then put into
    // its layout.
    // Nothing reads the settings until initFace.
    RfTestDlg(QWidget *main, std::shared_ptr<HidBackend> backend);
    ~RfTestDlg() override;

    // Registers the types that this dialog's signals carry across threads (idempotent).
    static void registerSignalTypes();

    QWidget *const main_face;
    HidDeviceControl usb_ctrl;
    std::unique_ptr<UsbSettingCtrl> usb_setting_ctrl;
    std::unique_ptr<LogViewCtrl> log_view_ctrl;
    std::unique_ptr<BluetoothRfTest> bluetooth_rf_test;
    std::unique_ptr<Rf24gRfTest> rf24g_rf_test;
    // The runs of both pages on usb_ctrl, one at a time. Its threads are stopped and joined
    // when the main window closes, at the application's end, or at the latest by the
    // destructor.
    std::unique_ptr<RfEngine> engine;
    // The Results menu's side: records, limits and the channel sweep a Start runs (none in
    // tests without a menu).
    ResultsCenter *results_center = nullptr;
    // Above the log panes: the verdict of the last stored record, and in auto-open mode the
    // running count of the boards tested.
    VerdictIndicator *verdict_indicator = nullptr;
    AutoOpenTally *auto_open_tally = nullptr;
    // Created with the results center.
    SerialEntry *serial_entry = nullptr;
    // Grant access for a board the system refused this user, by hand or in auto-open mode.
    AccessGrantPrompt *access_grant = nullptr;
    int device_mode = BLUETOOTH_DEVICE;
    // 1 ready, -1 not open, -2 lost; the auto-open threads write it before reflashStatusView.
    std::atomic<int> status_state{-1};

    // The deferred start: log panes, connections, settings, texts. Called once by the main
    // window's start step.
    void initFace();
    void initData();
    void initFaceView();
    // Every text in the current language, the status text included.
    void reflashView();
    // Sends the status text of status_state to the status bar; any thread.
    void reflashStatusView();
    // The USB panel opened (true) or closed (false) the device.
    void usbOpenCallback(bool open);
    void setDeviceModeView(int mode, bool init = false);
    // Fills the empty 2.4G page from its form, the first time only. The 2.4G controller calls
    // it when the page is first shown.
    void buildRf24gPage();
    void setRfTestModeEnable(bool enable);
    // Shows at once what the engine reported so far (after the GUI thread's own exchanges).
    void showEngineEvents();
    // Ends every test thread (the window is closing); the panels are left as they are.
    void stopTestThreads();
    // Every record the engine reports is judged and stored there; the verdict shows once it is
    // stored. Called once by the main window.
    void setResultsCenter(ResultsCenter *center);
    // Auto-open mode on or off: the tally shows only in auto-open mode.
    void setAutoOpenView(bool auto_open);
    // False while the device is open: a configuration file may not be loaded then.
    bool checkAllowOpen() const;
    // Every panel re-reads the settings store (after a configuration file was loaded).
    void resetFaceConfig();

    // Any thread: each emits the signal of the same name.
    void sendRfTestLogView(const QString &html, bool clear);
    void sendRfTestTranLogView(const QString &html, bool clear);
    void sendRf24gRxWaitUpdated(const QString &html);

    // The dialog is the main window's working area, not a window of its own: Escape (which a
    // QDialog takes as rejecting itself) must not hide it.
    void reject() override;

signals:
    void rf_test_log_view(const QString &html, bool clear);
    void rf_test_tran_log_view(const QString &html, bool clear);
    void rf24g_rx_wait_updated(const QString &html);

protected:
    // Sees the main window's close before it writes the settings: the test threads end first.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectDeviceMode(int mode);
    // Shows the engine's events: logs, auto-open mode's board, count-down, end of a run.
    void connectEngine();
    // Auto-open mode opened a board, closed it, or could not open one.
    void autoDeviceOpened(const QString &name, const DeviceVersionDatas &info);
    void autoDeviceClosed(int status);
    void autoDeviceOpenFailed(const QString &name, const HidOpenError &error);
    // A record was stored: its verdict, and in auto-open mode the board in the tally.
    void showRecorded(const ResultRecord &record);
};

#pragma once

#include "rf_test/DeviceCommand.h"
#include "rf_test/RfTestDlg.h"

#include <QObject>
#include <QString>

#include <atomic>

class MyQComboBox;

// The USB setting group of the RF test form: vendor id, product id and filter fields, the list
// of matching devices, the open/close button, the auto-open check box and the device
// information label. In hand-open mode it opens and proves the chosen device (two passes,
// the saved device first); in auto-open mode the test controllers' auto threads open devices
// and report through the dialog (setOpenView, setDeviceVersionDatasView). Every
// setting is written to the settings store the moment it changes. GUI thread only, except
// getDeviceInfoDatas.
class UsbSettingCtrl final : public QObject
{
    Q_OBJECT

public:
    explicit UsbSettingCtrl(RfTestDlg *face);

    std::atomic<bool> auto_state{false};
    std::atomic<bool> usb_open_state{false};
    int usb_vid = 0;
    int usb_pid = 0;
    QString usb_filter;
    QString usb_device;
    QString dev_version;
    QString dev_mac;
    QString dev_pair_mac;
    DeviceCommand device_cmd;

    void initData();
    void setFaceConfigView();
    void reflashFaceView();

    // The open/close button.
    void usbOpenCtrl();
    bool isOpen() const;
    // Enables the id, filter, device list and auto-open inputs together.
    void usbOpenEnable(bool enable);
    // Auto-open mode opened (with the device's name) or closed the device.
    void setOpenView(bool open, const QString &name);

    // The three information commands on the open device, each under the channel's exchange
    // lock. Any thread.
    DeviceInfoDatas getDeviceInfoDatas();
    // Query and show; on failure, when log_failure, one red line in the emptied test log.
    bool getDeviceInfo(bool log_failure = true);
    // Auto-open mode's board information, and the display step of getDeviceInfo.
    void setDeviceVersionDatasView(const DeviceVersionDatas &datas);
    void setVersionIdView(const QString &version, const QString &mac, const QString &pair_mac);

    void setAutoOpenMode(bool flag);
    void autoOpenCBoxClicked(bool flag);
    void resetAutoOpenModeView();

    // Searches with the current ids and filter and refills the device list.
    void findUsbDeviceView();

private:
    void usbVidLineEditChanged(const QString &text);
    void usbVidLineEditFinished();
    void usbPidLineEditChanged(const QString &text);
    void usbPidLineEditFinished();
    void usbFilterLineEditChanged(const QString &text);
    void usbFilterLineEditFinished();
    void usbDevCBoxChanged(int index);

    void setUsbVidLineEdit(const QString &text);
    void setUsbPidLineEdit(const QString &text);
    void setUsbFilterLineEdit(const QString &text);
    // The common rule of both id fields; finished: editingFinished rather than textChanged.
    void usbIdTextChanged(bool vid, const QString &text, bool finished);
    void applyFilter(const QString &text);

    // The open procedure: two passes over the found devices, the saved one first.
    bool openDevice();
    void selectDeviceIndex(int index);
    void reflashOpenView();
    void reflashVersionIdView();

    RfTestDlg *face;
    MyQComboBox *usb_dev_box = nullptr;
    // The device list shows what auto-open mode reported rather than the last search.
    bool list_from_auto = false;
};

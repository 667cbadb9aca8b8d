/*
 * Keeps one local open_path. When it is empty, no device is held; when it holds a path, that
 * device is open and has been tested. Each pass either checks that the held path is still listed
 * or tries to open one of the listed devices, then sleeps.
 */
#include "rf_test/AutoOpenLoop.h"

#include "rf_test/LogViewCtrl.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"

void AutoOpenLoop::run(RfTestDlg *face, const TestRunToken &run,
                       const std::atomic<bool> &keep_running, const Test &test)
{
    HidDeviceControl &channel = face->usb_ctrl;
    QByteArray open_path;
    // keep_running and the stop token are checked only between passes, so a stop takes effect once
    // the current search, test or 10 ms sleep returns.
    while (keep_running && !run.stopRequested()) {
        const int count = channel.list_ctrl.findDevice();
        // The held device is only looked for by path in the fresh search and is not tested again
        // while present, so test runs once per arrival.
        if (!open_path.isEmpty()) {
            bool present = false;
            for (int i = 0; i < count && !present; ++i) {
                present = channel.list_ctrl.getIndexDevicePath(i) == open_path;
            }
            if (!present) {
                loseDevice(face, open_path);
            }
        } else if (count > 0 && openFirstAnswering(face, count, open_path)) {
            test(run);
        }
        run.sleepMs(PASS_PAUSE_MS);
    }
    if (!open_path.isEmpty()) {
        channel.dev_ctrl.close_device();
        face->sendUsbOpenView(false);
        face->status_state = -1;
        face->reflashStatusView();
    }
}

bool AutoOpenLoop::openFirstAnswering(RfTestDlg *face, int count, QByteArray &open_path)
{
    HidDeviceControl &channel = face->usb_ctrl;
    for (int i = 0; i < count; ++i) {
        const QByteArray path = channel.list_ctrl.getIndexDevicePath(i);
        // A path that fails to open is skipped and the next listed device is tried.
        if (!channel.dev_ctrl.open(path)) {
            continue;
        }
        const DeviceInfoDatas info = face->usb_setting_ctrl->getDeviceInfoDatas();
        if (!info.ok) {
            // A device that opened but gave no information is closed before the next is tried, so
            // it is not left held.
            channel.dev_ctrl.close_device();
            continue;
        }
        // open_path is set only on success; it is the caller's record that a device is held.
        open_path = path;
        face->sendUsbOpenView(true, channel.list_ctrl.getIndexDeviceName(i));
        face->sendDeviceVersionView(info.datas);
        face->status_state = 1;
        face->reflashStatusView();
        return true;
    }
    return false;
}

void AutoOpenLoop::loseDevice(RfTestDlg *face, QByteArray &open_path)
{
    open_path.clear();
    face->usb_ctrl.dev_ctrl.close_device();
    face->sendUsbOpenView(false);
    face->sendDeviceVersionView(DeviceVersionDatas());
    face->status_state = -2;
    face->reflashStatusView();
    face->log_view_ctrl->logViewUpdateView(QString(), true);
    face->log_view_ctrl->tranLogUpdateView(QString(), true);
}

/*
 * Keeps the USB panel's fields, device list and open button in step with the settings store and
 * the device channel. initData reads the stored ids, filter, device name and mode into the members
 * and the channel, and setFaceConfigView then shows them. Each user edit writes its setting at
 * once and, when the search inputs changed, searches again. The open button runs openDevice, which
 * proves a board by reading its information: on success the engine gets the board's identity; on
 * failure the channel is closed and either an access grant is offered or an error box is shown.
 * Widget writes go through WidgetEvents, so only user actions reach the handlers.
 */
#include "rf_test/UsbSettingCtrl.h"

#include "RfEngine.h"

#include "combox/MyQComboBox.h"
#include "config/FaceConfig.h"
#include "fun/FunBase.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"
#include "rf_test/AccessGrantPrompt.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/ButtonLook.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/NumberEditCheck.h"
#include "rf_test/OpenFailureText.h"
#include "rf_test/Rf24gRfTest.h"
#include "rf_test/WidgetEvents.h"

#include <QColor>
#include <QMessageBox>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {

using gol::text;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// At least four upper-case hex digits, zero-padded: 0x1a2b gives "1A2B", 5 gives "0005".
QString hexId(int id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

UsbSettingCtrl::UsbSettingCtrl(RfTestDlg *face) : face(face)
{
    usb_dev_box = face->usbDevCBox;
    // Each click on the device list runs a new search, so the list reflects what is plugged in
    // when the user opens it.
    connect(usb_dev_box, &MyQComboBox::clicked, this, &UsbSettingCtrl::findUsbDeviceView);
    connect(face->usbOpenCtrlBt, &QPushButton::clicked, this, &UsbSettingCtrl::usbOpenCtrl);
}

void UsbSettingCtrl::initData()
{
    // Missing settings give id 0, empty texts and hand-open mode.
    usb_vid = gol::face_cfg->getIntCfg(key(FACE_I_USB_VID)).value_or(0);
    usb_pid = gol::face_cfg->getIntCfg(key(FACE_I_USB_PID)).value_or(0);
    usb_filter = gol::face_cfg->getStrCfg(key(FACE_S_USB_FILTER)).value_or(QString());
    usb_device = gol::face_cfg->getStrCfg(key(FACE_S_USB_DEV)).value_or(QString());
    auto_state = gol::face_cfg->getIntCfg(key(FACE_I_AUTO_OPEN)).value_or(0) != 0;
    // The channel gets the ids before any search, so the search that setFaceConfigView runs
    // already uses them.
    face->usb_ctrl.list_ctrl.setHidDeviceId(usb_vid, usb_pid, usb_filter);
    // setAutoOpenMode only shows the mode, with its handler disconnected, so loading writes
    // nothing back to the store; resetAutoOpenModeView then applies the mode to the buttons and
    // the dialog.
    setAutoOpenMode(auto_state);
    resetAutoOpenModeView();
}

void UsbSettingCtrl::setFaceConfigView()
{
    setUsbVidLineEdit(hexId(usb_vid));
    setUsbPidLineEdit(hexId(usb_pid));
    setUsbFilterLineEdit(usb_filter);
    findUsbDeviceView();
    if (gol::main_dlg != nullptr) {
        gol::main_dlg->setStatusView(text(view_str::DEV_NO_OPEN_STR), FAIL_COLOR);
    }
}

void UsbSettingCtrl::reflashFaceView()
{
    face->usbSettingGroupBox->setTitle(text(view_str::USB_SETTING_STR));
    face->usbFilterLabel->setText(text(view_str::USB_PATH_FILTER_STR));
    face->usbDeviceLabel->setText(text(view_str::USB_DEVICE_NAME_STR));
    face->autoOpenCBox->setText(text(auto_state ? view_str::AUTO_STR : view_str::HAND_STR));
    reflashOpenView();
    reflashVersionIdView();
}

void UsbSettingCtrl::usbOpenCtrl()
{
    if (usb_open_state) {
        face->usb_ctrl.close_device();
        // Clearing the identity means records made after the close carry no board.
        face->engine->setDeviceIdentity(QByteArray(), DeviceVersionDatas());
        usb_open_state = false;
        setVersionIdView(QString(), QString(), QString());
    } else {
        // An open attempt starts with emptied logs and an empty information label, so a failure
        // never shows the previous board's data.
        face->rfTestLogPTE->clear();
        face->rfTranLogPTE->clear();
        setVersionIdView(QString(), QString(), QString());
        // The list may still hold what auto-open mode reported, not the last search.
        if (list_from_auto) {
            findUsbDeviceView();
        }
        if (!openDevice()) {
            // The last candidate may have opened without answering; the panel shows the device
            // closed, so the channel must not keep it.
            face->usb_ctrl.close_device();
            // The failure text is built from the channel's open error, whether the search found
            // any device, and the device name and ids that were tried.
            const OpenFailureText failure(face->usb_ctrl.dev_ctrl.openError(),
                                          face->usb_ctrl.list_ctrl.getFindDeviceNum() > 0,
                                          usb_device, usb_vid, usb_pid);
            if (failure.permissionDenied()) {
                face->log_view_ctrl->logViewUpdateView(failure.logEntry());
                // Once granted, the same button's work runs again and opens the board.
                face->access_grant->offer(failure, [this] {
                    // usbOpenCtrl toggles, so the retry runs only while the panel is still closed;
                    // otherwise a grant arriving after another open would close the board.
                    if (!usb_open_state) {
                        usbOpenCtrl();
                    }
                });
                return;
            }
            gol::main_dlg->setViewMessageBox(text(view_str::OPEN_DEV_STR), 0, QMessageBox::Critical,
                                             failure.boxText(), failure.boxInformative());
            return;
        }
        usb_open_state = true;
    }
    // Both branches end here: the inputs are locked while open, the button changes its look, and
    // the dialog and status bar learn the new state.
    const bool open = usb_open_state;
    usbOpenEnable(!open);
    reflashOpenView();
    face->usbOpenCallback(open);
    gol::main_dlg->statusUpdateView(
        text(open ? view_str::DEV_REDAY_STR : view_str::DEV_NO_OPEN_STR),
        open ? SUCCESS_COLOR : FAIL_COLOR);
}

bool UsbSettingCtrl::isOpen() const
{
    return usb_open_state;
}

void UsbSettingCtrl::usbOpenEnable(bool enable)
{
    face->usbVidLineEdit->setEnabled(enable);
    face->usbPidLineEdit->setEnabled(enable);
    face->usbFilterLineEdit->setEnabled(enable);
    usb_dev_box->setEnabled(enable);
    face->autoOpenCBox->setEnabled(enable);
}

void UsbSettingCtrl::setOpenView(bool open, const QString &name)
{
    // Only the flag and the view change; the channel is not touched, because auto-open mode's
    // threads already opened or closed it.
    usb_open_state = open;
    reflashOpenView();
    if (!open) {
        // A closed or lost device has no information to show.
        setVersionIdView(QString(), QString(), QString());
    }
    // The list is refilled with its handler disconnected, so showing auto-open mode's board never
    // overwrites the stored preferred device; list_from_auto makes the next hand open search again
    // first.
    WidgetEvents::setComboBoxEvent(usb_dev_box, this, &UsbSettingCtrl::usbDevCBoxChanged, false);
    usb_dev_box->clear();
    if (!name.isEmpty()) {
        usb_dev_box->addItem(name);
        usb_dev_box->setCurrentIndex(0);
    }
    list_from_auto = true;
    WidgetEvents::setComboBoxEvent(usb_dev_box, this, &UsbSettingCtrl::usbDevCBoxChanged, true);
}

DeviceInfoDatas UsbSettingCtrl::getDeviceInfoDatas()
{
    return readDeviceInfo(face->usb_ctrl);
}

bool UsbSettingCtrl::getDeviceInfo(bool log_failure)
{
    const DeviceInfoDatas info = getDeviceInfoDatas();
    if (info.ok) {
        setDeviceVersionDatasView(info.datas);
        // Every record made while the board is open carries who it is.
        face->engine->setDeviceIdentity(face->usb_ctrl.dev_ctrl.openPath(), info.datas);
        return true;
    }
    if (log_failure) {
        // The message names the first missing part: no version, else no MAC, else
        // GET_DEV_PM_FAIL_STR when both are present.
        const char *failure = info.datas.version.empty() ? view_str::GET_DEV_V_FAIL_STR
                              : info.datas.mac.empty()   ? view_str::GET_DEV_M_FAIL_STR
                                                         : view_str::GET_DEV_PM_FAIL_STR;
        face->log_view_ctrl->logViewUpdateView(gol::font->formatColor(text(failure), FAIL_COLOR),
                                               true);
    }
    return false;
}

void UsbSettingCtrl::setDeviceVersionDatasView(const DeviceVersionDatas &datas)
{
    const DeviceInfoTexts texts =
        DeviceCommand::getDeviceInfoStrs(datas.version, datas.mac, datas.pair_mac);
    setVersionIdView(texts.version, texts.mac, texts.pair_mac);
}

void UsbSettingCtrl::setVersionIdView(const QString &version, const QString &mac,
                                      const QString &pair_mac)
{
    // Kept in members so reflashVersionIdView can redraw them after a language change.
    dev_version = version;
    dev_mac = mac;
    dev_pair_mac = pair_mac;
    reflashVersionIdView();
}

void UsbSettingCtrl::setAutoOpenMode(bool flag)
{
    WidgetEvents::showCheckBoxState(face->autoOpenCBox, this, &UsbSettingCtrl::autoOpenCBoxClicked,
                                    flag);
    face->autoOpenCBox->setText(text(flag ? view_str::AUTO_STR : view_str::HAND_STR));
}

void UsbSettingCtrl::autoOpenCBoxClicked(bool flag)
{
    auto_state = flag;
    // Stored as 1 or 0, which initData reads back as a non-zero test.
    gol::face_cfg->setIntCfg(key(FACE_I_AUTO_OPEN), flag ? 1 : 0);
    face->autoOpenCBox->setText(text(flag ? view_str::AUTO_STR : view_str::HAND_STR));
    resetAutoOpenModeView();
}

void UsbSettingCtrl::resetAutoOpenModeView()
{
    // In auto-open mode the hand open button is disabled, both test controllers get the mode
    // through setStartEnable, and the dialog shows or hides the tally.
    face->usbOpenCtrlBt->setEnabled(!auto_state);
    face->bluetooth_rf_test->setStartEnable(auto_state);
    face->rf24g_rf_test->setStartEnable(auto_state);
    face->setAutoOpenView(auto_state);
}

void UsbSettingCtrl::findUsbDeviceView()
{
    HidDeviceControl &channel = face->usb_ctrl;
    channel.list_ctrl.setHidDeviceId(usb_vid, usb_pid, usb_filter);
    const QStringList names = channel.findUsbDevice();

    // Disconnected while refilling, so the index changes caused by clear and addItems never store
    // a device name.
    WidgetEvents::setComboBoxEvent(usb_dev_box, this, &UsbSettingCtrl::usbDevCBoxChanged, false);
    usb_dev_box->clear();
    usb_dev_box->addItems(names);
    list_from_auto = false;
    // indexOf gives -1 when the stored device is absent. With devices found, the first one takes
    // its place in the store: stored "B" among "A", "C" becomes "A" at index 0. With none found,
    // index stays -1, the box shows nothing and the channel's selection is left unchanged.
    int index = names.indexOf(usb_device);
    // With no board plugged in the preferred one stays remembered.
    if (!names.isEmpty()) {
        if (index < 0) {
            index = 0;
            usb_device = names.first();
            gol::face_cfg->setStrCfg(key(FACE_S_USB_DEV), usb_device);
        }
        channel.setSelectIndexDevice(index);
    }
    usb_dev_box->setCurrentIndex(index);
    WidgetEvents::setComboBoxEvent(usb_dev_box, this, &UsbSettingCtrl::usbDevCBoxChanged, true);
}

void UsbSettingCtrl::usbVidLineEditChanged(const QString &text)
{
    usbIdTextChanged(true, text, false);
}

void UsbSettingCtrl::usbVidLineEditFinished()
{
    usbIdTextChanged(true, face->usbVidLineEdit->text(), true);
}

void UsbSettingCtrl::usbPidLineEditChanged(const QString &text)
{
    usbIdTextChanged(false, text, false);
}

void UsbSettingCtrl::usbPidLineEditFinished()
{
    usbIdTextChanged(false, face->usbPidLineEdit->text(), true);
}

void UsbSettingCtrl::usbIdTextChanged(bool vid, const QString &text, bool finished)
{
    QLineEdit *edit = vid ? face->usbVidLineEdit : face->usbPidLineEdit;
    int &id = vid ? usb_vid : usb_pid;
    StrData data;
    // On editingFinished the text is judged against 0 to 65535, and a bad text is replaced by the
    // current id. While typing, NumberEditCheck judges it, and a bad text is only ignored, with
    // the id left unchanged.
    if (finished) {
        data = FunBase::getStrData(text, 0, 65535, 4, true);
        if (!data.ok) {
            if (vid) {
                setUsbVidLineEdit(hexId(id));
            } else {
                setUsbPidLineEdit(hexId(id));
            }
            return;
        }
    } else {
        data = NumberEditCheck::check(edit, text, 0, 65535, 4, true);
        if (!data.ok) {
            return;
        }
    }
    // A search runs only on a real change, so finishing an edit whose value textChanged already
    // stored does nothing more.
    if (data.value != id) {
        id = data.value;
        gol::face_cfg->setIntCfg(key(vid ? FACE_I_USB_VID : FACE_I_USB_PID), id);
        findUsbDeviceView();
    }
}

void UsbSettingCtrl::usbFilterLineEditChanged(const QString &text)
{
    applyFilter(text);
}

void UsbSettingCtrl::usbFilterLineEditFinished()
{
    applyFilter(face->usbFilterLineEdit->text());
}

void UsbSettingCtrl::applyFilter(const QString &text)
{
    // As with the ids, only a changed filter is stored and searched again, so textChanged followed
    // by editingFinished searches once.
    if (text == usb_filter) {
        return;
    }
    usb_filter = text;
    gol::face_cfg->setStrCfg(key(FACE_S_USB_FILTER), usb_filter);
    findUsbDeviceView();
}

void UsbSettingCtrl::usbDevCBoxChanged(int index)
{
    // The name is taken from the channel's list by index, not from the box text.
    const QString name = face->usb_ctrl.list_ctrl.getIndexDeviceName(index);
    if (name != usb_device) {
        usb_device = name;
        gol::face_cfg->setStrCfg(key(FACE_S_USB_DEV), usb_device);
    }
}

void UsbSettingCtrl::setUsbVidLineEdit(const QString &text)
{
    WidgetEvents::showLineEditText(face->usbVidLineEdit, this,
                                   &UsbSettingCtrl::usbVidLineEditChanged,
                                   &UsbSettingCtrl::usbVidLineEditFinished, text);
}

void UsbSettingCtrl::setUsbPidLineEdit(const QString &text)
{
    WidgetEvents::showLineEditText(face->usbPidLineEdit, this,
                                   &UsbSettingCtrl::usbPidLineEditChanged,
                                   &UsbSettingCtrl::usbPidLineEditFinished, text);
}

void UsbSettingCtrl::setUsbFilterLineEdit(const QString &text)
{
    WidgetEvents::showLineEditText(face->usbFilterLineEdit, this,
                                   &UsbSettingCtrl::usbFilterLineEditChanged,
                                   &UsbSettingCtrl::usbFilterLineEditFinished, text);
}

bool UsbSettingCtrl::openDevice()
{
    HidDeviceControl &channel = face->usb_ctrl;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 tries the current list; pass 1 searches again first, in case the list no longer
        // matches what is plugged in.
        if (pass == 1) {
            findUsbDeviceView();
        }
        // order starts as 0 to n-1, then the saved device is rotated to the front: n=4, saved=2
        // gives 2, 0, 1, 3. With no saved device found (saved -1) the order stays as found.
        std::vector<int> order(static_cast<std::size_t>(channel.list_ctrl.getFindDeviceNum()));
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<int>(i);
        }
        const int saved = channel.list_ctrl.getNameDeviceIndex(usb_device);
        if (saved >= 0 && saved < static_cast<int>(order.size())) {
            std::rotate(order.begin(), order.begin() + saved, order.begin() + saved + 1);
        }
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int index = order[k];
            // A board counts only if it opens and also answers the information commands. Only the
            // last candidate's failure is logged, so earlier silent boards add no line to the log.
            if (channel.open_index_device(index) && getDeviceInfo(k + 1 == order.size())) {
                // When a board other than the saved one answered, the list selection follows it,
                // which stores its name as the new preferred device.
                if (index != saved) {
                    selectDeviceIndex(index);
                }
                return true;
            }
        }
    }
    return false;
}

void UsbSettingCtrl::selectDeviceIndex(int index)
{
    // When the box already shows that index, no currentIndexChanged fires, so the handler is
    // called directly to store the name.
    if (usb_dev_box->currentIndex() != index) {
        usb_dev_box->setCurrentIndex(index);
    } else {
        usbDevCBoxChanged(index);
    }
}

void UsbSettingCtrl::reflashOpenView()
{
    if (usb_open_state) {
        ButtonLook::show(face->usbOpenCtrlBt, QColor(200, 0, 0), text(view_str::CLOSE_DEV_STR),
                         QStyle::SP_MediaStop);
    } else {
        ButtonLook::show(face->usbOpenCtrlBt, QColor(0, 200, 0), text(view_str::OPEN_DEV_STR),
                         QStyle::SP_MediaPlay);
    }
}

void UsbSettingCtrl::reflashVersionIdView()
{
    const Font &font = *gol::font;
    // Three lines joined by <br>, each a translated label followed by its value in size 3 and its
    // own colour; empty values leave only the labels.
    face->devVersionLabel->setText(
        text(view_str::DEV_VERSION_STR) + font.formatHtml(dev_version, 3, QColor(0, 0, 255)) +
        QStringLiteral("<br>") + text(view_str::DEV_MAC_STR) +
        font.formatHtml(dev_mac, 3, QColor(255, 100, 0)) + QStringLiteral("<br>") +
        text(view_str::DEV_PAIR_MAC_STR) + font.formatHtml(dev_pair_mac, 3, QColor(100, 0, 255)));
}

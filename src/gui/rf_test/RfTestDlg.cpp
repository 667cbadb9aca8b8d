#include "rf_test/RfTestDlg.h"

#include "RfEngine.h"
#include "combox/FittedComboBox.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "main_face/MainDlg.h"
#include "res/Font.h"
#include "results/AutoOpenTally.h"
#include "results/ResultsCenter.h"
#include "results/SerialEntry.h"
#include "results/VerdictIndicator.h"
#include "rf_test/AccessGrantPrompt.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/OpenFailureText.h"
#include "rf_test/Rf24gRfTest.h"
#include "rf_test/UsbSettingCtrl.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QMainWindow>

namespace {

// The widget the dialog will live in: the main window's central widget. Every widget whose
// parent changes under a style sheet has its whole subtree restyled, so the dialog is built in
// place instead of being moved there afterwards.
QWidget *workingArea(QWidget *main)
{
    auto *window = qobject_cast<QMainWindow *>(main);
    return window != nullptr ? window->centralWidget() : nullptr;
}

// The forms create the tool's combo boxes in place; they take the form's look before anything
// measures them.
void adoptFormLooks(QWidget *form)
{
    for (FittedComboBox *box : form->findChildren<FittedComboBox *>()) {
        box->adoptFormLook();
    }
}

} // namespace

RfTestDlg::RfTestDlg(QWidget *main, std::shared_ptr<HidBackend> backend)
    // Ui_rf24g_page() is value-initialised: its members stay null until the page is built.
    : QDialog(workingArea(main)), Ui_rf24g_page(), main_face(main), usb_ctrl(std::move(backend))
{
    // A QDialog with a parent is a window of its own; this one is a plain child widget. Set
    // while it has no children, so that nothing is restyled.
    setWindowFlags(Qt::Widget);
    registerSignalTypes();
    Ui_rf_face::setupUi(this);
    Ui_bluetooth_page::setupUi(bluetoothRfPage);
    adoptFormLooks(this);
    splitter->setSizes({300, width() - 300});
    verdict_indicator = new VerdictIndicator(rfRightWidget);
    auto_open_tally = new AutoOpenTally(rfRightWidget);
    auto_open_tally->setVisible(false);
    rfRightWidgetLayout->insertWidget(0, auto_open_tally);
    rfRightWidgetLayout->insertWidget(0, verdict_indicator);
    access_grant = new AccessGrantPrompt(main != nullptr ? main : this);

    // The USB setting panel, the Bluetooth and the 2.4G controller are created in that order
    // and before the dialog is shown: each fills its combo boxes. The test controllers log
    // through the log view controller from their construction on.
    engine = std::make_unique<RfEngine>(usb_ctrl);
    usb_setting_ctrl = std::make_unique<UsbSettingCtrl>(this);
    log_view_ctrl = std::make_unique<LogViewCtrl>(this);
    bluetooth_rf_test = std::make_unique<BluetoothRfTest>(this);
    rf24g_rf_test = std::make_unique<Rf24gRfTest>(this);

    connect(bluetoothRadioBt, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked) {
            selectDeviceMode(BLUETOOTH_DEVICE);
        }
    });
    connect(rf24gRadioBt, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked) {
            selectDeviceMode(RF_24G_DEVICE);
        }
    });
    if (main_face != nullptr) {
        main_face->installEventFilter(this);
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RfTestDlg::stopTestThreads);
    connectEngine();
}

void RfTestDlg::connectEngine()
{
    // The engine emits every event on this thread, in the order the events were made.
    connect(engine.get(), &RfEngine::testLogged, this,
            [this](const TestLogEntry &entry) { log_view_ctrl->showTestEntry(entry); });
    connect(engine.get(), &RfEngine::commLogged, this,
            [this](const CommLogEntry &entry) { log_view_ctrl->showCommEntry(entry); });
    connect(engine.get(), &RfEngine::deviceOpened, this,
            [this](const QString &name, const QByteArray &, const DeviceVersionDatas &info) {
                autoDeviceOpened(name, info);
            });
    connect(engine.get(), &RfEngine::deviceClosed, this, &RfTestDlg::autoDeviceClosed);
    connect(engine.get(), &RfEngine::openFailed, this,
            [this](const QString &name, const QByteArray &, const HidOpenError &error) {
                autoDeviceOpenFailed(name, error);
            });
    connect(engine.get(), &RfEngine::countDown, this,
            [this](int remaining, int total) { rf24g_rf_test->showCountDown(remaining, total); });
    connect(engine.get(), &RfEngine::runEnded, this, [this](const RunResult &result) {
        bluetooth_rf_test->runEnded(result);
        rf24g_rf_test->runEnded(result);
    });
}

void RfTestDlg::setResultsCenter(ResultsCenter *center)
{
    results_center = center;
    log_view_ctrl->setPaneEntryLimit(center->logPaneEntries());
    // resultReady comes once for every run, hand-open or auto-open; runEnded is only the
    // panel's end and records nothing.
    connect(engine.get(), &RfEngine::resultReady, center,
            [center](const RunResult &result) { center->recordRun(result); });
    connect(center, &ResultsCenter::recorded, this, &RfTestDlg::showRecorded);
    connect(center, &ResultsCenter::holdAutoTests, engine.get(), &RfEngine::holdAutoOpenTests);
    engine->holdAutoOpenTests(center->waitsForSerial() && center->pendingSerial().isEmpty());
    serial_entry = new SerialEntry(*center, rfRightWidget);
    rfRightWidgetLayout->insertWidget(0, serial_entry);
}

void RfTestDlg::setAutoOpenView(bool auto_open)
{
    auto_open_tally->setVisible(auto_open);
}

void RfTestDlg::showRecorded(const ResultRecord &record)
{
    verdict_indicator->showVerdict(record.verdict);
    if (usb_setting_ctrl->auto_state) {
        auto_open_tally->addResult(record.run.mac, record.verdict);
    }
}

void RfTestDlg::showEngineEvents()
{
    engine->deliverEvents();
}

void RfTestDlg::autoDeviceOpened(const QString &name, const DeviceVersionDatas &info)
{
    // A new board: the sign waits for its own verdict (the tally keeps the last board).
    verdict_indicator->clearVerdict();
    auto_open_tally->newBoard();
    usb_setting_ctrl->setOpenView(true, name);
    usb_setting_ctrl->setDeviceVersionDatasView(info);
    status_state = 1;
    reflashStatusView();
}

void RfTestDlg::autoDeviceClosed(int status)
{
    usb_setting_ctrl->setOpenView(false, QString());
    if (status == -2) {
        usb_setting_ctrl->setDeviceVersionDatasView(DeviceVersionDatas());
    }
    status_state = status;
    reflashStatusView();
}

void RfTestDlg::autoDeviceOpenFailed(const QString &name, const HidOpenError &error)
{
    const OpenFailureText failure(error, true, name, usb_setting_ctrl->usb_vid,
                                  usb_setting_ctrl->usb_pid);
    log_view_ctrl->setLogView(failure.autoOpenLogEntry(), false);
    if (gol::main_dlg != nullptr) {
        gol::main_dlg->statusUpdateView(failure.statusText(), FAIL_COLOR);
    }
    // Once granted, the loop opens the board at its next try.
    access_grant->offer(failure, nullptr);
}

void RfTestDlg::reject() {}

RfTestDlg::~RfTestDlg()
{
    // The threads use the controllers and the channel, which go before the runner would.
    stopTestThreads();
}

void RfTestDlg::stopTestThreads()
{
    engine->shutdown();
}

bool RfTestDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == main_face && event->type() == QEvent::Close) {
        stopTestThreads();
    }
    return QDialog::eventFilter(watched, event);
}

void RfTestDlg::registerSignalTypes()
{
    qRegisterMetaType<ByteList>("ByteList");
    RfEngine::registerTypes();
}

void RfTestDlg::initFace()
{
    log_view_ctrl->initFaceView();
    connect(this, &RfTestDlg::rf_test_log_view, log_view_ctrl.get(), &LogViewCtrl::setLogView,
            Qt::UniqueConnection);
    connect(this, &RfTestDlg::rf_test_tran_log_view, log_view_ctrl.get(),
            &LogViewCtrl::setTranLogView, Qt::UniqueConnection);
    initData();
    initFaceView();
    reflashView();
}

void RfTestDlg::initData()
{
    // A stored mode other than Bluetooth counts as 2.4G, so radio button and page agree.
    const int stored = gol::face_cfg->getIntCfg(FACE_I_DEV_MODE).value_or(BLUETOOTH_DEVICE);
    device_mode = stored == BLUETOOTH_DEVICE ? BLUETOOTH_DEVICE : RF_24G_DEVICE;
    usb_setting_ctrl->initData();
    bluetooth_rf_test->initData();
    rf24g_rf_test->initData();
}

void RfTestDlg::initFaceView()
{
    usb_setting_ctrl->setFaceConfigView();
    setDeviceModeView(device_mode, true);
    bluetooth_rf_test->setFaceConfigView();
    rf24g_rf_test->setFaceConfigView();
}

void RfTestDlg::reflashView()
{
    usb_setting_ctrl->reflashFaceView();
    bluetoothRadioBt->setText(gol::language->getStr(view_str::BLUETOOTH_STR));
    rf24gRadioBt->setText(gol::language->getStr(view_str::RF_24G_STR));
    rfLogTabWidget->setTabText(0, gol::language->getStr(view_str::LOG_VIEW_STR));
    rfLogTabWidget->setTabText(1, gol::language->getStr(view_str::TRAN_LOG_VIEW_STR));
    bluetooth_rf_test->reflashView();
    rf24g_rf_test->reflashView();
    verdict_indicator->reflashView();
    auto_open_tally->reflashView();
    if (serial_entry != nullptr) {
        serial_entry->reflashView();
    }
    reflashStatusView();
}

void RfTestDlg::reflashStatusView()
{
    if (gol::main_dlg == nullptr) {
        return;
    }
    switch (status_state.load()) {
    case 1:
        gol::main_dlg->statusUpdateView(gol::language->getStr(view_str::DEV_REDAY_STR),
                                        SUCCESS_COLOR);
        break;
    case -1:
        gol::main_dlg->statusUpdateView(gol::language->getStr(view_str::DEV_NO_OPEN_STR),
                                        FAIL_COLOR);
        break;
    case -2:
        gol::main_dlg->statusUpdateView(gol::language->getStr(view_str::DEV_LOSE_STR), FAIL_COLOR);
        break;
    default:
        gol::main_dlg->statusUpdateView(QString(), QColor(0, 0, 0));
        break;
    }
}

void RfTestDlg::usbOpenCallback(bool open)
{
    status_state = open ? 1 : -1;
    reflashStatusView();
    if (!open && bluetooth_rf_test->isBusy()) {
        bluetooth_rf_test->setStopTest();
    }
    if (!open && rf24g_rf_test->isBusy()) {
        rf24g_rf_test->setStopTest();
    }
    bluetooth_rf_test->setStartEnable(open);
    rf24g_rf_test->setStartEnable(open);
}

void RfTestDlg::setDeviceModeView(int mode, bool init)
{
    if (init) {
        // setChecked does not emit clicked, so the mode handlers stay quiet.
        const bool bluetooth = mode == BLUETOOTH_DEVICE;
        bluetoothRadioBt->setChecked(bluetooth);
        rf24gRadioBt->setChecked(!bluetooth);
    }
    if (mode == RF_24G_DEVICE) {
        rf24g_rf_test->ensurePage();
    }
    stackedWidget->setCurrentIndex(mode);
}

void RfTestDlg::buildRf24gPage()
{
    if (rf24gRfModeTab != nullptr) {
        return;
    }
    Ui_rf24g_page::setupUi(rf24gRfPage);
    adoptFormLooks(rf24gRfPage);
}

void RfTestDlg::setRfTestModeEnable(bool enable)
{
    bluetoothRadioBt->setEnabled(enable);
    rf24gRadioBt->setEnabled(enable);
}

bool RfTestDlg::checkAllowOpen() const
{
    return !usb_ctrl.isOpen();
}

void RfTestDlg::resetFaceConfig()
{
    initData();
    initFaceView();
}

void RfTestDlg::selectDeviceMode(int mode)
{
    device_mode = mode;
    gol::face_cfg->setIntCfg(FACE_I_DEV_MODE, mode);
    setDeviceModeView(mode);
}

void RfTestDlg::sendRfTestLogView(const QString &html, bool clear)
{
    emit rf_test_log_view(html, clear);
}

void RfTestDlg::sendRfTestTranLogView(const QString &html, bool clear)
{
    emit rf_test_tran_log_view(html, clear);
}

void RfTestDlg::sendRf24gRxWaitUpdated(const QString &html)
{
    emit rf24g_rx_wait_updated(html);
}

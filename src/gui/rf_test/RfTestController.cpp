#include "rf_test/RfTestController.h"

#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "rf_test/AutoOpenLoop.h"
#include "rf_test/NumberEditCheck.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/TestPanelViews.h"
#include "rf_test/TestThreadRunner.h"
#include "rf_test/UsbSettingCtrl.h"

RfTestController::RfTestController(RfTestDlg *face, const QString &test_thread_name,
                                   const QString &auto_thread_name,
                                   void (RfTestDlg::*test_overed)())
    : face(face), exchanger(face->usb_ctrl, *face->log_view_ctrl),
      test_thread_name(test_thread_name), auto_thread_name(auto_thread_name),
      test_overed(test_overed)
{}

bool RfTestController::isBusy() const
{
    return run_state;
}

void RfTestController::setStopAskView()
{
    TestPanelViews::setStopAskView([this](bool answer) { dealStopAskCallBack(answer); });
}

void RfTestController::startBtClicked()
{
    if (face->usb_setting_ctrl->auto_state) {
        autoOpenModeStart();
    } else {
        handOpenModeStart();
    }
}

void RfTestController::setStopTest()
{
    run_state = false;
    run_token.requestStop();
    reflashStartBtView();
    reflashEnable();
}

void RfTestController::sendStopMeg()
{
    (face->*test_overed)();
}

void RfTestController::sendStopMeg(const TestRunToken &run)
{
    RfTestDlg *dialog = face;
    void (RfTestDlg::*overed)() = test_overed;
    TestThreadRunner::postUnlessStopped(dialog, run, [dialog, overed] { (dialog->*overed)(); });
}

void RfTestController::startTestThread()
{
    run_token = face->test_runner.start(test_thread_name,
                                        [this](const TestRunToken &run) { runRfTest(run); });
}

void RfTestController::startAutoTestThread()
{
    auto_start = true;
    run_token = face->test_runner.start(auto_thread_name,
                                        [this](const TestRunToken &run) { runRfAutoTest(run); });
}

void RfTestController::stopAutoTestThread()
{
    auto_start = false;
    run_token.requestStop();
}

void RfTestController::runRfAutoTest(const TestRunToken &run)
{
    AutoOpenLoop::run(face, run, auto_start, [this](const TestRunToken &r) { autoRfTest(r); });
}

void RfTestController::storeIndex(std::atomic<int> &field, const char *key, int index)
{
    // -1 only comes from a box without a selection, never from the user.
    if (index < 0 || index == field) {
        return;
    }
    field = index;
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), index);
}

void RfTestController::storeFlag(std::atomic<bool> &field, const char *key, bool checked)
{
    if (checked == field) {
        return;
    }
    field = checked;
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), checked ? 1 : 0);
}

bool RfTestController::storeNumber(QLineEdit *edit, const QString &text, std::atomic<int> &field,
                                   const char *key, int min, int max, int max_len)
{
    const StrData data = NumberEditCheck::check(edit, text, min, max, max_len, false);
    if (!data.ok || text.isEmpty() || data.value == field) {
        return false;
    }
    field = data.value;
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), data.value);
    return true;
}

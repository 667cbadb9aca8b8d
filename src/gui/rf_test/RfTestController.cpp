/*
 * Implements the run control shared by the Bluetooth and 2.4G panels. Start toggles run_state and
 * hands the derived panel's engineSettings to the dialog's engine, either through the auto-open
 * loop or on a device already opened by hand. Stopping a hand-open run may first open a stop
 * question, whose answer arrives in dealStopAskCallBack. setStopTest and runEnded both return the
 * panel to idle and refresh its looks through the derived class's overrides. The store helpers
 * write a changed widget value to its atomic field and to the face config under the given key.
 */
#include "rf_test/RfTestController.h"

#include "ChannelSweep.h"
#include "RfEngine.h"
#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "results/ResultsCenter.h"
#include "results/VerdictIndicator.h"
#include "rf_test/NumberEditCheck.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/TestPanelViews.h"
#include "rf_test/UsbSettingCtrl.h"

RfTestController::RfTestController(RfTestDlg *face, EngineSettings::Family family)
    : face(face), family(family)
{}

bool RfTestController::isBusy() const
{
    return run_state;
}

RfEngine &RfTestController::engine() const
{
    return *face->engine;
}

EngineSettings RfTestController::baseSettings() const
{
    EngineSettings settings;
    settings.family = family;
    settings.usb_vid = face->usb_setting_ctrl->usb_vid;
    settings.usb_pid = face->usb_setting_ctrl->usb_pid;
    settings.usb_filter = face->usb_setting_ctrl->usb_filter;
    // Without a results center the settings keep their default-constructed sweep fields.
    if (face->results_center != nullptr) {
        const SweepSettings &sweep = face->results_center->sweep();
        // The band is derived from the settings, so family must already be set above.
        settings.sweep_channels = sweep.channels(ChannelSweep::band(settings));
        settings.sweep_dwell_ms = sweep.dwell_ms;
    }
    return settings;
}

void RfTestController::setStopAskView()
{
    stop_question_open = true;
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

void RfTestController::autoOpenModeStart()
{
    // One button both starts and stops the auto-open loop; the USB open controls stay disabled
    // while it runs.
    if (run_state) {
        engine().stopAutoOpen();
        run_state = false;
    } else {
        run_state = true;
        engine().startAutoOpen(engineSettings());
    }
    face->usb_setting_ctrl->usbOpenEnable(!run_state);
    reflashStartBtView();
    reflashEnable();
}

void RfTestController::handOpenModeStart()
{
    // Without an open device the click does nothing. run_state and the looks change before the
    // engine starts, so a failed start is undone by setStopTest.
    if (!run_state) {
        if (face->usb_setting_ctrl->isOpen()) {
            run_state = true;
            reflashStartBtView();
            reflashEnable();
            face->verdict_indicator->clearVerdict();
            if (!engine().start(engineSettings())) {
                setStopTest();
            }
        }
        return;
    }
    engine().setSettings(engineSettings());
    if (engine().stopNeedsQuestion()) {
        // The test goes on meanwhile; a receive count-down pauses.
        engine().setStopQuestionOpen(true);
        setStopAskView();
        return;
    }
    engine().stop();
    // Delivers the events the stop produced, so the log shows them before the panel turns idle.
    face->showEngineEvents();
    setStopTest();
}

void RfTestController::dealStopAskCallBack(bool answer)
{
    stop_question_open = false;
    engine().setStopQuestionOpen(false);
    // The test may have ended by itself while the question was open.
    if (!answer || !run_state) {
        return;
    }
    engine().setSettings(engineSettings());
    engine().confirmStop();
    face->showEngineEvents();
    // In auto-open mode run_state stays set after the confirmed stop.
    if (!face->usb_setting_ctrl->auto_state) {
        setStopTest();
    }
}

void RfTestController::setStopTest()
{
    run_state = false;
    // Halting is skipped while the auto-open loop runs, so ending a panel's running state leaves
    // the loop going.
    if (!engine().autoOpenRunning()) {
        engine().halt();
    }
    reflashStartBtView();
    reflashEnable();
}

void RfTestController::runEnded(const RunResult &result)
{
    // Families are compared only as Bluetooth versus not Bluetooth, so every non-Bluetooth result
    // belongs to the 2.4G panel.
    const bool mine = (result.family == RunResult::Family::Bluetooth) ==
                      (family == EngineSettings::Family::Bluetooth);
    // A newer run may have started since; only the end of the current one makes the panel idle.
    if (!mine || !run_state || engine().isRunning()) {
        return;
    }
    if (stop_question_open) {
        TestPanelViews::closeStopAskView();
    }
    setStopTest();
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
    // Unchanged flags skip the config write; the config stores the flag as 1 or 0.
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
    // An empty text is never stored, even when the check passes, so clearing an edit keeps the
    // field's last value; an unchanged value also returns false.
    if (!data.ok || text.isEmpty() || data.value == field) {
        return false;
    }
    field = data.value;
    gol::face_cfg->setIntCfg(QString::fromLatin1(key), data.value);
    return true;
}

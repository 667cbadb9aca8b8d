#pragma once

#include "EngineSettings.h"
#include "rf_test/RunResult.h"

#include <QObject>
#include <QString>

#include <atomic>

class QLineEdit;
class RfEngine;
class RfTestDlg;

// What the Bluetooth and 2.4G panels share: the running state, the Start button's split into
// the auto-open and hand-open paths, the stop question, and the rules that store a changed
// setting. The runs themselves belong to the dialog's test engine: a panel hands it the values
// it holds (engineSettings) and shows what the engine reports. GUI thread only.
class RfTestController : public QObject
{
    Q_OBJECT

public:
    // A test or auto-open mode runs on this page.
    std::atomic<bool> run_state{false};

    bool isBusy() const;
    void setStopAskView();

    // Buttons and run control.
    void startBtClicked();
    void dealStopAskCallBack(bool answer);
    // The running state ends: the engine's run is halted, the panel is idle.
    virtual void setStopTest();
    // The engine ended a run of this page's family by itself.
    void runEnded(const RunResult &result);

    // Panel looks.
    virtual void reflashStartBtView() = 0;
    virtual void reflashEnable() = 0;

    // The values of this page as the engine takes them.
    virtual EngineSettings engineSettings() const = 0;

protected:
    RfTestController(RfTestDlg *face, EngineSettings::Family family);

    // The Start button's two paths: with the auto-open loop, or on the opened device.
    void autoOpenModeStart();
    void handOpenModeStart();
    // The ids, filter and timing every page's settings carry.
    EngineSettings baseSettings() const;
    RfEngine &engine() const;

    // Stores a combo box's or check box's new value when it differs from its field.
    void storeIndex(std::atomic<int> &field, const char *key, int index);
    void storeFlag(std::atomic<bool> &field, const char *key, bool checked);
    // The rule of the number edits: a passing, non-empty, different value is stored; true then.
    bool storeNumber(QLineEdit *edit, const QString &text, std::atomic<int> &field, const char *key,
                     int min, int max, int max_len);

    RfTestDlg *face;

private:
    const EngineSettings::Family family;
    // The stop question of this page is open.
    bool stop_question_open = false;
};

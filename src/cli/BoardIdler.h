#pragma once

#include "EngineLog.h"
#include "EngineSettings.h"
#include "rf_test/RunResult.h"

#include <vector>

class HidDeviceControl;

// Ends what the radio still does after a run that left the board working, however the run
// ended: a counted transmission stopped by the user (Stop only ends the run, and the board would
// go on sending its packets after the runner has exited), or any other run whose record says
// the board still works. Sends LE Test End (Bluetooth) or the 2.4G end command once and gives
// the log entries of that exchange, in the engine's form. Any thread.
namespace BoardIdler {

// In the order the engine logs an exchange: command, bytes sent and received, result.
struct Entries
{
    TestLogEntry command;
    std::vector<CommLogEntry> comm;
    TestLogEntry result;
};

// Whether the run's record says the board was left working.
bool needed(const RunResult &run);
Entries idle(HidDeviceControl &channel, EngineSettings::Family family);
// What the board does after the idling exchange: idle once the command went out, else it could
// not be reached.
RunResult::BoardState stateAfter(const Entries &entries);

} // namespace BoardIdler

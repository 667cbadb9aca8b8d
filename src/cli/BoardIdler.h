#pragma once

#include "EngineLog.h"
#include "EngineSettings.h"

#include <vector>

class HidDeviceControl;

// Ends what the radio still does after a counted transmission was stopped: Stop (Yes to its
// question) only ends the run, and the board would go on sending its packets after the
// runner has exited. Sends LE Test End (Bluetooth) or the 2.4G end command once and gives
// the log entries of that exchange, in the engine's form. Any thread.
namespace BoardIdler {

// In the order the engine logs an exchange: command, bytes sent and received, result.
struct Entries
{
    TestLogEntry command;
    std::vector<CommLogEntry> comm;
    TestLogEntry result;
};

Entries idle(HidDeviceControl &channel, EngineSettings::Family family);

} // namespace BoardIdler

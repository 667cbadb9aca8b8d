#pragma once

#include "CliModes.h"
#include "CliRequest.h"

#include <QString>
#include <QVector>

#include <optional>

// The test the runs carry out, as far as the settings store does not already hold it.
struct CliTest
{
    const CliMode *mode = nullptr;
    // Whether the mode runs until it is stopped (receive on Bluetooth, carrier, hop, transmit
    // with a packet count of 0), and after how many seconds the runner stops it; without
    // run_time_s such a run goes on until Ctrl+C.
    bool open_ended = false;
    std::optional<int> run_time_s;
    // A sweep over these channels (empty: one run), and how long a test without an end stays
    // on each of them.
    QVector<int> sweep_channels;
    int sweep_dwell_ms = 1000;
};

// Puts the request into the process-wide settings store: defaults, the settings file,
// each --set, then the named options. Main thread, before any run starts.
class CliSettings
{
public:
    // The test to run, or nothing with the reason in error (a usage or file error).
    static std::optional<CliTest> apply(const CliRequest &request, QString &error);
    // The file of the named profile in the folder beside the settings file (the working
    // folder); empty for a name that is not valid.
    static QString profileFile(const QString &name);
};

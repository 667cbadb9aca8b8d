#pragma once

#include "fun/FileProblem.h"

#include <QString>

// How many entries each log pane of the window keeps: its own key=value file beside the
// settings file, optional. Entries beyond it leave the pane; the session's log file keeps them.
class LogPaneFile
{
public:
    static constexpr int DEFAULT_ENTRIES = 1000;
    static constexpr int MIN_ENTRIES = 100;
    static constexpr int MAX_ENTRIES = 1000000;

    // "VorlinUsbDeviceRFTool.logs" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);

    // Takes LOG_PANE_ENTRIES from the file over entries. The whole file or nothing: false, with
    // entries unchanged and problem (when given) naming the file, the line and the reason, when
    // the file cannot be read (KeyValueFile) or a line holds an unknown key or a value that is
    // no whole number from MIN_ENTRIES to MAX_ENTRIES.
    static bool load(const QString &path, int &entries, FileProblem *problem = nullptr);
};

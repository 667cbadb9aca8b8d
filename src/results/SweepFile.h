#pragma once

#include "SweepSettings.h"
#include "fun/FileProblem.h"

#include <QString>

// The sweep settings on disk: their own key=value file beside the settings file.
class SweepFile
{
public:
    // "VorlinUsbDeviceRFTool.sweep" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);

    // Takes the keys the file holds over settings. The whole file or nothing: false, with
    // settings unchanged and problem (when given) naming the file, the line and the reason,
    // when the file cannot be read (KeyValueFile) or a line holds an unknown key or a value
    // that does not fit (a switch other than 0 or 1, a channel list that does not parse, a
    // dwell that is no whole number or out of range).
    static bool load(const QString &path, SweepSettings &settings, FileProblem *problem = nullptr);
    // Replaces the file; false with the reason in error (when given).
    static bool save(const QString &path, const SweepSettings &settings, QString *error = nullptr);
};

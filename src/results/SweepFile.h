#pragma once

#include "SweepSettings.h"

#include <QString>

// The sweep settings on disk: their own key=value file beside the settings file.
class SweepFile
{
public:
    // "VorlinUsbDeviceRFTool.sweep" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);

    // Takes the keys the file holds over settings; a value that does not fit (a dwell that is
    // no number or out of range) leaves its setting. False, with settings unchanged, when the
    // file is missing or unreadable.
    static bool load(const QString &path, SweepSettings &settings);
    static bool save(const QString &path, const SweepSettings &settings);
};

#pragma once

#include "TestLimits.h"

#include <QString>

// Limits on disk: their own file beside the settings file, and extra lines at the end of a
// configuration file. The settings store ignores keys it does not know, so configuration files
// with limits still open in it, and files without limits open here leaving the limits as they
// were.
class LimitsFile
{
public:
    // "VorlinUsbDeviceRFTool.limits" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);

    // Applies the limit keys the file holds over limits (an empty value clears that limit; a
    // value that is no number leaves it). False, with limits unchanged, when the file is
    // missing or unreadable.
    static bool load(const QString &path, TestLimits &limits);
    static bool save(const QString &path, const TestLimits &limits);
    // Adds every limit key to a configuration file just written by the settings store.
    static bool appendToConfig(const QString &config_path, const TestLimits &limits);
};

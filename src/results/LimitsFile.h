#pragma once

#include "TestLimits.h"
#include "fun/FileProblem.h"

#include <QByteArray>
#include <QString>

// Limits on disk: their own file beside the settings file, and extra lines at the end of a
// configuration file. The settings store leaves the limit keys to this class, so configuration
// files with limits open in it, and files without limits open here leaving the limits as they
// were. The syntax of each value is LimitsText's.
class LimitsFile
{
public:
    // "VorlinUsbDeviceRFTool.limits" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);

    // Applies the limits the file holds over limits (an empty value clears that limit). The
    // whole file or nothing: false, with limits unchanged and problem (when given) naming the
    // file, the line and the reason, when the file cannot be read (KeyValueFile), a line holds
    // an unknown key or a value outside its syntax or range, or the limits then contradict each
    // other.
    static bool load(const QString &path, TestLimits &limits, FileProblem *problem = nullptr);
    // load() of the lines of a configuration file that begin with "LIMIT_"; its other lines
    // are the settings store's.
    static bool loadFromConfig(const QString &config_path, TestLimits &limits,
                               FileProblem *problem = nullptr);
    // Replaces the file with every limit; false with the reason in error (when given).
    static bool save(const QString &path, const TestLimits &limits, QString *error = nullptr);
    // Every limit as the lines a configuration file ends with.
    static QByteArray configLines(const TestLimits &limits);
    // SHA-256 of configLines() in lower-case hex: the same limits give the same hash on every
    // station, whichever file or dialog they came from.
    static QString hash(const TestLimits &limits);
};

#pragma once

#include "StationContext.h"
#include "fun/FileProblem.h"

#include <QString>

// The station context on disk: its own key=value file beside the settings file. It holds what
// stays from board to board (operator, station, product, work order, the profile in use, whether
// boards wait for a serial number); a board's serial number is never stored here.
class StationFile
{
public:
    // "VorlinUsbDeviceRFTool.station" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);

    // Takes the keys the file holds over context. The whole file or nothing: false, with
    // context unchanged and problem (when given) naming the file, the line and the reason, when
    // the file cannot be read (KeyValueFile) or a line holds an unknown key, a switch other
    // than 0 or 1, or a text with a control character.
    static bool load(const QString &path, StationContext &context, FileProblem *problem = nullptr);
    // Replaces the file; false with the reason in error (when given).
    static bool save(const QString &path, const StationContext &context, QString *error = nullptr);
};

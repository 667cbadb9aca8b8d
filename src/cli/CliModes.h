#pragma once

#include <QString>
#include <QStringList>

// One test mode as the command line names it, with the settings that select it and the
// settings its named options write.
struct CliMode
{
    const char *name;        // "bt-tx" ...; RunResult::mode_name uses the same names
    int dev_mode;            // DEV_MODE: 0 Bluetooth, 1 2.4G
    const char *t_mode_key;  // BLUETOOTH_T_MODE or RF_24G_T_MODE
    int t_mode;              // the panel's page index within the family
    const char *channel_key; // null: the mode has no channel
    int max_channel;
    const char *count_key; // packet count (transmit modes), else null
};

// The seven modes of the two families.
namespace CliModes {

const CliMode *find(const QString &name);
// The mode the settings select; null for an index outside the family's pages.
const CliMode *fromSettings(int dev_mode, int t_mode);
QStringList names();

} // namespace CliModes

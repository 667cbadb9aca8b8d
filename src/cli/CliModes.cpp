/*
 * Keeps the fixed table of the seven command-line test modes and looks entries up by command-line
 * name or by the DEV_MODE and T_MODE pair held in the settings. Both lookups scan the table in
 * order and return a pointer into the static array, or null when nothing matches.
 */
#include "CliModes.h"

#include "config/FaceConfig.h"

namespace {

// Each dev_mode and t_mode pair appears once, so fromSettings finds exactly one mode. 24g-hop has
// neither a channel key nor a count key, and its max_channel is 0.
const CliMode MODES[] = {
    {"bt-tx", 0, FACE_I_BLUETOOTH_T_MODE, 0, FACE_I_BLUETOOTH_TX_CH, 39, FACE_I_BLUETOOTH_TX_PK_N},
    {"bt-rx", 0, FACE_I_BLUETOOTH_T_MODE, 1, FACE_I_BLUETOOTH_RX_CH, 39, nullptr},
    {"bt-carrier", 0, FACE_I_BLUETOOTH_T_MODE, 2, FACE_I_BLUETOOTH_CAR_CH, 39, nullptr},
    {"24g-carrier", 1, FACE_I_RF_24G_T_MODE, 0, FACE_I_RF_24G_CAR_CH, 78, nullptr},
    {"24g-hop", 1, FACE_I_RF_24G_T_MODE, 1, nullptr, 0, nullptr},
    {"24g-tx", 1, FACE_I_RF_24G_T_MODE, 2, FACE_I_RF_24G_TX_CH, 78, FACE_I_RF_24G_TX_COUNT},
    {"24g-rx", 1, FACE_I_RF_24G_T_MODE, 3, FACE_I_RF_24G_RX_CH, 78, nullptr},
};

} // namespace

namespace CliModes {

const CliMode *find(const QString &name)
{
    for (const CliMode &mode : MODES) {
        if (name == QLatin1String(mode.name)) {
            return &mode;
        }
    }
    return nullptr;
}

const CliMode *fromSettings(int dev_mode, int t_mode)
{
    for (const CliMode &mode : MODES) {
        if (mode.dev_mode == dev_mode && mode.t_mode == t_mode) {
            return &mode;
        }
    }
    return nullptr;
}

QStringList names()
{
    QStringList list;
    for (const CliMode &mode : MODES) {
        list << QString::fromLatin1(mode.name);
    }
    return list;
}

} // namespace CliModes

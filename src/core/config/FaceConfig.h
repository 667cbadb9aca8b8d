#pragma once

#include "fun/FileProblem.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QIODevice;

// Integer settings; each constant's value is its key in the settings file.
inline constexpr char FACE_I_LANGUAGE[] = "LANGUAGE";
inline constexpr char FACE_I_USB_VID[] = "USB_VID";
inline constexpr char FACE_I_USB_PID[] = "USB_PID";
inline constexpr char FACE_I_AUTO_OPEN[] = "AUTO_OPEN";
inline constexpr char FACE_I_DEV_MODE[] = "DEV_MODE";
inline constexpr char FACE_I_BLUETOOTH_T_MODE[] = "BLUETOOTH_T_MODE";
inline constexpr char FACE_I_BLUETOOTH_TX_CH[] = "BLUETOOTH_TX_CH";
inline constexpr char FACE_I_BLUETOOTH_TX_D_LEN[] = "BLUETOOTH_TX_D_LEN";
inline constexpr char FACE_I_BLUETOOTH_TX_PLD[] = "BLUETOOTH_TX_PLD";
inline constexpr char FACE_I_BLUETOOTH_TX_PHY[] = "BLUETOOTH_TX_PHY";
inline constexpr char FACE_I_BLUETOOTH_TX_POW[] = "BLUETOOTH_TX_POW";
inline constexpr char FACE_I_BLUETOOTH_TX_PK_N[] = "BLUETOOTH_TX_PK_N";
inline constexpr char FACE_I_BLUETOOTH_TX_CONT[] = "BLUETOOTH_TX_CONT";
inline constexpr char FACE_I_BLUETOOTH_RX_CH[] = "BLUETOOTH_RX_CH";
inline constexpr char FACE_I_BLUETOOTH_RX_PHY[] = "BLUETOOTH_RX_PHY";
inline constexpr char FACE_I_BLUETOOTH_RX_MODU[] = "BLUETOOTH_RX_MODU";
inline constexpr char FACE_I_BLUETOOTH_RX_RSSI[] = "BLUETOOTH_RX_RSSI";
inline constexpr char FACE_I_BLUETOOTH_RX_V_MD[] = "BLUETOOTH_RX_V_MD";
inline constexpr char FACE_I_BLUETOOTH_CAR_CH[] = "BLUETOOTH_CAR_CH";
inline constexpr char FACE_I_BLUETOOTH_CAR_POW[] = "BLUETOOTH_CAR_POW";
inline constexpr char FACE_I_RF_24G_T_MODE[] = "RF_24G_T_MODE";
inline constexpr char FACE_I_RF_24G_CAR_CH[] = "RF_24G_CAR_CH";
inline constexpr char FACE_I_RF_24G_CAR_POW[] = "RF_24G_CAR_POW";
inline constexpr char FACE_I_RF_24G_HOP_POW[] = "RF_24G_HOP_POW";
inline constexpr char FACE_I_RF_24G_HOP_PHY[] = "RF_24G_HOP_PHY";
inline constexpr char FACE_I_RF_24G_RX_CH[] = "RF_24G_RX_CH";
inline constexpr char FACE_I_RF_24G_RX_PHY[] = "RF_24G_RX_PHY";
inline constexpr char FACE_I_RF_24G_RX_WAIT[] = "RF_24G_RX_WAIT";
inline constexpr char FACE_I_RF_24G_TX_CH[] = "RF_24G_TX_CH";
inline constexpr char FACE_I_RF_24G_TX_POW[] = "RF_24G_TX_POW";
inline constexpr char FACE_I_RF_24G_TX_PHY[] = "RF_24G_TX_PHY";
inline constexpr char FACE_I_RF_24G_TX_COUNT[] = "RF_24G_TX_COUNT";
inline constexpr char FACE_I_RF_24G_TX_WAIT[] = "RF_24G_TX_WAIT";
inline constexpr char FACE_I_RF_24G_RX_OBJ[] = "RF_24G_RX_OBJ";
inline constexpr char FACE_I_RF_24G_RX_V_MD[] = "RF_24G_RX_V_MD";

// Text settings.
inline constexpr char FACE_S_USB_FILTER[] = "USB_FILTER";
inline constexpr char FACE_S_USB_DEV[] = "USB_DEV";

// What reading a settings file found.
struct ConfigReadReport
{
    // The path held a regular file and it was read (possibly in part).
    bool read = false;
    // Lines that named a setting of the tables.
    int settings = 0;
    // Lines lost: not UTF-8, longer than a line may be, or beyond the file size bound.
    int lost_lines = 0;
    // Values outside their setting's range, replaced by the default.
    int corrected = 0;
    // Where the file is kept before it is overwritten, when lines were lost.
    QString backup;
    // The first thing a strict reader refuses: the file itself (not a regular file, UTF-16,
    // no setting in it) or its first line that is lost, holds no setting, names an unknown
    // key, or holds a value that is no whole number or outside its setting's range. Blank
    // lines and lines beginning with "#" are no problem.
    FileProblem first_problem;
};

// The settings store. The two ordered tables are process-wide: every instance
// reads and writes the same values. GUI thread only.
//
// File format: UTF-8 without BOM, one "key=value" line per setting ended by a
// single LF, the integer table first, then the text table, each in table order.
class FaceConfig
{
public:
    // Unknown keys give no value and are never added: the tables hold exactly
    // the settings above, so a file always lists the same keys.
    std::optional<int> getIntCfg(const QString &key) const;
    void setIntCfg(const QString &key, int value);
    // Stores the decimal integer in text; leaves the setting as it was otherwise.
    void setIntStrCfg(const QString &key, const QString &text);
    std::optional<QString> getStrCfg(const QString &key) const;
    void setStrCfg(const QString &key, const QString &value);

    // Writes a new file beside path and renames it over path (ReplacingFile), so a
    // failure leaves any previous file whole and a link at path is replaced, not
    // followed. tail goes after the settings (the limits of a configuration file).
    // True when the file was replaced; otherwise error, when given, says why.
    // Stale temporary copies of earlier saves are removed first, and a file that
    // was read only in part is first moved to its backup name (no save when that
    // fails).
    bool saveConfig(const QString &path, QString *error = nullptr,
                    const QByteArray &tail = QByteArray()) const;
    // Applies the file's settings over the current values. False, with nothing
    // changed, when no regular file can be read at path.
    bool loadConfig(const QString &path);
    // loadConfig with what was found. Only a regular file is read, without
    // waiting. A UTF-8 byte-order mark is skipped; a UTF-16 file is not read
    // (and noted for a backup). Lines that are not UTF-8 or too long are lost one
    // by one, the rest apply; a value outside its setting's range applies as the
    // default. A file with lost lines is noted for a backup. other_keys: keys
    // that other readers take from the same file (the limits), no problem here.
    ConfigReadReport readConfig(const QString &path, const QStringList &other_keys = {});

    // The range a setting's value must lie in when it is read from a file.
    static std::optional<std::pair<int, int>> getIntRange(const QString &key);

    // Each writes one table's lines; true when every line was written.
    static bool saveIntCfgToFile(QIODevice &file);
    static bool saveStrCfgToFile(QIODevice &file);

    // Puts every setting back to its default (start of a run, tests).
    static void resetToDefaults();
};

// Splits one settings-file line into key and value; nothing for a line that
// holds no setting.
std::optional<std::pair<QString, QString>> filterCfg(const QString &line);

// A decimal integer with an optional sign and white space around it; nothing
// when the text is anything else or out of the int range.
std::optional<int> parseCfgInt(const QString &text);

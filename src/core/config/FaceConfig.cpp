/*
 * Keeps all settings in one process-wide pair of tables, built from the default arrays on first
 * use and read and written by key through FaceConfig. readConfig opens the file and feeds each
 * line to PendingSettings, which checks the key, parses and range-checks integers and notes only
 * the first problem. The collected values are applied only when the reader did not fail as a
 * whole. saveConfig writes every integer, then every string in table order, then the caller's
 * tail, through a ReplacingFile after keeping a backup.
 */
#include "config/FaceConfig.h"

#include "config/KeyValueReader.h"
#include "config/SettingsFileKeeper.h"
#include "fun/RegularFileReader.h"
#include "fun/ReplacingFile.h"
#include "language/view_str.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// One integer setting: its key, the value used when a file omits it or holds it out of range, and
// its allowed range.
struct IntDefault
{
    const char *key;
    int value;
    // The range of the field that shows the setting; list settings hold an index into
    // their list, yes/no settings 0 or 1.
    int min;
    int max;
};

// A string setting and its default; strings have no range and take whatever value a file holds.
struct StrDefault
{
    const char *key;
    const char *value;
};

// Each count is a list size and the setting holds an index into it, so the maximum is the count
// minus one: 40 channels give 0..39.
constexpr int kBluetoothChannels = 40;  // 2402..2480 MHz in steps of 2
constexpr int kBluetoothPowers = 53;    // -45..7 dBm
constexpr int kBluetoothDataLens = 256; // 0..255 bytes
constexpr int kRf24gChannels = 79;      // 2402..2480 MHz
constexpr int kRf24gPowers = 53;        // -45..7 dBm

// Table order is file order.
const IntDefault kIntDefaults[] = {
    {FACE_I_LANGUAGE, 0, 0, 1},
    {FACE_I_USB_VID, 1133, 0, 0xFFFF},
    {FACE_I_USB_PID, 49271, 0, 0xFFFF},
    {FACE_I_AUTO_OPEN, 0, 0, 1},
    {FACE_I_DEV_MODE, 0, 0, 1},
    {FACE_I_BLUETOOTH_T_MODE, 0, 0, 2},
    {FACE_I_BLUETOOTH_TX_CH, 0, 0, kBluetoothChannels - 1},
    {FACE_I_BLUETOOTH_TX_D_LEN, 37, 0, kBluetoothDataLens - 1},
    {FACE_I_BLUETOOTH_TX_PLD, 0, 0, 7},
    {FACE_I_BLUETOOTH_TX_PHY, 0, 0, 3},
    {FACE_I_BLUETOOTH_TX_POW, 0, 0, kBluetoothPowers - 1},
    {FACE_I_BLUETOOTH_TX_PK_N, 1000, 0, 65535},
    {FACE_I_BLUETOOTH_TX_CONT, 1, 1, 99999},
    {FACE_I_BLUETOOTH_RX_CH, 0, 0, kBluetoothChannels - 1},
    {FACE_I_BLUETOOTH_RX_PHY, 0, 0, 2},
    {FACE_I_BLUETOOTH_RX_MODU, 0, 0, 1},
    {FACE_I_BLUETOOTH_RX_RSSI, 1, 0, 1},
    {FACE_I_BLUETOOTH_RX_V_MD, 1, 0, 1},
    {FACE_I_BLUETOOTH_CAR_CH, 0, 0, kBluetoothChannels - 1},
    {FACE_I_BLUETOOTH_CAR_POW, 0, 0, kBluetoothPowers - 1},
    {FACE_I_RF_24G_T_MODE, 0, 0, 3},
    {FACE_I_RF_24G_CAR_CH, 0, 0, kRf24gChannels - 1},
    {FACE_I_RF_24G_CAR_POW, 0, 0, kRf24gPowers - 1},
    {FACE_I_RF_24G_HOP_POW, 0, 0, kRf24gPowers - 1},
    {FACE_I_RF_24G_HOP_PHY, 0, 0, 1},
    {FACE_I_RF_24G_RX_CH, 0, 0, kRf24gChannels - 1},
    {FACE_I_RF_24G_RX_PHY, 0, 0, 1},
    {FACE_I_RF_24G_RX_WAIT, 5, 1, 99999},
    {FACE_I_RF_24G_TX_CH, 0, 0, kRf24gChannels - 1},
    {FACE_I_RF_24G_TX_POW, 0, 0, kRf24gPowers - 1},
    {FACE_I_RF_24G_TX_PHY, 0, 0, 1},
    {FACE_I_RF_24G_TX_COUNT, 0, 0, 65535},
    {FACE_I_RF_24G_TX_WAIT, 10, 1, 10000},
    {FACE_I_RF_24G_RX_OBJ, 1000, 1, 100000},
    {FACE_I_RF_24G_RX_V_MD, 1, 0, 1},
};

// Written after all integer settings, in this order.
const StrDefault kStrDefaults[] = {
    {FACE_S_USB_FILTER, "&MI_02"},
    {FACE_S_USB_DEV, ""},
};

// ints and strs keep the arrays' order, so an index taken from int_index is also valid in
// kIntDefaults, which getIntRange and PendingSettings rely on.
struct Tables
{
    std::vector<std::pair<QString, int>> ints;
    std::vector<std::pair<QString, QString>> strs;
    QHash<QString, int> int_index;
    QHash<QString, int> str_index;
};

Tables makeDefaultTables()
{
    Tables t;
    for (const IntDefault &d : kIntDefaults) {
        // A key repeated in an array would leave both entries in the vector but map only to the
        // later index.
        t.int_index.insert(QString::fromLatin1(d.key), int(t.ints.size()));
        t.ints.emplace_back(QString::fromLatin1(d.key), d.value);
    }
    for (const StrDefault &d : kStrDefaults) {
        t.str_index.insert(QString::fromLatin1(d.key), int(t.strs.size()));
        t.strs.emplace_back(QString::fromLatin1(d.key), QString::fromUtf8(d.value));
    }
    return t;
}

Tables &tables()
{
    // Built on the first call; the language runs this initialisation once, even if several threads
    // call at the same time.
    static Tables t = makeDefaultTables();
    return t;
}

// Gives -1 for an unknown key, which every caller treats as not an integer setting.
int intIndex(const QString &key)
{
    return tables().int_index.value(key, -1);
}

int strIndex(const QString &key)
{
    return tables().str_index.value(key, -1);
}

// Strips spaces only, unlike trimmed(): "  a b  " gives "a b", while a tab at either end stays.
QString stripSpaces(const QString &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' ')) {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// False when the device takes fewer bytes than the line holds; the savers then stop and the save
// fails.
bool writeLine(QIODevice &file, const QString &key, const QByteArray &value)
{
    const QByteArray line = key.toUtf8() + '=' + value + '\n';
    return file.write(line) == line.size();
}

FileProblem lineProblem(const QString &path, int line, const char *reason_key,
                        const QString &detail = {})
{
    FileProblem p;
    p.path = path;
    p.line = line;
    p.reason_key = reason_key;
    p.detail = detail;
    return p;
}

// Settings found in a file, applied only once the file has been read to its end.
class PendingSettings
{
public:
    // One empty slot per table entry. A slot stays empty until a line sets it, so apply leaves the
    // settings of absent keys as they were.
    PendingSettings(const QString &path, const QStringList &other_keys)
        : path_(path), other_keys_(other_keys), ints_(tables().ints.size()),
          strs_(tables().strs.size())
    {}

    // Each line ends in one case: a lost line, which is counted and noted; no setting, where blank
    // and # lines pass silently; an integer setting; a string setting; or an unknown key. For
    // example, a Bluetooth TX channel of 45 (range 0..39) counts as corrected, is noted, and
    // stores the default 0.
    void takeLine(const KeyValueLine &line, ConfigReadReport &report)
    {
        if (!line.text) {
            // A Latin-1 or GBK byte costs only its own line.
            ++report.lost_lines;
            note(report, lineProblem(path_, line.number, line.lost_reason, line.detail));
            return;
        }
        const QString &text = *line.text;
        const auto setting = filterCfg(text);
        if (!setting) {
            const QString trimmed = text.trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
                note(report, lineProblem(path_, line.number, view_str::FILE_NO_SETTING_STR,
                                         trimmed.left(kDetailChars)));
            }
            return;
        }
        const auto &[key, value] = *setting;
        const int i = intIndex(key);
        if (i >= 0) {
            // Counted before parsing, so a known key with a bad number still counts and keeps the
            // no-settings problem away.
            ++report.settings;
            const IntDefault &d = kIntDefaults[i];
            const auto number = parseCfgInt(value);
            if (!number) {
                note(report, lineProblem(path_, line.number, view_str::FILE_NOT_INTEGER_STR,
                                         key + QLatin1Char('=') + value.left(kDetailChars)));
                return;
            }
            const bool in_range = *number >= d.min && *number <= d.max;
            if (!in_range) {
                ++report.corrected;
                note(report, lineProblem(path_, line.number, view_str::FILE_OUT_OF_RANGE_STR,
                                         QStringLiteral("%1=%2 (%3..%4)")
                                             .arg(key)
                                             .arg(*number)
                                             .arg(d.min)
                                             .arg(d.max)));
            }
            // An out-of-range value takes the default, not the nearest bound. A later line with
            // the same key overwrites this slot, so the last line wins.
            ints_[size_t(i)] = in_range ? *number : d.value;
            return;
        }
        const int s = strIndex(key);
        if (s >= 0) {
            ++report.settings;
            // Taken as it stands, with no check; here too the last line with the key wins.
            strs_[size_t(s)] = value;
        } else if (!key.startsWith(QLatin1Char('#')) && !other_keys_.contains(key)) {
            note(report, lineProblem(path_, line.number, view_str::FILE_UNKNOWN_KEY_STR,
                                     key.left(kDetailChars)));
        }
    }

    // Copies only the filled slots into the shared tables. It is called after the whole file is
    // read, so a failed read changes nothing.
    void apply() const
    {
        Tables &t = tables();
        for (size_t i = 0; i < ints_.size(); ++i) {
            if (ints_[i]) {
                t.ints[i].second = *ints_[i];
            }
        }
        for (size_t i = 0; i < strs_.size(); ++i) {
            if (strs_[i]) {
                t.strs[i].second = *strs_[i];
            }
        }
    }

private:
    // Enough of a line to recognise it in a message.
    static constexpr int kDetailChars = 80;

    // Keeps only the first problem; later problems still move the counters but are not described.
    static void note(ConfigReadReport &report, const FileProblem &problem)
    {
        if (!report.first_problem) {
            report.first_problem = problem;
        }
    }

    QString path_;
    QStringList other_keys_;
    std::vector<std::optional<int>> ints_;
    std::vector<std::optional<QString>> strs_;
};

// A real settings file is a few kilobytes. Reading stops at this bound, so a stray huge or
// growing file cannot exhaust memory or hold up the start.
constexpr qint64 kMaxFileBytes = qint64(64) << 20;

} // namespace

// Takes an optional sign and then decimal digits after trimming; inner spaces, hex and a lone sign
// give nullopt. The limit is one larger for negatives, so "-2147483648" reaches 2147483648 and
// negates to INT_MIN, while "2147483648" exceeds INT_MAX and fails.
std::optional<int> parseCfgInt(const QString &text)
{
    const QString t = text.trimmed();
    int pos = 0;
    bool negative = false;
    if (pos < t.size() && (t.at(pos) == QLatin1Char('+') || t.at(pos) == QLatin1Char('-'))) {
        negative = t.at(pos) == QLatin1Char('-');
        ++pos;
    }
    if (pos == t.size()) {
        return std::nullopt;
    }
    const qint64 limit = negative ? -qint64(INT_MIN) : qint64(INT_MAX);
    qint64 value = 0;
    for (; pos < t.size(); ++pos) {
        const ushort c = t.at(pos).unicode();
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // Checking after every digit keeps value within qint64, however many digits follow.
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return int(negative ? -value : value);
}

// Splits at the first '=', so "a = b=c" gives key "a" and value "b=c". A line with no '=', one
// starting with '=', or a key of only spaces gives nullopt; the value may be empty.
std::optional<std::pair<QString, QString>> filterCfg(const QString &line)
{
    const QString text = line.trimmed();
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        return std::nullopt;
    }
    QString key = stripSpaces(text.left(eq));
    if (key.isEmpty()) {
        return std::nullopt;
    }
    return std::make_pair(std::move(key), stripSpaces(text.mid(eq + 1)));
}

// The value in the shared table, which stays the default until a file or a setter changes it;
// nullopt when the key is not an integer setting.
std::optional<int> FaceConfig::getIntCfg(const QString &key) const
{
    const int i = intIndex(key);
    if (i < 0) {
        return std::nullopt;
    }
    return tables().ints[size_t(i)].second;
}

// Unknown keys are ignored, and unlike file reading there is no range check.
void FaceConfig::setIntCfg(const QString &key, int value)
{
    const int i = intIndex(key);
    if (i >= 0) {
        tables().ints[size_t(i)].second = value;
    }
}

// Text that does not parse leaves the setting unchanged.
void FaceConfig::setIntStrCfg(const QString &key, const QString &text)
{
    if (const auto value = parseCfgInt(text)) {
        setIntCfg(key, *value);
    }
}

std::optional<QString> FaceConfig::getStrCfg(const QString &key) const
{
    const int i = strIndex(key);
    if (i < 0) {
        return std::nullopt;
    }
    return tables().strs[size_t(i)].second;
}

void FaceConfig::setStrCfg(const QString &key, const QString &value)
{
    const int i = strIndex(key);
    if (i >= 0) {
        tables().strs[size_t(i)].second = value;
    }
}

// One "key=value" line per integer setting, in table order, stopping at the first short write.
bool FaceConfig::saveIntCfgToFile(QIODevice &file)
{
    for (const auto &[key, value] : tables().ints) {
        if (!writeLine(file, key, QByteArray::number(value))) {
            return false;
        }
    }
    return true;
}

bool FaceConfig::saveStrCfgToFile(QIODevice &file)
{
    for (const auto &[key, value] : tables().strs) {
        // A line break inside a value would end the line early and let the
        // rest of the value read back as a setting of its own.
        QString one_line = value;
        one_line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        one_line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!writeLine(file, key, one_line.toUtf8())) {
            return false;
        }
    }
    return true;
}

// Removes stale copies, keeps a backup (a failed backup fails the save), writes to a ReplacingFile
// and commits only after every write succeeded; a failed write cancels the file instead. error may
// be null.
bool FaceConfig::saveConfig(const QString &path, QString *error, const QByteArray &tail) const
{
    const auto fail = [error](const QString &why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (path.isEmpty()) {
        return fail(QStringLiteral("No file name"));
    }
    ReplacingFile::removeStaleCopies(path);
    QString why;
    if (!SettingsFileKeeper::keepBackupBeforeSave(path, &why)) {
        return fail(why);
    }
    ReplacingFile file(path);
    if (!file.open()) {
        return fail(file.errorString());
    }
    if (!saveIntCfgToFile(file.device()) || !saveStrCfgToFile(file.device()) ||
        file.device().write(tail) != tail.size()) {
        why = file.device().errorString();
        file.cancel();
        return fail(why);
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

// Reports only whether the file was read; the problem and the counts are dropped.
bool FaceConfig::loadConfig(const QString &path)
{
    return readConfig(path).read;
}

// An unopenable file gives read false with nothing applied. A reader that fails as a whole also
// applies nothing and notes a backup. Otherwise the values are applied and read is true. The
// no-settings problem is set when no known key was found and no other problem was noted, and a
// backup is noted whenever lines were lost.
ConfigReadReport FaceConfig::readConfig(const QString &path, const QStringList &other_keys)
{
    ConfigReadReport report;
    QFile file;
    report.first_problem = RegularFileReader::open(file, path);
    if (report.first_problem) {
        return report;
    }
    PendingSettings pending(path, other_keys);
    const FileProblem whole =
        KeyValueReader::read(file, path, kMaxFileBytes,
                             [&](const KeyValueLine &line) { pending.takeLine(line, report); });
    if (whole) {
        // Not a line could be read: the file is kept before a save replaces it.
        report.first_problem = whole;
        report.backup = SettingsFileKeeper::noteIncompleteRead(path);
        return report;
    }
    pending.apply();
    report.read = true;
    if (report.settings == 0 && !report.first_problem) {
        report.first_problem.path = path;
        report.first_problem.reason_key = view_str::FILE_NO_SETTINGS_STR;
    }
    if (report.lost_lines > 0) {
        report.backup = SettingsFileKeeper::noteIncompleteRead(path);
    }
    return report;
}

// The range that file reading enforces, taken from the defaults array; nullopt for a key that is
// not an integer setting.
std::optional<std::pair<int, int>> FaceConfig::getIntRange(const QString &key)
{
    const int i = intIndex(key);
    if (i < 0) {
        return std::nullopt;
    }
    return std::make_pair(kIntDefaults[i].min, kIntDefaults[i].max);
}

// Replaces every value, including those read from a file or set since, with the array defaults.
void FaceConfig::resetToDefaults()
{
    tables() = makeDefaultTables();
}

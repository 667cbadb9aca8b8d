#include "config/FaceConfig.h"

#include "config/SettingsFileKeeper.h"
#include "fun/TempCopyFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

struct IntDefault
{
    const char *key;
    int value;
    // The range of the field that shows the setting; list settings hold an index into
    // their list, yes/no settings 0 or 1.
    int min;
    int max;
};

struct StrDefault
{
    const char *key;
    const char *value;
};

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

const StrDefault kStrDefaults[] = {
    {FACE_S_USB_FILTER, "&MI_02"},
    {FACE_S_USB_DEV, ""},
};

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
    static Tables t = makeDefaultTables();
    return t;
}

int intIndex(const QString &key)
{
    return tables().int_index.value(key, -1);
}

int strIndex(const QString &key)
{
    return tables().str_index.value(key, -1);
}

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

bool writeLine(QIODevice &file, const QString &key, const QByteArray &value)
{
    const QByteArray line = key.toUtf8() + '=' + value + '\n';
    return file.write(line) == line.size();
}

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut off at the end.
bool isUtf8(const QByteArray &bytes)
{
    int need = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    const auto expect = [&](int n, unsigned char lo, unsigned char hi) {
        need = n;
        low = lo;
        high = hi;
    };
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (need > 0) {
            if (b < low || b > high) {
                return false;
            }
            expect(need - 1, 0x80, 0xBF);
        } else if (b < 0x80) {
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            expect(1, 0x80, 0xBF);
        } else if (b == 0xE0) {
            expect(2, 0xA0, 0xBF);
        } else if (b == 0xED) {
            expect(2, 0x80, 0x9F);
        } else if (b >= 0xE1 && b <= 0xEF) {
            expect(2, 0x80, 0xBF);
        } else if (b == 0xF0) {
            expect(3, 0x90, 0xBF);
        } else if (b >= 0xF1 && b <= 0xF3) {
            expect(3, 0x80, 0xBF);
        } else if (b == 0xF4) {
            expect(3, 0x80, 0x8F);
        } else {
            return false;
        }
    }
    return need == 0;
}

// Decodes one line of already validated UTF-8. QString::fromUtf8 would drop a
// leading byte-order mark, which must stay part of the first key, and its
// QByteArray overload stops at a NUL byte.
QString decodeLine(const QByteArray &bytes)
{
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return utf8->toUnicode(bytes.constData(), bytes.size(), &state);
}

// Settings found in a file, applied only once the file has been read to its end.
class PendingSettings
{
public:
    PendingSettings() : ints_(tables().ints.size()), strs_(tables().strs.size()) {}

    void takeLine(const QByteArray &bytes, ConfigReadReport &report)
    {
        if (!isUtf8(bytes)) {
            // A Latin-1 or GBK byte costs only its own line.
            ++report.lost_lines;
            return;
        }
        const auto setting = filterCfg(decodeLine(bytes));
        if (!setting) {
            return;
        }
        const int i = intIndex(setting->first);
        if (i >= 0) {
            ++report.settings;
            if (const auto value = parseCfgInt(setting->second)) {
                const IntDefault &d = kIntDefaults[i];
                const bool in_range = *value >= d.min && *value <= d.max;
                report.corrected += in_range ? 0 : 1;
                ints_[size_t(i)] = in_range ? *value : d.value;
            }
            return;
        }
        const int s = strIndex(setting->first);
        if (s >= 0) {
            ++report.settings;
            strs_[size_t(s)] = setting->second;
        }
    }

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
    std::vector<std::optional<int>> ints_;
    std::vector<std::optional<QString>> strs_;
};

// A real settings line is well under a kilobyte and a whole file a few; longer
// lines hold no setting and are dropped while they are read, and reading stops
// at the file bound, so a stray huge or growing file cannot exhaust memory or
// hold up the start.
constexpr int kMaxLineBytes = 1 << 20;
constexpr qint64 kMaxFileBytes = qint64(64) << 20;
constexpr qint64 kReadChunk = 1 << 16;

// Reads the lines of file into pending, counting in report what was lost.
void readLines(QFile &file, PendingSettings &pending, ConfigReadReport &report)
{
    QByteArray line;
    bool line_too_long = false;
    qint64 total = 0;
    for (;;) {
        const QByteArray chunk = file.read(std::min(kReadChunk, kMaxFileBytes - total));
        if (chunk.isEmpty()) {
            const bool cut_short =
                file.error() != QFileDevice::NoError || (total >= kMaxFileBytes && !file.atEnd());
            if (cut_short) {
                // The unread rest, with the line it cut, counts as one lost line.
                ++report.lost_lines;
                return;
            }
            break;
        }
        total += chunk.size();
        const char *data = chunk.constData();
        const int size = chunk.size();
        int start = 0;
        for (int i = 0; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r') {
                continue;
            }
            // CR LF ends one line and then an empty one, which holds no setting.
            if (!line_too_long && line.size() + (i - start) <= kMaxLineBytes) {
                line.append(data + start, i - start);
                pending.takeLine(line, report);
            } else {
                ++report.lost_lines;
            }
            line.clear();
            line_too_long = false;
            start = i + 1;
        }
        if (!line_too_long) {
            if (line.size() + (size - start) <= kMaxLineBytes) {
                line.append(data + start, size - start);
            } else {
                line_too_long = true;
                line.clear();
            }
        }
    }
    if (line_too_long) {
        ++report.lost_lines;
    } else {
        pending.takeLine(line, report);
    }
}

} // namespace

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
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return int(negative ? -value : value);
}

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

std::optional<int> FaceConfig::getIntCfg(const QString &key) const
{
    const int i = intIndex(key);
    if (i < 0) {
        return std::nullopt;
    }
    return tables().ints[size_t(i)].second;
}

void FaceConfig::setIntCfg(const QString &key, int value)
{
    const int i = intIndex(key);
    if (i >= 0) {
        tables().ints[size_t(i)].second = value;
    }
}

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

bool FaceConfig::saveConfig(const QString &path, QString *error) const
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
    TempCopyFile::removeStaleCopies(path);
    QString why;
    if (!SettingsFileKeeper::keepBackupBeforeSave(path, &why)) {
        return fail(why);
    }
    TempCopyFile file(path);
    if (!file.open()) {
        return fail(file.errorString());
    }
    if (!saveIntCfgToFile(file.device()) || !saveStrCfgToFile(file.device())) {
        why = file.device().errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

bool FaceConfig::loadConfig(const QString &path)
{
    return readConfig(path).read;
}

ConfigReadReport FaceConfig::readConfig(const QString &path)
{
    ConfigReadReport report;
    // Only a regular file: opening a FIFO or a device could wait for ever.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return report;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential()) {
        return report;
    }
    PendingSettings pending;
    readLines(file, pending, report);
    pending.apply();
    report.read = true;
    if (report.lost_lines > 0) {
        report.backup = SettingsFileKeeper::noteIncompleteRead(path);
    }
    return report;
}

std::optional<std::pair<int, int>> FaceConfig::getIntRange(const QString &key)
{
    const int i = intIndex(key);
    if (i < 0) {
        return std::nullopt;
    }
    return std::make_pair(kIntDefaults[i].min, kIntDefaults[i].max);
}

void FaceConfig::resetToDefaults()
{
    tables() = makeDefaultTables();
}

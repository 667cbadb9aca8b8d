/*
 * Reads the log pane file through KeyValueFile, which hands each key and value to take; only
 * LOG_PANE_ENTRIES with a whole number in range is accepted.
 */
#include "LogPaneFile.h"

#include "KeyValueFile.h"
#include "config/FaceConfig.h"
#include "language/view_str.h"

namespace {

constexpr char LOG_PANE_ENTRIES[] = "LOG_PANE_ENTRIES";

// Returns null on success, otherwise a message. detail holds the key alone for an unknown key,
// key=value otherwise, and the range as well when out of range, e.g. "LOG_PANE_ENTRIES=50
// (100..1000000)".
const char *take(int &entries, const QString &key, const QString &value, QString &detail)
{
    detail = key + QLatin1Char('=') + value;
    if (key != QLatin1String(LOG_PANE_ENTRIES)) {
        detail = key;
        return view_str::FILE_UNKNOWN_KEY_STR;
    }
    const auto v = parseCfgInt(value);
    if (!v) {
        return view_str::FILE_NOT_INTEGER_STR;
    }
    if (*v < LogPaneFile::MIN_ENTRIES || *v > LogPaneFile::MAX_ENTRIES) {
        detail +=
            QStringLiteral(" (%1..%2)").arg(LogPaneFile::MIN_ENTRIES).arg(LogPaneFile::MAX_ENTRIES);
        return view_str::FILE_OUT_OF_RANGE_STR;
    }
    // entries changes only after every check passed.
    entries = *v;
    return nullptr;
}

} // namespace

QString LogPaneFile::pathBeside(const QString &settings_path)
{
    return KeyValueFile::pathBeside(settings_path, QStringLiteral("VorlinUsbDeviceRFTool.logs"));
}

bool LogPaneFile::load(const QString &path, int &entries, FileProblem *problem)
{
    return KeyValueFile::loadInto(path, entries, take, problem);
}

/*
 * Reads and writes the station context as key=value lines through KeyValueFile. On load,
 * KeyValueFile hands each line's key and value to take. take sends the five text keys to their
 * fields through textField and parses STATION_WAIT_SERIAL as a 0 or 1 switch. It refuses anything
 * else by returning a message key and filling detail. On save, all six keys are written.
 */
#include "StationFile.h"

#include "KeyValueFile.h"
#include "config/FaceConfig.h"
#include "language/view_str.h"

namespace {

constexpr char STATION_OPERATOR[] = "STATION_OPERATOR";
constexpr char STATION_NAME[] = "STATION_NAME";
constexpr char STATION_PRODUCT[] = "STATION_PRODUCT";
constexpr char STATION_WORK_ORDER[] = "STATION_WORK_ORDER";
constexpr char STATION_PROFILE[] = "STATION_PROFILE";
constexpr char STATION_WAIT_SERIAL[] = "STATION_WAIT_SERIAL";

// Null for any key that is not one of the five text keys; take handles STATION_WAIT_SERIAL before
// it calls this.
QString *textField(StationContext &context, const QString &key)
{
    if (key == QLatin1String(STATION_OPERATOR)) {
        return &context.operator_id;
    }
    if (key == QLatin1String(STATION_NAME)) {
        return &context.station;
    }
    if (key == QLatin1String(STATION_PRODUCT)) {
        return &context.product;
    }
    if (key == QLatin1String(STATION_WORK_ORDER)) {
        return &context.work_order;
    }
    if (key == QLatin1String(STATION_PROFILE)) {
        return &context.profile;
    }
    return nullptr;
}

// Any character of category Other_Control, such as a tab or a newline, makes take refuse the
// value.
bool hasControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

// What is wrong with value under key, or null when it was taken into context.
const char *take(StationContext &context, const QString &key, const QString &value, QString &detail)
{
    // detail starts as the whole key=value line so that a refusal shows what was read; for an
    // unknown key it is narrowed to the key alone.
    detail = key + QLatin1Char('=') + value;
    if (key == QLatin1String(STATION_WAIT_SERIAL)) {
        const auto v = parseCfgInt(value);
        // Example: "1" sets wait_for_serial, "0" clears it, and "2" is refused with
        // FILE_NOT_FLAG_STR.
        if (!v || (*v != 0 && *v != 1)) {
            return view_str::FILE_NOT_FLAG_STR;
        }
        context.wait_for_serial = *v != 0;
        return nullptr;
    }
    QString *field = textField(context, key);
    if (field == nullptr) {
        detail = key;
        return view_str::FILE_UNKNOWN_KEY_STR;
    }
    // An empty value passes this check and clears the field.
    if (hasControl(value)) {
        return view_str::STATION_CONTROL_CHAR_STR;
    }
    *field = value;
    return nullptr;
}

} // namespace

QString StationFile::pathBeside(const QString &settings_path)
{
    return KeyValueFile::pathBeside(settings_path, QStringLiteral("VorlinUsbDeviceRFTool.station"));
}

bool StationFile::load(const QString &path, StationContext &context, FileProblem *problem)
{
    return KeyValueFile::loadInto(path, context, take, problem);
}

bool StationFile::save(const QString &path, const StationContext &context, QString *error)
{
    // The switch is written as "1" or "0", the only values take accepts back.
    return KeyValueFile::write(path,
                               {
                                   {STATION_OPERATOR, context.operator_id},
                                   {STATION_NAME, context.station},
                                   {STATION_PRODUCT, context.product},
                                   {STATION_WORK_ORDER, context.work_order},
                                   {STATION_PROFILE, context.profile},
                                   {STATION_WAIT_SERIAL, context.wait_for_serial ? "1" : "0"},
                               },
                               ReplacingFile::Access::Shared, error);
}

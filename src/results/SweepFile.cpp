/*
 * Reads and writes the sweep settings as key=value lines through KeyValueFile. take checks each
 * line against its key. The switch must be 0 or 1, a channel list must parse for its band, and the
 * dwell must be a whole number within SweepSettings' bounds. take returns a message key for the
 * fault and fills detail, or returns null once the value is stored. Channel lists are stored as
 * typed rather than as parsed channels, so save writes back the operator's own text.
 */
#include "SweepFile.h"

#include "KeyValueFile.h"
#include "config/FaceConfig.h"
#include "language/view_str.h"

namespace {

constexpr char SWEEP_ENABLED[] = "SWEEP_ENABLED";
constexpr char SWEEP_BT_CHANNELS[] = "SWEEP_BT_CHANNELS";
constexpr char SWEEP_24G_CHANNELS[] = "SWEEP_24G_CHANNELS";
constexpr char SWEEP_DWELL_MS[] = "SWEEP_DWELL_MS";

// What is wrong with value under key, or null when it was taken into settings.
const char *take(SweepSettings &settings, const QString &key, const QString &value, QString &detail)
{
    detail = key + QLatin1Char('=') + value;
    // Example: "1" turns the sweep on, "0" turns it off and "2" is refused.
    if (key == QLatin1String(SWEEP_ENABLED)) {
        const auto v = parseCfgInt(value);
        if (!v || (*v != 0 && *v != 1)) {
            return view_str::FILE_NOT_FLAG_STR;
        }
        settings.enabled = *v != 0;
        return nullptr;
    }
    // Both channel keys share this branch; bluetooth chooses the band to parse with and the field
    // that takes the text.
    if (key == QLatin1String(SWEEP_BT_CHANNELS) || key == QLatin1String(SWEEP_24G_CHANNELS)) {
        const bool bluetooth = key == QLatin1String(SWEEP_BT_CHANNELS);
        const ChannelList::Band band =
            bluetooth ? ChannelList::Band::Bluetooth : ChannelList::Band::Rf24g;
        const ChannelList::Parsed parsed = ChannelList::parse(value, band);
        if (!parsed.ok()) {
            // detail becomes the item ChannelList names as faulty, or stays key=value when it
            // names none.
            detail = parsed.item.isEmpty() ? detail : parsed.item;
            return parsed.error_key;
        }
        (bluetooth ? settings.bt_channels : settings.rf24g_channels) = value;
        return nullptr;
    }
    if (key == QLatin1String(SWEEP_DWELL_MS)) {
        const auto v = parseCfgInt(value);
        if (!v) {
            return view_str::FILE_NOT_INTEGER_STR;
        }
        // The bounds are inclusive: 100 and 3600000 are accepted, 99 is refused, and detail gains
        // " (100..3600000)".
        if (*v < SweepSettings::MIN_DWELL_MS || *v > SweepSettings::MAX_DWELL_MS) {
            detail += QStringLiteral(" (%1..%2)")
                          .arg(SweepSettings::MIN_DWELL_MS)
                          .arg(SweepSettings::MAX_DWELL_MS);
            return view_str::FILE_OUT_OF_RANGE_STR;
        }
        settings.dwell_ms = *v;
        return nullptr;
    }
    // Any other key is refused with only the key as detail.
    detail = key;
    return view_str::FILE_UNKNOWN_KEY_STR;
}

} // namespace

QString SweepFile::pathBeside(const QString &settings_path)
{
    return KeyValueFile::pathBeside(settings_path, QStringLiteral("VorlinUsbDeviceRFTool.sweep"));
}

bool SweepFile::load(const QString &path, SweepSettings &settings, FileProblem *problem)
{
    return KeyValueFile::loadInto(path, settings, take, problem);
}

bool SweepFile::save(const QString &path, const SweepSettings &settings, QString *error)
{
    // The switch is written as 1 or 0 and the dwell as a whole number, the forms take parses back.
    return KeyValueFile::write(path,
                               {
                                   {SWEEP_ENABLED, QString::number(settings.enabled ? 1 : 0)},
                                   {SWEEP_BT_CHANNELS, settings.bt_channels},
                                   {SWEEP_24G_CHANNELS, settings.rf24g_channels},
                                   {SWEEP_DWELL_MS, QString::number(settings.dwell_ms)},
                               },
                               ReplacingFile::Access::Shared, error);
}

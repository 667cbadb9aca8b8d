/*
 * Turns a parsed request into the process-wide settings store and a CliTest. apply resets the
 * store, reads the settings or profile file whole, then applies each --set and then the mode. The
 * per-mode options follow, each checked against the mode the store now selects, and the board ids
 * and filter come last. The order matters: later steps override earlier ones, and the mode must be
 * settled before channel, count, target and duration are checked. The first problem ends apply,
 * with its reason in error.
 */
#include "CliSettings.h"

#include "LimitsText.h"
#include "ProfileFolder.h"
#include "config/FaceConfig.h"
#include "language/LanguageControl.h"
#include "rf_test/ChannelList.h"
#include "version/Version.h"

namespace {

bool setOne(FaceConfig &cfg, const QString &key, const QString &value, QString &error)
{
    // The key's type is found by which getter answers. An int setting must parse as a whole number
    // within its range: for a range of 0..39, the value 40 is refused. A string setting is taken
    // as is, and a key neither getter knows is refused.
    if (cfg.getIntCfg(key)) {
        const std::optional<int> number = parseCfgInt(value);
        if (!number) {
            error = QString("--set %1 wants a whole number, not '%2'.").arg(key, value);
            return false;
        }
        // The same ranges as a settings file's values.
        const auto range = FaceConfig::getIntRange(key);
        if (range && (*number < range->first || *number > range->second)) {
            error = QString("--set %1=%2 is outside the setting's range %3..%4.")
                        .arg(key)
                        .arg(*number)
                        .arg(range->first)
                        .arg(range->second);
            return false;
        }
        cfg.setIntCfg(key, *number);
        return true;
    }
    if (cfg.getStrCfg(key)) {
        cfg.setStrCfg(key, value);
        return true;
    }
    error = QString("--set: unknown setting '%1'.").arg(key);
    return false;
}

// The channel list of --channels for the test's band, or nothing with the reason in error.
std::optional<QVector<int>> sweepChannels(const QString &text, const CliMode &mode, QString &error)
{
    const QString mode_name = QString::fromLatin1(mode.name);
    if (!mode.channel_key) {
        error = QString("--channels does not apply to %1.").arg(mode_name);
        return std::nullopt;
    }
    // DEV_MODE 0 is the Bluetooth band; any other value is the 2.4G band.
    const ChannelList::Band band =
        mode.dev_mode == 0 ? ChannelList::Band::Bluetooth : ChannelList::Band::Rf24g;
    const ChannelList::Parsed parsed = ChannelList::parse(text, band);
    if (!parsed.ok()) {
        // The reason is given in English whatever the run's language, like the other errors here.
        const LanguageControl english(LGM_EN);
        error = QString("--channels '%1': %2 %3 (%4: %5)")
                    .arg(text, english.getStr(QString::fromLatin1(parsed.error_key)), parsed.item,
                         mode_name, ChannelList::rangeText(band));
        return std::nullopt;
    }
    return parsed.channels;
}

bool isOpenEnded(FaceConfig &cfg, const CliMode &mode)
{
    const QString name = QString::fromLatin1(mode.name);
    // With a count setting, a count of 0 means the run has no end (a count of 5 means it does).
    // Modes without one have no end, except 24g-rx.
    if (mode.count_key) {
        return cfg.getIntCfg(mode.count_key).value_or(0) == 0;
    }
    return name != "24g-rx";
}

} // namespace

QString CliSettings::profileFile(const QString &name)
{
    return ProfileFolder(ProfileFolder::pathBeside(Version().name + QStringLiteral(".temp")))
        .filePath(name);
}

std::optional<CliTest> CliSettings::apply(const CliRequest &request, QString &error)
{
    // The reset makes every value the file and options leave alone a default, not what the store
    // held before.
    FaceConfig::resetToDefaults();
    FaceConfig cfg;
    // A profile replaces --config: its file is the one read.
    const QString config_file =
        request.profile.isEmpty() ? request.config_file : profileFile(request.profile);
    if (!request.profile.isEmpty() && config_file.isEmpty()) {
        error = QString("'%1' is not a profile name.").arg(request.profile);
        return std::nullopt;
    }
    if (!config_file.isEmpty()) {
        // Unlike the window, which mends what it can, a run takes the file whole or not at
        // all: a line it cannot read or a value out of range would run another test.
        const ConfigReadReport report = cfg.readConfig(config_file, LimitsText::keys());
        if (report.first_problem) {
            error = QString("Cannot use the settings file %1")
                        .arg(report.first_problem.text(LanguageControl(LGM_EN)));
            return std::nullopt;
        }
    }
    for (const auto &[key, value] : request.set_values) {
        if (!setOne(cfg, key, value, error)) {
            return std::nullopt;
        }
    }

    if (!request.mode.isEmpty()) {
        // named is used unchecked, so request.mode must already be a name CliModes::find knows.
        const CliMode *named = CliModes::find(request.mode);
        cfg.setIntCfg(FACE_I_DEV_MODE, named->dev_mode);
        cfg.setIntCfg(named->t_mode_key, named->t_mode);
    }
    // The mode is read back from the store, so --mode, a --set or the file select it alike. A
    // missing T_MODE becomes -1, which makes fromSettings fail below.
    const int dev_mode = cfg.getIntCfg(FACE_I_DEV_MODE).value_or(0);
    const char *t_mode_key = dev_mode == 0 ? FACE_I_BLUETOOTH_T_MODE : FACE_I_RF_24G_T_MODE;
    CliTest test;
    test.mode = CliModes::fromSettings(dev_mode, cfg.getIntCfg(t_mode_key).value_or(-1));
    if (!test.mode) {
        error = "The settings select no test mode (DEV_MODE and its T_MODE).";
        return std::nullopt;
    }
    const CliMode &mode = *test.mode;
    const QString mode_name = QString::fromLatin1(mode.name);

    if (request.channel) {
        // With a max_channel of 39, --channel 40 is refused.
        if (!mode.channel_key || *request.channel > mode.max_channel) {
            error = mode.channel_key
                        ? QString("--channel of %1 is 0..%2.").arg(mode_name).arg(mode.max_channel)
                        : QString("--channel does not apply to %1.").arg(mode_name);
            return std::nullopt;
        }
        cfg.setIntCfg(mode.channel_key, *request.channel);
    }
    if (!request.channels.isEmpty()) {
        if (request.channel) {
            error = "--channel and --channels exclude each other.";
            return std::nullopt;
        }
        const std::optional<QVector<int>> channels = sweepChannels(request.channels, mode, error);
        if (!channels) {
            return std::nullopt;
        }
        test.sweep_channels = *channels;
    }
    if (request.count) {
        if (!mode.count_key) {
            error = QString("--count does not apply to %1.").arg(mode_name);
            return std::nullopt;
        }
        cfg.setIntCfg(mode.count_key, *request.count);
    }
    if (request.target) {
        if (mode_name != "24g-rx") {
            error = QString("--target does not apply to %1.").arg(mode_name);
            return std::nullopt;
        }
        cfg.setIntCfg(FACE_I_RF_24G_RX_OBJ, *request.target);
    }

    // This is computed after --count is written, so --count 0 makes a transmit run open-ended
    // before --duration is judged.
    test.open_ended = isOpenEnded(cfg, mode);
    // On 24g-rx the value becomes RX_WAIT in seconds. On an open-ended sweep it is the dwell per
    // channel (--duration 3 gives 3000 ms). On another open-ended run it is the run time. On a
    // counted run it is refused.
    if (request.duration_s) {
        if (mode_name == "24g-rx") {
            cfg.setIntCfg(FACE_I_RF_24G_RX_WAIT, *request.duration_s);
        } else if (test.open_ended && !test.sweep_channels.isEmpty()) {
            test.sweep_dwell_ms = *request.duration_s * 1000;
        } else if (test.open_ended) {
            test.run_time_s = request.duration_s;
        } else {
            error = QString("--duration does not apply to a counted %1.").arg(mode_name);
            return std::nullopt;
        }
    }

    // The board ids and filter go in last, so they override the file and any --set of the same
    // keys.
    if (request.vid) {
        cfg.setIntCfg(FACE_I_USB_VID, *request.vid);
    }
    if (request.pid) {
        cfg.setIntCfg(FACE_I_USB_PID, *request.pid);
    }
    if (request.filter) {
        cfg.setStrCfg(FACE_S_USB_FILTER, *request.filter);
    }
    return test;
}

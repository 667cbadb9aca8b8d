#include "SweepFile.h"

#include "KeyValueFile.h"
#include "config/FaceConfig.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char SWEEP_ENABLED[] = "SWEEP_ENABLED";
constexpr char SWEEP_BT_CHANNELS[] = "SWEEP_BT_CHANNELS";
constexpr char SWEEP_24G_CHANNELS[] = "SWEEP_24G_CHANNELS";
constexpr char SWEEP_DWELL_MS[] = "SWEEP_DWELL_MS";

std::optional<QString> value(const QHash<QString, QString> &values, const char *key)
{
    const auto it = values.find(QString::fromLatin1(key));
    return it == values.end() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace

QString SweepFile::pathBeside(const QString &settings_path)
{
    return QFileInfo(settings_path)
        .absoluteDir()
        .filePath(QStringLiteral("VorlinUsbDeviceRFTool.sweep"));
}

bool SweepFile::load(const QString &path, SweepSettings &settings)
{
    const auto values = KeyValueFile::read(path);
    if (!values) {
        return false;
    }
    if (const auto enabled = value(*values, SWEEP_ENABLED)) {
        if (const auto v = parseCfgInt(*enabled)) {
            settings.enabled = *v != 0;
        }
    }
    if (const auto text = value(*values, SWEEP_BT_CHANNELS)) {
        settings.bt_channels = *text;
    }
    if (const auto text = value(*values, SWEEP_24G_CHANNELS)) {
        settings.rf24g_channels = *text;
    }
    if (const auto dwell = value(*values, SWEEP_DWELL_MS)) {
        const auto v = parseCfgInt(*dwell);
        if (v && *v >= SweepSettings::MIN_DWELL_MS && *v <= SweepSettings::MAX_DWELL_MS) {
            settings.dwell_ms = *v;
        }
    }
    return true;
}

bool SweepFile::save(const QString &path, const SweepSettings &settings)
{
    return KeyValueFile::write(path, {
                                         {SWEEP_ENABLED, QString::number(settings.enabled ? 1 : 0)},
                                         {SWEEP_BT_CHANNELS, settings.bt_channels},
                                         {SWEEP_24G_CHANNELS, settings.rf24g_channels},
                                         {SWEEP_DWELL_MS, QString::number(settings.dwell_ms)},
                                     });
}

#include "LimitsFile.h"

#include "KeyValueFile.h"
#include "config/FaceConfig.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString text(const std::optional<int> &v)
{
    return v ? QString::number(*v) : QString();
}

QString text(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'g', 10) : QString();
}

KeyValueFile::Lines lines(const TestLimits &l)
{
    return {
        {LIMIT_BT_RX_MIN_COUNT, text(l.bt_rx_min_count)},
        {LIMIT_BT_RX_EXPECTED, text(l.bt_rx_expected)},
        {LIMIT_BT_RX_MAX_PER, text(l.bt_rx_max_per_percent)},
        {LIMIT_BT_RX_RSSI_MIN, text(l.bt_rx_rssi_min)},
        {LIMIT_BT_RX_RSSI_MAX, text(l.bt_rx_rssi_max)},
        {LIMIT_24G_RX_MIN_PERCENT, text(l.rf24g_rx_min_percent)},
        {LIMIT_TX_END_REPORT, QString::number(l.tx_end_report_required ? 1 : 0)},
    };
}

void take(const QHash<QString, QString> &values, const char *key, std::optional<int> &field)
{
    const auto it = values.find(QString::fromLatin1(key));
    if (it == values.end()) {
        return;
    }
    if (it->isEmpty()) {
        field.reset();
    } else if (const auto v = parseCfgInt(*it)) {
        field = v;
    }
}

void take(const QHash<QString, QString> &values, const char *key, std::optional<double> &field)
{
    const auto it = values.find(QString::fromLatin1(key));
    if (it == values.end()) {
        return;
    }
    bool ok = false;
    const double v = it->trimmed().toDouble(&ok);
    if (it->isEmpty()) {
        field.reset();
    } else if (ok) {
        field = v;
    }
}

} // namespace

QString LimitsFile::pathBeside(const QString &settings_path)
{
    return QFileInfo(settings_path)
        .absoluteDir()
        .filePath(QStringLiteral("VorlinUsbDeviceRFTool.limits"));
}

bool LimitsFile::load(const QString &path, TestLimits &limits)
{
    const auto values = KeyValueFile::read(path);
    if (!values) {
        return false;
    }
    take(*values, LIMIT_BT_RX_MIN_COUNT, limits.bt_rx_min_count);
    take(*values, LIMIT_BT_RX_EXPECTED, limits.bt_rx_expected);
    take(*values, LIMIT_BT_RX_MAX_PER, limits.bt_rx_max_per_percent);
    take(*values, LIMIT_BT_RX_RSSI_MIN, limits.bt_rx_rssi_min);
    take(*values, LIMIT_BT_RX_RSSI_MAX, limits.bt_rx_rssi_max);
    take(*values, LIMIT_24G_RX_MIN_PERCENT, limits.rf24g_rx_min_percent);
    std::optional<int> tx_end;
    take(*values, LIMIT_TX_END_REPORT, tx_end);
    if (tx_end) {
        limits.tx_end_report_required = *tx_end != 0;
    }
    return true;
}

bool LimitsFile::save(const QString &path, const TestLimits &limits)
{
    return KeyValueFile::write(path, lines(limits));
}

bool LimitsFile::appendToConfig(const QString &config_path, const TestLimits &limits)
{
    return KeyValueFile::append(config_path, lines(limits));
}

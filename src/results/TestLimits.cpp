#include "TestLimits.h"

#include "rf_test/RunResult.h"

#include <algorithm>

namespace {

Verdict fail(const char *limit, const QString &detail)
{
    return Verdict{Verdict::Kind::Fail, QString::fromLatin1(limit), detail};
}

// Percentages are compared with a little slack, so that 1038 of 1500 (PER 30.8 % up to
// rounding) meets a 30.8 % limit.
constexpr double kPercentSlack = 1e-9;

QString number(double value)
{
    return QString::number(value, 'f', 1);
}

// Collects whether any limit applied and the first one missed.
class Judgement
{
public:
    void check(const char *limit, bool passed, const QString &detail)
    {
        applied = true;
        if (!passed && !failed) {
            failed = fail(limit, detail);
        }
    }
    Verdict verdict() const
    {
        if (failed) {
            return *failed;
        }
        return Verdict{applied ? Verdict::Kind::Pass : Verdict::Kind::NoLimits, {}, {}};
    }

private:
    bool applied = false;
    std::optional<Verdict> failed;
};

} // namespace

Verdict TestLimits::judge(const RunResult &run) const
{
    if (run.outcome == RunResult::Outcome::Failed) {
        QString detail = run.failed_step;
        if (!run.reason.isEmpty()) {
            detail += (detail.isEmpty() ? QString() : QStringLiteral(": ")) + run.reason;
        }
        return fail(VERDICT_OUTCOME, detail);
    }

    const bool bluetooth = run.family == RunResult::Family::Bluetooth;
    const bool receive = bluetooth ? run.mode == 1 : run.mode == 3;
    const bool transmit = bluetooth ? run.mode == 0 : run.mode == 2;
    Judgement j;

    if (bluetooth && receive) {
        const QString count = run.rx_count ? QString::number(*run.rx_count) : QStringLiteral("-");
        if (bt_rx_min_count) {
            j.check(LIMIT_BT_RX_MIN_COUNT, run.rx_count && *run.rx_count >= *bt_rx_min_count,
                    QStringLiteral("received %1, minimum %2").arg(count).arg(*bt_rx_min_count));
        }
        if (bt_rx_expected && *bt_rx_expected > 0 && bt_rx_max_per_percent) {
            std::optional<double> per;
            if (run.rx_count) {
                per = std::max(0.0, 1.0 - double(*run.rx_count) / double(*bt_rx_expected)) * 100;
            }
            j.check(LIMIT_BT_RX_MAX_PER, per && *per <= *bt_rx_max_per_percent + kPercentSlack,
                    QStringLiteral("PER %1 %, maximum %2 % (%3 of %4 received)")
                        .arg(per ? number(*per) : QStringLiteral("-"))
                        .arg(number(*bt_rx_max_per_percent))
                        .arg(count)
                        .arg(*bt_rx_expected));
        }
        const QString rssi = run.rssi_dbm ? QString::number(*run.rssi_dbm) : QStringLiteral("-");
        if (bt_rx_rssi_min) {
            j.check(LIMIT_BT_RX_RSSI_MIN, run.rssi_dbm && *run.rssi_dbm >= *bt_rx_rssi_min,
                    QStringLiteral("RSSI %1 dBm, minimum %2 dBm").arg(rssi).arg(*bt_rx_rssi_min));
        }
        if (bt_rx_rssi_max) {
            j.check(LIMIT_BT_RX_RSSI_MAX, run.rssi_dbm && *run.rssi_dbm <= *bt_rx_rssi_max,
                    QStringLiteral("RSSI %1 dBm, maximum %2 dBm").arg(rssi).arg(*bt_rx_rssi_max));
        }
    } else if (!bluetooth && receive && rf24g_rx_min_percent) {
        std::optional<double> percent = run.rx_percent;
        if (!percent && run.rx_count && run.rx_target && *run.rx_target > 0) {
            percent = double(*run.rx_count) * 100.0 / double(*run.rx_target);
        }
        j.check(LIMIT_24G_RX_MIN_PERCENT,
                percent && *percent + kPercentSlack >= *rf24g_rx_min_percent,
                QStringLiteral("received %1 %, minimum %2 %")
                    .arg(percent ? number(*percent) : QStringLiteral("-"))
                    .arg(number(*rf24g_rx_min_percent)));
    } else if (transmit && tx_end_report_required && run.tx_packets && *run.tx_packets > 0) {
        j.check(LIMIT_TX_END_REPORT, run.tx_end_report.value_or(false),
                QStringLiteral("no end report after %1 packets").arg(*run.tx_packets));
    }
    return j.verdict();
}

bool TestLimits::operator==(const TestLimits &other) const
{
    return bt_rx_min_count == other.bt_rx_min_count && bt_rx_expected == other.bt_rx_expected &&
           bt_rx_max_per_percent == other.bt_rx_max_per_percent &&
           bt_rx_rssi_min == other.bt_rx_rssi_min && bt_rx_rssi_max == other.bt_rx_rssi_max &&
           rf24g_rx_min_percent == other.rf24g_rx_min_percent &&
           tx_end_report_required == other.tx_end_report_required;
}

#include "TestLimits.h"

#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "rf_test/RunResult.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

Verdict fail(const char *limit, const QString &detail)
{
    return Verdict{Verdict::Kind::Fail, QString::fromLatin1(limit), detail};
}

// Percentages are compared with a little slack, so that 1038 of 1500 (PER 30.8 % up to
// rounding) meets a 30.8 % limit.
constexpr double kPercentSlack = 1e-9;

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// A measured value and its limit with the decimals the limit needs to be read exactly (one at
// least), and more where the value differs from it but would read the same: "30.87" against
// "30.85", never "30.9" against "30.9".
std::pair<QString, QString> valueAndLimit(const std::optional<double> &value, double limit)
{
    constexpr int MOST_LIMIT_DECIMALS = 6;
    constexpr int MOST_DECIMALS = 10;
    int decimals = 1;
    while (decimals < MOST_LIMIT_DECIMALS && number(limit, decimals).toDouble() != limit) {
        ++decimals;
    }
    if (value && std::abs(*value - limit) > kPercentSlack) {
        while (decimals < MOST_DECIMALS && number(*value, decimals) == number(limit, decimals)) {
            ++decimals;
        }
    }
    return {value ? number(*value, decimals) : QStringLiteral("-"), number(limit, decimals)};
}

// A detail text in the language the user reads: the window's, or on the command line the
// settings'; English where there is none (a program without texts of its own).
QString detailText(const char *key)
{
    if (gol::language != nullptr) {
        return gol::language->getStr(QString::fromLatin1(key));
    }
    return LanguageControl(LGM_EN).getStr(QString::fromLatin1(key));
}

// The packets a counted transmission asked for (0: transmission without end).
int requestedPackets(const RunResult &run)
{
    const char *key = run.family == RunResult::Family::Bluetooth ? FACE_I_BLUETOOTH_TX_PK_N
                                                                 : FACE_I_RF_24G_TX_COUNT;
    return run.parameters.value(QString::fromLatin1(key)).toInt();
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
            j.check(
                LIMIT_BT_RX_MIN_COUNT, run.rx_count && *run.rx_count >= *bt_rx_min_count,
                detailText(view_str::RES_DETAIL_MIN_COUNT_STR).arg(count).arg(*bt_rx_min_count));
        }
        if (bt_rx_expected && *bt_rx_expected > 0 && bt_rx_max_per_percent) {
            std::optional<double> per;
            if (run.rx_count) {
                per = std::max(0.0, 1.0 - double(*run.rx_count) / double(*bt_rx_expected)) * 100;
            }
            const auto [per_text, limit_text] = valueAndLimit(per, *bt_rx_max_per_percent);
            j.check(LIMIT_BT_RX_MAX_PER, per && *per <= *bt_rx_max_per_percent + kPercentSlack,
                    detailText(view_str::RES_DETAIL_MAX_PER_STR)
                        .arg(per_text, limit_text, count, QString::number(*bt_rx_expected)));
        }
        const QString rssi = run.rssi_dbm ? QString::number(*run.rssi_dbm) : QStringLiteral("-");
        if (bt_rx_rssi_min) {
            j.check(LIMIT_BT_RX_RSSI_MIN, run.rssi_dbm && *run.rssi_dbm >= *bt_rx_rssi_min,
                    detailText(view_str::RES_DETAIL_RSSI_MIN_STR).arg(rssi).arg(*bt_rx_rssi_min));
        }
        if (bt_rx_rssi_max) {
            j.check(LIMIT_BT_RX_RSSI_MAX, run.rssi_dbm && *run.rssi_dbm <= *bt_rx_rssi_max,
                    detailText(view_str::RES_DETAIL_RSSI_MAX_STR).arg(rssi).arg(*bt_rx_rssi_max));
        }
    } else if (!bluetooth && receive && rf24g_rx_min_percent) {
        std::optional<double> percent = run.rx_percent;
        if (!percent && run.rx_count && run.rx_target && *run.rx_target > 0) {
            percent = double(*run.rx_count) * 100.0 / double(*run.rx_target);
        }
        const auto [percent_text, limit_text] = valueAndLimit(percent, *rf24g_rx_min_percent);
        j.check(LIMIT_24G_RX_MIN_PERCENT,
                percent && *percent + kPercentSlack >= *rf24g_rx_min_percent,
                detailText(view_str::RES_DETAIL_MIN_PERCENT_STR).arg(percent_text, limit_text));
    } else if (transmit && tx_end_report_required && requestedPackets(run) > 0) {
        // tx_packets holds what the board reported: nothing when its end report did not come.
        j.check(LIMIT_TX_END_REPORT, run.tx_end_report.value_or(false),
                detailText(view_str::RES_DETAIL_TX_END_STR).arg(requestedPackets(run)));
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

#include "RxPercent.h"

#include <cmath>

namespace {

constexpr double kScale = 1000.0; // 10^DECIMALS

} // namespace

std::optional<double> RxPercent::of(int count, int target)
{
    if (target <= 0) {
        return std::nullopt;
    }
    // count × 100 × 1000 is exact in a double for every count the board can report.
    return std::round(static_cast<double>(count) * 100.0 * kScale / target) / kScale;
}

double RxPercent::rounded(double percent)
{
    return std::round(percent * kScale) / kScale;
}

QString RxPercent::text(double percent)
{
    QString number = QString::number(rounded(percent), 'f', DECIMALS);
    while (number.endsWith(QLatin1Char('0'))) {
        number.chop(1);
    }
    if (number.endsWith(QLatin1Char('.'))) {
        number.chop(1);
    }
    return number;
}

#pragma once

#include <QString>

#include <optional>

// The 2.4G received percentage, count / target × 100, rounded to 0.001 %: one packet of the
// largest target (100000). The log, the records and every export show this one value, so a
// count of 1009 of 1000 reads 100.9 and never as a binary remainder (100.89999999999999).
class RxPercent
{
public:
    static constexpr int DECIMALS = 3;

    // Nothing for a target of 0 or less.
    static std::optional<double> of(int count, int target);
    // A percentage rounded to DECIMALS places (also one read from an older record).
    static double rounded(double percent);
    // Plain notation without trailing zeros: "100", "99.9", "33.333", "0.007".
    static QString text(double percent);
};

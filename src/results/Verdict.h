#pragma once

#include <QString>

#include <optional>

// The judgement of one run against the limits.
struct Verdict
{
    enum class Kind
    {
        NoLimits = 0, // no limit applies to the run's mode
        Pass = 1,
        Fail = 2,
    };

    Kind kind = Kind::NoLimits;
    // The key of the first limit the run missed (a LIMIT_ key), or VERDICT_OUTCOME when the run
    // itself failed; empty unless kind is Fail.
    QString failed_limit;
    // What was measured against what, in plain words ("PER 32.0 % > 30.8 %").
    QString detail;

    // Stable names used in the databases and exports: "pass", "fail", "no-limits".
    static QString kindName(Kind kind)
    {
        switch (kind) {
        case Kind::Pass:
            return QStringLiteral("pass");
        case Kind::Fail:
            return QStringLiteral("fail");
        case Kind::NoLimits:
            break;
        }
        return QStringLiteral("no-limits");
    }
    static std::optional<Kind> kindFromName(const QString &name)
    {
        for (Kind k : {Kind::NoLimits, Kind::Pass, Kind::Fail}) {
            if (kindName(k) == name) {
                return k;
            }
        }
        return std::nullopt;
    }
};

// failed_limit of a run that did not complete (the board failed a step).
inline constexpr char VERDICT_OUTCOME[] = "OUTCOME";

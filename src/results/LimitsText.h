#pragma once

#include "TestLimits.h"

#include <QString>
#include <QStringList>

// The limits as text, as the limits file, configuration files and the limits dialog hold them:
// one key per limit, a value in a fixed syntax within the limit's range, an empty value for no
// limit. Whole numbers are decimal digits with an optional sign; percentages are decimal
// digits with an optional fraction after a point ("30.8"). Nothing else is a value: no
// thousands separator, decimal comma, "%" sign, exponent, "nan" or "inf".
class LimitsText
{
public:
    // The keys in file order.
    static const QStringList &keys();

    // Sets the limit under key from text (empty: no limit). Null when it was taken; otherwise
    // the text key of what is wrong, with the offending part in detail, and limits unchanged.
    static const char *set(TestLimits &limits, const QString &key, const QString &text,
                           QString &detail);
    // The value of the limit under key as it is written (every digit a double needs to read
    // back the same; empty for no limit).
    static QString get(const TestLimits &limits, const QString &key);

    // Limits that contradict each other: the text key of why, and the keys involved.
    struct Contradiction
    {
        const char *reason_key = nullptr;
        QStringList keys;

        explicit operator bool() const { return reason_key != nullptr; }
    };
    static Contradiction contradiction(const TestLimits &limits);
};

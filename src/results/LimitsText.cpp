/*
 * Parses and prints the limits through one table of fields, each tying a key to its kind, its
 * allowed range and the TestLimits member it sets. set() and get() find the field by key and
 * branch on its kind. keys() lists the table in order, and contradiction() checks limits that are
 * valid alone but not together.
 */
#include "LimitsText.h"

#include "language/view_str.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

enum class Kind
{
    Count,   // a whole number within the range
    Percent, // a decimal number within the range
    Flag,    // 0 or 1
};

// A Count field reaches its int member through whole and a Percent field its double member through
// percent. The Flag field has neither, and set() and get() test for it before any pointer is used.
struct Field
{
    const char *key;
    Kind kind;
    int min;
    int max;
    std::optional<int> TestLimits::*whole;
    std::optional<double> TestLimits::*percent;
};

// File order. Counts are what the board reports in 16 bits; RSSI a signed byte in dBm.
const Field kFields[] = {
    {LIMIT_BT_RX_MIN_COUNT, Kind::Count, 0, 65535, &TestLimits::bt_rx_min_count, nullptr},
    {LIMIT_BT_RX_EXPECTED, Kind::Count, 1, 65535, &TestLimits::bt_rx_expected, nullptr},
    {LIMIT_BT_RX_MAX_PER, Kind::Percent, 0, 100, nullptr, &TestLimits::bt_rx_max_per_percent},
    {LIMIT_BT_RX_RSSI_MIN, Kind::Count, -128, 127, &TestLimits::bt_rx_rssi_min, nullptr},
    {LIMIT_BT_RX_RSSI_MAX, Kind::Count, -128, 127, &TestLimits::bt_rx_rssi_max, nullptr},
    {LIMIT_24G_RX_MIN_PERCENT, Kind::Percent, 0, 100, nullptr, &TestLimits::rf24g_rx_min_percent},
    {LIMIT_TX_END_REPORT, Kind::Flag, 0, 1, nullptr, nullptr},
};

const Field *fieldOf(const QString &key)
{
    for (const Field &f : kFields) {
        if (key == QLatin1String(f.key)) {
            return &f;
        }
    }
    return nullptr;
}

// For an RSSI minimum given as "-129", the detail is the key, then "=-129", then "(-128..127)".
QString rangeDetail(const Field &f, const QString &text)
{
    return QStringLiteral("%1=%2 (%3..%4)").arg(QLatin1String(f.key), text).arg(f.min).arg(f.max);
}

} // namespace

const QStringList &LimitsText::keys()
{
    // Built on the first call and kept, in the table's order.
    static const QStringList all = [] {
        QStringList list;
        for (const Field &f : kFields) {
            list << QString::fromLatin1(f.key);
        }
        return list;
    }();
    return all;
}

const char *LimitsText::set(TestLimits &limits, const QString &key, const QString &text,
                            QString &detail)
{
    const Field *f = fieldOf(key);
    if (f == nullptr) {
        detail = key;
        return view_str::FILE_UNKNOWN_KEY_STR;
    }
    const QString value = text.trimmed();
    // The value is trimmed first, and an empty one clears the limit: the flag becomes false and a
    // number becomes unset.
    if (value.isEmpty()) {
        if (f->kind == Kind::Flag) {
            limits.tx_end_report_required = false;
        } else if (f->whole != nullptr) {
            (limits.*(f->whole)).reset();
        } else {
            (limits.*(f->percent)).reset();
        }
        return nullptr;
    }
    static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+(\\.[0-9]+)?\\z"));
    if (f->kind == Kind::Percent) {
        if (!decimal.match(value).hasMatch()) {
            detail = QStringLiteral("%1=%2").arg(key, value);
            return view_str::LIMIT_NOT_NUMBER_STR;
        }
        // The pattern has already ruled out commas, exponents and words, so the C locale reads the
        // point as the decimal separator whatever the system locale is.
        const double number = QLocale::c().toDouble(value);
        if (!(number >= f->min && number <= f->max)) {
            detail = rangeDetail(*f, value);
            return view_str::FILE_OUT_OF_RANGE_STR;
        }
        limits.*(f->percent) = number;
        return nullptr;
    }
    if (!whole.match(value).hasMatch()) {
        detail = QStringLiteral("%1=%2").arg(key, value);
        return f->kind == Kind::Flag ? view_str::FILE_NOT_FLAG_STR : view_str::FILE_NOT_INTEGER_STR;
    }
    bool fits = false;
    // toLongLong reports overflow through fits, so a run of digits too long for 64 bits is refused
    // as out of range instead of wrapping.
    const qlonglong number = value.toLongLong(&fits);
    if (!fits || number < f->min || number > f->max) {
        detail = rangeDetail(*f, value);
        // A flag of "2" passes the pattern but fails the range, and is reported as not a flag
        // rather than as out of range.
        return f->kind == Kind::Flag ? view_str::FILE_NOT_FLAG_STR
                                     : view_str::FILE_OUT_OF_RANGE_STR;
    }
    if (f->kind == Kind::Flag) {
        limits.tx_end_report_required = number != 0;
    } else {
        limits.*(f->whole) = int(number);
    }
    return nullptr;
}

QString LimitsText::get(const TestLimits &limits, const QString &key)
{
    const Field *f = fieldOf(key);
    if (f == nullptr) {
        return QString();
    }
    // The flag always prints "0" or "1", never empty, so the file always holds an explicit value
    // for it.
    if (f->kind == Kind::Flag) {
        return QString::number(limits.tx_end_report_required ? 1 : 0);
    }
    if (f->whole != nullptr) {
        const std::optional<int> &v = limits.*(f->whole);
        return v ? QString::number(*v) : QString();
    }
    const std::optional<double> &v = limits.*(f->percent);
    // The shortest text that reads back as the same double, without an exponent.
    return v ? QString::number(*v, 'f', QLocale::FloatingPointShortest) : QString();
}

LimitsText::Contradiction LimitsText::contradiction(const TestLimits &limits)
{
    // Only the first contradiction found is returned. A PER limit without an expected count is
    // refused, and equal RSSI bounds are accepted.
    if (limits.bt_rx_max_per_percent && !limits.bt_rx_expected) {
        return {
            view_str::LIMIT_PER_NEEDS_EXPECTED_STR,
            {QString::fromLatin1(LIMIT_BT_RX_MAX_PER), QString::fromLatin1(LIMIT_BT_RX_EXPECTED)}};
    }
    if (limits.bt_rx_rssi_min && limits.bt_rx_rssi_max &&
        *limits.bt_rx_rssi_min > *limits.bt_rx_rssi_max) {
        return {
            view_str::LIMIT_RSSI_INVERTED_STR,
            {QString::fromLatin1(LIMIT_BT_RX_RSSI_MIN), QString::fromLatin1(LIMIT_BT_RX_RSSI_MAX)}};
    }
    return {};
}

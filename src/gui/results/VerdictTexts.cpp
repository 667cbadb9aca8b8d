/*
 * Maps a verdict kind, or the key of a failed limit, to its text through gol::text, and maps a
 * kind to its display colour. In kindText and color, NoLimits and any value outside the enum share
 * the final return.
 */
#include "VerdictTexts.h"

#include "TestLimits.h"
#include "gol/gol.h"
#include "language/view_str.h"

QString VerdictTexts::kindText(Verdict::Kind kind)
{
    // NoLimits breaks out of the switch so that it and any unlisted value reach the same fallback
    // return below.
    switch (kind) {
    case Verdict::Kind::Pass:
        return gol::text(view_str::RES_PASS_STR);
    case Verdict::Kind::Fail:
        return gol::text(view_str::RES_FAIL_STR);
    case Verdict::Kind::NoLimits:
        break;
    }
    return gol::text(view_str::RES_NO_LIMITS_STR);
}

QString VerdictTexts::limitText(const QString &limit_key)
{
    // Each limit key is paired with the text id of its label. The scan is linear, compares keys as
    // Latin-1, and the first match wins.
    static const std::pair<const char *, const char *> names[] = {
        {LIMIT_BT_RX_MIN_COUNT, view_str::RES_LIMIT_MIN_COUNT_STR},
        {LIMIT_BT_RX_MAX_PER, view_str::RES_LIMIT_MAX_PER_STR},
        {LIMIT_BT_RX_RSSI_MIN, view_str::RES_LIMIT_RSSI_MIN_STR},
        {LIMIT_BT_RX_RSSI_MAX, view_str::RES_LIMIT_RSSI_MAX_STR},
        {LIMIT_24G_RX_MIN_PERCENT, view_str::RES_LIMIT_MIN_PERCENT_STR},
        {LIMIT_TX_END_REPORT, view_str::RES_LIMIT_TX_END_STR},
        {VERDICT_OUTCOME, view_str::RES_RUN_FAILED_STR},
    };
    for (const auto &[key, text] : names) {
        if (limit_key == QLatin1String(key)) {
            return gol::text(text);
        }
    }
    // An unknown key is shown as the raw key, so a limit missing from the table still reads as
    // something instead of blank.
    return limit_key;
}

QColor VerdictTexts::color(Verdict::Kind kind)
{
    switch (kind) {
    case Verdict::Kind::Pass:
        return QColor(0, 200, 0);
    case Verdict::Kind::Fail:
        return QColor(200, 0, 0);
    case Verdict::Kind::NoLimits:
        break;
    }
    return QColor(150, 150, 150);
}

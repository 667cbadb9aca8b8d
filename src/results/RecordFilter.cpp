/*
 * Carries out RecordFilter in memory. textColumns() lists the fields matched by part of their
 * text, orderColumn() falls back to start_time for names that are not stored columns, and
 * matches() tests one record against the time range, verdict and text parts.
 */
#include "RecordFilter.h"

#include "RecordFields.h"

const QVector<RecordFilter::TextColumn> &RecordFilter::textColumns()
{
    static const QVector<TextColumn> columns = {{"mac", &RecordFilter::mac}};
    return columns;
}

QString RecordFilter::orderColumn() const
{
    return RecordFields::names().contains(order_by) ? order_by : QStringLiteral("start_time");
}

bool RecordFilter::matches(const ResultRecord &record) const
{
    const QDateTime start = record.run.start_time;
    // The range is half-open: a start equal to to is excluded.
    if ((from.isValid() && start < from) || (to.isValid() && start >= to)) {
        return false;
    }
    if (verdict && record.verdict.kind != *verdict) {
        return false;
    }
    const QVariantList values = RecordFields::values(record);
    for (const TextColumn &text : textColumns()) {
        // A pointer to member picks the filter's text; an empty part skips that column.
        const QString &part = this->*text.part;
        const int index = RecordFields::names().indexOf(QLatin1String(text.column));
        if (!part.isEmpty() && !values[index].toString().contains(part, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

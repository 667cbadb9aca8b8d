/*
 * A table model over result records, fetched from AsyncResultStore one page at a time. ask sends
 * the first-page query and keeps its id. showPage matches each reply to first_query or more_query
 * and ignores replies to queries that a newer one has replaced. fetchMore asks for the next page
 * at the current row count as the view scrolls. addRecord inserts a live record where the order
 * allows and re-queries otherwise. total_records is -1 while the total is unknown. sort maps a
 * column to its stored column and asks again.
 */
#include "RecordTableModel.h"

#include "VerdictTexts.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "rf_test/RxPercent.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace {

// The stored column each table column is ordered by.
const char *const kOrderColumns[RecordTableModel::COL_COUNT] = {
    "start_time",    "mac",      "verdict", "mode_name",
    "frequency_mhz", "rx_count", "verdict", "verdict_detail"};

// Joins only the measurements present: an Rx count of 950 and an RSSI of -60 give "Rx 950, RSSI
// -60 dBm"; the text is empty when there are none.
QString measuredText(const RunResult &run)
{
    QStringList parts;
    if (run.rx_count) {
        parts << QStringLiteral("Rx %1").arg(*run.rx_count);
    }
    if (run.rx_percent) {
        parts << RxPercent::text(*run.rx_percent) + QStringLiteral(" %");
    }
    if (run.rssi_dbm) {
        parts << QStringLiteral("RSSI %1 dBm").arg(*run.rssi_dbm);
    }
    if (run.tx_packets) {
        parts << QStringLiteral("Tx %1").arg(*run.tx_packets);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

RecordTableModel::RecordTableModel(AsyncResultStore &store, QObject *parent)
    : QAbstractTableModel(parent), store(store)
{
    connect(&store, &AsyncResultStore::queried, this, &RecordTableModel::showPage);
}

void RecordTableModel::setFilter(const RecordFilter &filter)
{
    // -1 marks the total as unknown until the last page arrives or setTotal is called.
    total_records = -1;
    ask(filter);
}

void RecordTableModel::setTotal(int total)
{
    // After the last page the row count is exact; before it the total is at least the rows
    // fetched, so a total of 100 with 150 rows gives 150.
    total_records = at_end ? int(rows.size()) : std::max(total, int(rows.size()));
}

void RecordTableModel::ask(const RecordFilter &filter)
{
    current = filter;
    // A new first_query id replaces the old one, and clearing more_query makes a late page from
    // the old filter match neither id.
    more_query = 0;
    first_query = store.query(current, 0, kPageRows);
}

void RecordTableModel::showPage(int query, const AsyncResultStore::Page &page)
{
    // A short page is the last one; a failed query ends the fetching too.
    const bool last = !page.ok || page.records.size() < kPageRows;
    if (query == first_query) {
        first_query = 0;
        beginResetModel();
        rows = page.records;
        at_end = last;
        if (at_end) {
            total_records = rows.size();
        }
        disagreeing = page.disagreeing;
        endResetModel();
        emit loaded();
    } else if (query == more_query && page.offset == rows.size()) {
        more_query = 0;
        at_end = last;
        if (!page.records.isEmpty()) {
            // The new rows go after the existing ones; the range is inclusive, hence the -1.
            beginInsertRows(QModelIndex(), rows.size(), rows.size() + page.records.size() - 1);
            rows += page.records;
            endInsertRows();
        }
        if (at_end) {
            total_records = rows.size();
        }
    }
}

void RecordTableModel::addRecord(const ResultRecord &record)
{
    // While a query is pending, the record is left to arrive with that query's reply; records
    // outside the filter are ignored.
    if (first_query != 0 || more_query != 0 || !current.matches(record)) {
        return;
    }
    // The total counts the record even when it falls past the fetched rows.
    if (total_records >= 0) {
        ++total_records;
    }
    // One row per board: the board's row changes, wherever it is.
    if (current.orderColumn() != QLatin1String("start_time") || current.latest_per_board) {
        ask(current);
        return;
    }
    // A new record is stored last: after the rows of the same start time.
    const QDateTime start = record.run.start_time;
    // Ascending times 10, 20, 20, 30 with a new 20: the first time > 20 is at index 3, after both
    // 20s. Descending 30, 20, 20, 10: the first time <= 20 is at index 1.
    const auto place =
        current.descending
            ? std::find_if(rows.cbegin(), rows.cend(),
                           [&start](const ResultRecord &r) { return r.run.start_time <= start; })
            : std::find_if(rows.cbegin(), rows.cend(),
                           [&start](const ResultRecord &r) { return r.run.start_time > start; });
    const int row = int(place - rows.cbegin());
    // Past the fetched rows it comes with a later page.
    if (row < rows.size() || at_end) {
        beginInsertRows(QModelIndex(), row, row);
        rows.insert(row, record);
        endInsertRows();
    }
}

bool RecordTableModel::verdictsDisagree(int row) const
{
    // row must be within rows.
    return disagreeing.contains(boardKey(rows[row]));
}

void RecordTableModel::retranslate()
{
    // Header and cell texts depend on the language, so the views fetch all of them again.
    emit headerDataChanged(Qt::Horizontal, 0, COL_COUNT - 1);
    if (!rows.isEmpty()) {
        emit dataChanged(index(0, 0), index(rows.size() - 1, COL_COUNT - 1));
    }
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : rows.size();
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : COL_COUNT;
}

QString RecordTableModel::cellText(const ResultRecord &r, int column) const
{
    switch (column) {
    case COL_TIME:
        // The offset is looked up once per quarter hour, not once per row.
        return offsets.local(r.run.start_time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case COL_MAC:
        return r.run.mac;
    case COL_MODE:
        return r.run.mode_name;
    case COL_FREQ:
        return r.run.frequency_mhz ? QString::number(*r.run.frequency_mhz) : QString();
    case COL_VALUE:
        return measuredText(r.run);
    case COL_VERDICT:
        return VerdictTexts::kindText(r.verdict.kind);
    case COL_BOARD_FLAG:
        return disagreeing.contains(boardKey(r)) ? gol::text(view_str::RES_VERDICTS_DISAGREE_STR)
                                                 : QString();
    case COL_DETAIL:
        return r.verdict.kind == Verdict::Kind::Fail
                   ? VerdictTexts::limitText(r.verdict.failed_limit) + QStringLiteral(": ") +
                         r.verdict.detail
                   : QString();
    default:
        return {};
    }
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size()) {
        return {};
    }
    const ResultRecord &r = rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(r, index.column());
    case Qt::ToolTipRole:
        // The detail column is cut to the window's width.
        return index.column() == COL_DETAIL ? QVariant(cellText(r, COL_DETAIL)) : QVariant();
    case Qt::ForegroundRole:
        if (index.column() == COL_BOARD_FLAG) {
            // A fixed color for the flag column, apart from the verdict colors.
            return QColor(200, 90, 0);
        }
        return index.column() == COL_VERDICT ? QVariant(VerdictTexts::color(r.verdict.kind))
                                             : QVariant();
    case Qt::FontRole:
        if (index.column() == COL_VERDICT || index.column() == COL_BOARD_FLAG) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case COL_TIME:
        return gol::text(view_str::RES_COL_TIME_STR);
    case COL_MAC:
        return QStringLiteral("MAC");
    case COL_MODE:
        return gol::text(view_str::RES_COL_MODE_STR);
    case COL_FREQ:
        return gol::text(view_str::RES_COL_FREQ_STR);
    case COL_VALUE:
        return gol::text(view_str::RES_COL_VALUE_STR);
    case COL_VERDICT:
        return gol::text(view_str::RES_COL_VERDICT_STR);
    case COL_BOARD_FLAG:
        return gol::text(view_str::RES_COL_BOARD_FLAG_STR);
    case COL_DETAIL:
        return gol::text(view_str::RES_COL_DETAIL_STR);
    default:
        return {};
    }
}

bool RecordTableModel::canFetchMore(const QModelIndex &parent) const
{
    // Allows one query at a time and none after the last page.
    return !parent.isValid() && first_query == 0 && more_query == 0 && !at_end;
}

void RecordTableModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent)) {
        // The next page starts at offset rows.size(), which showPage checks against page.offset.
        more_query = store.query(current, rows.size(), kPageRows);
    }
}

void RecordTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= COL_COUNT) {
        return;
    }
    RecordFilter sorted = current;
    // Verdict and board-flag columns both order by the stored verdict.
    sorted.order_by = QString::fromLatin1(kOrderColumns[column]);
    sorted.descending = order == Qt::DescendingOrder;
    // An unchanged order sends no new query.
    if (sorted.order_by != current.order_by || sorted.descending != current.descending) {
        ask(sorted);
    }
}

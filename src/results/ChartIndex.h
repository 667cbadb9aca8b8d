#pragma once

#include "RecordChart.h"
#include "RecordFilter.h"
#include "StoredRowReader.h"

#include <QByteArray>
#include <QHash>

#include <optional>
#include <string_view>
#include <vector>

// What the charts use of every stored record, held in memory in start-time order (ties in the
// order stored) and brought up to date with the rows stored since it last looked, by any
// connection, so that a chart of a time range, a MAC part and a verdict is made without
// reading every row again: about 80 bytes a record. Records are only ever added to a results
// database; when the number of rows shows that some went away, everything is read again.
// One thread; it reads through a read-only connection of its own.
class ChartIndex
{
public:
    explicit ChartIndex(const QString &path, int busy_timeout_ms = 10000);

    // The chart RecordChart::read makes of the filter; nothing when the filter is not in
    // start-time order or keeps one record per board, or when the database could not be read.
    std::optional<RecordChart> chart(const RecordFilter &filter);
    // Brings the records up to date; false when the database could not be read.
    bool update();
    // How many records it holds.
    int size() const { return int(entries.size()); }

private:
    struct Entry
    {
        qint64 rowid;
        qint64 start_ms; // the start time, stored in RecordFields' form
        double rx_percent;
        quint32 mac; // the MAC as stored: offset and size in texts
        quint32 mac_size;
        quint32 verdict;   // in names
        quint32 mode_name; // in names
        qint32 mode;
        qint32 rx_count;
        qint32 frequency_mhz;
        qint32 family;
        bool has_rx_count;
        bool has_rx_percent;
        bool has_frequency;
    };

    bool run(const QString &sql);
    // The first value of the query's first row.
    std::optional<qint64> number(const QString &sql);
    // Reads the rows after rowid.
    bool readSince(qint64 rowid);
    quint32 keep(std::string_view text);
    quint32 nameId(std::string_view name);
    std::string_view textOf(quint32 offset, quint32 size) const;
    // In start-time order, ties in the order stored.
    static bool before(const Entry &a, const Entry &b);
    std::string_view macOf(const Entry &e) const { return textOf(e.mac, e.mac_size); }
    // The first entry whose start time is at or after ms.
    std::vector<Entry>::const_iterator firstAtOrAfter(qint64 ms) const;
    ResultRecord recordOf(const Entry &e) const;
    void clear();

    StoredRowReader reader;
    std::vector<Entry> entries;
    QByteArray texts;
    std::vector<QByteArray> names;
    QHash<QByteArray, quint32> name_ids;
    qint64 last_rowid = 0;
    // A start time stored in another form: its order as text is not known here.
    bool odd_times = false;
    std::optional<qint64> data_version; // the database's, when last brought up to date
};

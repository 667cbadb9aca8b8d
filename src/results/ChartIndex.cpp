#include "ChartIndex.h"

#include "RecordFields.h"

#include <algorithm>

namespace {

// The positions in this list are the indexes readSince reads by, from 0 for rowid to 9 for
// frequency_mhz.
constexpr char kColumns[] = "rowid, start_time, mac, verdict, mode_name, family, mode, rx_count, "
                            "rx_percent, frequency_mhz";

std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// Whether part is in text, ASCII letters in any case, as SQL's LIKE '%part%' matches.
bool containsAnyCase(std::string_view text, std::string_view part)
{
    // Only A to Z are folded, so any other letters match only in the same case.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&fold](char a, char b) { return fold(a) == fold(b); }) != text.end();
}

} // namespace

ChartIndex::ChartIndex(const QString &path, int busy_timeout_ms) : reader(path, busy_timeout_ms) {}

std::string_view ChartIndex::textOf(quint32 offset, quint32 size) const
{
    // The view points into texts, so it holds only until texts is appended to again, since an
    // append may move its buffer.
    return std::string_view(texts.constData() + offset, size);
}

quint32 ChartIndex::keep(std::string_view text)
{
    // The text is appended without a separator; its offset and the size kept beside it find it
    // again.
    const auto offset = quint32(texts.size());
    texts.append(text.data(), int(text.size()));
    return offset;
}

quint32 ChartIndex::nameId(std::string_view name)
{
    // Looked up without a copy: the few names repeat on every row.
    const auto found = name_ids.constFind(QByteArray::fromRawData(name.data(), int(name.size())));
    if (found != name_ids.cend()) {
        return *found;
    }
    const auto id = quint32(names.size());
    names.emplace_back(name.data(), int(name.size()));
    name_ids.insert(names.back(), id);
    return id;
}

bool ChartIndex::before(const Entry &a, const Entry &b)
{
    // Equal start times fall back to rowid, so such records keep the order they were stored in.
    return a.start_ms < b.start_ms || (a.start_ms == b.start_ms && a.rowid < b.rowid);
}

void ChartIndex::clear()
{
    entries.clear();
    texts.clear();
    names.clear();
    name_ids.clear();
    last_rowid = 0;
    // data_version is left as it is: update() resets it only on failure and sets it after a
    // successful read.
    odd_times = false;
}

bool ChartIndex::readSince(qint64 rowid)
{
    const size_t old_size = entries.size();
    const bool read =
        reader.forEach(QStringLiteral("SELECT %1 FROM results WHERE rowid > ? ORDER BY rowid")
                           .arg(QLatin1String(kColumns)),
                       {rowid}, [this](const StoredRowReader::Row &row) {
                           Entry e{};
                           e.rowid = row.integer(0);
                           // Times in the stored form order as text does.
                           if (!RecordFields::timeMs(row.text(1), e.start_ms)) {
                               odd_times = true;
                           }
                           const std::string_view mac = row.text(2);
                           e.mac = keep(mac);
                           e.mac_size = quint32(mac.size());
                           e.verdict = nameId(row.text(3));
                           e.mode_name = nameId(row.text(4));
                           e.family = qint32(row.integer(5));
                           e.mode = qint32(row.integer(6));
                           e.has_rx_count = !row.isNull(7);
                           // The value is read even when the column is NULL; has_rx_count decides
                           // whether it is used.
                           e.rx_count = qint32(row.integer(7));
                           e.has_rx_percent = !row.isNull(8);
                           e.rx_percent = row.real(8);
                           e.has_frequency = !row.isNull(9);
                           e.frequency_mhz = qint32(row.integer(9));
                           entries.push_back(e);
                           last_rowid = e.rowid;
                           return true;
                       });
    // Records stored with an earlier start time than those before them take their place.
    if (!std::is_sorted(entries.begin() + qint64(old_size > 0 ? old_size - 1 : 0), entries.end(),
                        before)) {
        std::sort(entries.begin(), entries.end(), before);
    }
    return read;
}

bool ChartIndex::run(const QString &sql)
{
    // Used for statements that return no rows, such as BEGIN and COMMIT; the callback returns
    // false, as in number(), so at most the first row is looked at.
    return reader.forEach(sql, {}, [](const StoredRowReader::Row &) { return false; });
}

std::optional<qint64> ChartIndex::number(const QString &sql)
{
    std::optional<qint64> n;
    const bool read = reader.forEach(sql, {}, [&n](const StoredRowReader::Row &row) {
        n = row.integer(0);
        return false;
    });
    // A query that ran but gave no row also gives nullopt.
    return read ? n : std::nullopt;
}

bool ChartIndex::update()
{
    // Another connection's commit changes the version; nothing to read while it stays.
    const std::optional<qint64> version = number(QStringLiteral("PRAGMA data_version"));
    if (!version) {
        return false;
    }
    // An unchanged version means nothing has been committed since the last read, so the entries
    // held are current.
    if (version == data_version) {
        return true;
    }
    // The new rows and, when some were held already, the count in one snapshot: a count that
    // disagrees means rows went away, and all are read again.
    bool read = run(QStringLiteral("BEGIN"));
    if (read) {
        // added is taken before reading: on the first load there is nothing to compare, so the
        // count is skipped.
        const bool added = !entries.empty();
        read = readSince(last_rowid);
        if (read && added) {
            const std::optional<qint64> count =
                number(QStringLiteral("SELECT COUNT(*) FROM results"));
            // With 100 rows held, 3 new ones read and a count of 102, one row has gone away, so
            // everything is read again from rowid 0; a failed count is nullopt, so the reread is
            // skipped and the update fails.
            if (count != qint64(entries.size())) {
                clear();
                read = count && readSince(0);
            }
        }
        // COMMIT ends the read transaction even when a read failed.
        run(QStringLiteral("COMMIT"));
    }
    // On failure the index is emptied and the version forgotten, so the next update reads every
    // row from rowid 0.
    if (!read) {
        clear();
        data_version.reset();
        return false;
    }
    data_version = version;
    return true;
}

std::vector<ChartIndex::Entry>::const_iterator ChartIndex::firstAtOrAfter(qint64 ms) const
{
    // Binary search, which works because entries are kept sorted by start_ms.
    return std::partition_point(entries.cbegin(), entries.cend(),
                                [ms](const Entry &e) { return e.start_ms < ms; });
}

ResultRecord ChartIndex::recordOf(const Entry &e) const
{
    ResultRecord r;
    // Only the fields a chart uses are filled; the verdict and start time are left at their
    // defaults.
    r.run.family = RunResult::Family(e.family);
    r.run.mode = e.mode;
    if (e.has_rx_count) {
        r.run.rx_count = e.rx_count;
    }
    if (e.has_rx_percent) {
        r.run.rx_percent = e.rx_percent;
    }
    const std::string_view mac = macOf(e);
    r.run.mac = QString::fromUtf8(mac.data(), int(mac.size()));
    r.run.mode_name = QString::fromUtf8(names[e.mode_name]);
    if (e.has_frequency) {
        r.run.frequency_mhz = e.frequency_mhz;
    }
    return r;
}

std::optional<RecordChart> ChartIndex::chart(const RecordFilter &filter)
{
    // Another order, or one record per board, would give a different sequence of records than
    // entries holds, so no chart is made here.
    if (filter.latest_per_board || filter.descending ||
        filter.orderColumn() != QLatin1String("start_time")) {
        return std::nullopt;
    }
    QByteArray mac;
    for (const RecordFilter::TextColumn &text : RecordFilter::textColumns()) {
        const QString &part = filter.*text.part;
        // Only the mac text column is held; a non-empty part for any other text column rules out
        // the index.
        if (qstrcmp(text.column, "mac") == 0) {
            mac = part.toUtf8();
        } else if (!part.isEmpty()) {
            return std::nullopt; // a column not held here
        }
    }
    // The time range's bounds as the query compares them, as stored times.
    qint64 from = 0;
    qint64 to = 0;
    // The bounds go through the same text form as stored times so they compare as the query would.
    // update() runs here so the chart includes rows committed since the last one.
    if ((filter.from.isValid() &&
         !RecordFields::timeMs(viewOf(RecordFields::timeText(filter.from).toUtf8()), from)) ||
        (filter.to.isValid() &&
         !RecordFields::timeMs(viewOf(RecordFields::timeText(filter.to).toUtf8()), to)) ||
        !update() || odd_times) {
        return std::nullopt;
    }
    std::optional<quint32> verdict;
    if (filter.verdict) {
        // A verdict no record has matches none.
        verdict =
            name_ids.value(Verdict::kindName(*filter.verdict).toUtf8(), quint32(names.size()));
    }
    const auto matches = [&](const Entry &e) {
        return (!verdict || e.verdict == *verdict) &&
               (mac.isEmpty() || containsAnyCase(macOf(e), viewOf(mac)));
    };
    const auto begin = filter.from.isValid() ? firstAtOrAfter(from) : entries.cbegin();
    // std::max keeps end from coming before begin when to is earlier than from, which gives an
    // empty range.
    const auto end = std::max(begin, filter.to.isValid() ? firstAtOrAfter(to) : entries.cend());
    std::vector<RecordChart::Value> values;
    int records = 0;
    for (auto e = begin; e != end; ++e) {
        if (!matches(*e)) {
            continue;
        }
        // records counts every match, including those with no measured value, so a value's
        // position is its index among the matches, starting at 1.
        ++records;
        const auto value = RecordFields::measuredValue(
            RunResult::Family(e->family), e->mode,
            e->has_rx_count ? std::optional<int>(e->rx_count) : std::nullopt,
            e->has_rx_percent ? std::optional<double>(e->rx_percent) : std::nullopt);
        if (value) {
            values.push_back({records, *value, e->family == int(RunResult::Family::Bluetooth)});
        }
    }
    QVector<ResultRecord> latest;
    // Walks back from the end and keeps up to kFrequencyRecords of the latest matches, then
    // reverses them so the oldest comes first.
    for (auto e = end; e != begin && latest.size() < RecordChart::kFrequencyRecords;) {
        --e;
        if (matches(*e)) {
            latest << recordOf(*e);
        }
    }
    std::reverse(latest.begin(), latest.end());
    return RecordChart::make(records, values, latest);
}

#include "ChartIndex.h"
#include "AsyncResultStore.h"
#include "RecordChart.h"
#include "RecordSamples.h"
#include "ResultStore.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);

// Records of every kind, n of them from number first: MACs in both cases and one with SQL's
// wildcards, some sharing a start time, a sweep over the band for the frequency lines.
QVector<ResultRecord> history(int first, int n)
{
    const QVector<ResultRecord> kinds = RecordSamples::mixed(kStart);
    QVector<ResultRecord> out;
    for (int i = first; i < first + n; ++i) {
        ResultRecord r = kinds[i % kinds.size()];
        r.run.record_id.clear();
        r.run.start_time = kStart.addSecs(i / 3 * 2); // three at a time share one
        r.run.mac = QString::fromLatin1(i % 7 == 0 ? "aa:bb:cc:%1" : "AA:BB:CC:%1").arg(i % 23);
        if (i == 100) {
            r.run.mac = QStringLiteral("AA_B%C");
        }
        r.run.frequency_mhz = 2402 + i % 40 * 2;
        if (r.run.rx_count) {
            r.run.rx_count = *r.run.rx_count - i % 37;
        }
        out << r;
    }
    return out;
}

void expectSameChart(const RecordChart &got, const RecordChart &want)
{
    EXPECT_EQ(got.records, want.records);
    EXPECT_EQ(got.bt_counts, want.bt_counts);
    EXPECT_EQ(got.rf24g_percents, want.rf24g_percents);
    ASSERT_EQ(got.lines.size(), want.lines.size());
    for (int i = 0; i < got.lines.size(); ++i) {
        EXPECT_EQ(got.lines[i].mac, want.lines[i].mac);
        EXPECT_EQ(got.lines[i].mode_name, want.lines[i].mode_name);
        EXPECT_EQ(got.lines[i].family, want.lines[i].family);
        EXPECT_EQ(got.lines[i].pass, want.lines[i].pass);
        EXPECT_EQ(got.lines[i].points, want.lines[i].points);
    }
}

RecordFilter filterOf(const QDateTime &from, const QDateTime &to, const QString &mac,
                      std::optional<Verdict::Kind> verdict)
{
    RecordFilter f;
    f.from = from;
    f.to = to;
    f.mac = mac;
    f.verdict = verdict;
    return f;
}

class ChartIndexTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(store.open()) << store.lastError().toStdString(); }

    void append(QVector<ResultRecord> records)
    {
        for (ResultRecord &r : records) {
            ASSERT_TRUE(store.append(r)) << store.lastError().toStdString();
        }
    }

    // Every filter's chart from the index equals the one read from every row.
    void expectEveryFilterAsRead(ChartIndex &index)
    {
        const QVector<RecordFilter> filters = {
            {},
            filterOf(kStart.addSecs(100), kStart.addSecs(900), {}, {}),
            filterOf({}, {}, QStringLiteral("Bb:cC:1"), {}),
            filterOf({}, {}, QStringLiteral("_b%"), {}), // the wildcards taken as they are
            filterOf({}, {}, {}, Verdict::Kind::Fail),
            filterOf({}, {}, {}, Verdict::Kind::NoLimits), // no record has it
            filterOf(kStart.addSecs(50), kStart.addSecs(2000), QStringLiteral("cc:2"),
                     Verdict::Kind::Pass),
            filterOf(kStart.addSecs(900), kStart.addSecs(100), {}, {}), // an empty range
        };
        for (const RecordFilter &f : filters) {
            SCOPED_TRACE(QStringLiteral("from %1 to %2 mac '%3' verdict %4")
                             .arg(f.from.toString(Qt::ISODate), f.to.toString(Qt::ISODate), f.mac)
                             .arg(f.verdict ? int(*f.verdict) : -1)
                             .toStdString());
            const std::optional<RecordChart> chart = index.chart(f);
            ASSERT_TRUE(chart.has_value());
            expectSameChart(*chart, RecordChart::read(store, f));
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results.sqlite"));
    ResultStore store{path};
};

} // namespace

// The index read once, then kept up to date with records stored since by another connection
// (one earlier than those before it, one sharing a start time), with records removed behind
// its back, and read anew from the file: its charts stay those read from every row.
TEST_F(ChartIndexTest, ChartsEqualThoseReadFromEveryRowAfterAppendsRemovalsAndReopen)
{
    append(history(0, 1600));
    ChartIndex index(path);
    expectEveryFilterAsRead(index);

    QVector<ResultRecord> later = history(1600, 200);
    later[50].run.start_time = kStart.addSecs(301); // between records held already
    later[60].run.start_time = kStart.addSecs(300); // the same time as three held already
    append(later);
    expectEveryFilterAsRead(index);
    EXPECT_EQ(index.size(), 1800);

    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    raw.setDatabaseName(path);
    ASSERT_TRUE(raw.open());
    ASSERT_TRUE(QSqlQuery(raw).exec(QStringLiteral("DELETE FROM results WHERE rowid % 5 = 0")));
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    expectEveryFilterAsRead(index);
    EXPECT_EQ(index.size(), 1800 - 360);

    ChartIndex reopened(path);
    expectEveryFilterAsRead(reopened);
}

// One record per board and orders other than by start time are left to a read of every row.
TEST_F(ChartIndexTest, LeavesOtherOrdersAndOneRecordPerBoardToTheRows)
{
    append(history(0, 10));
    ChartIndex index(path);
    RecordFilter per_board;
    per_board.latest_per_board = true;
    RecordFilter by_mac;
    by_mac.order_by = QStringLiteral("mac");
    RecordFilter latest_first;
    latest_first.descending = true;
    for (const RecordFilter &f : {per_board, by_mac, latest_first}) {
        EXPECT_FALSE(index.chart(f).has_value());
    }
    EXPECT_TRUE(index.chart({}).has_value());
}

// The store's thread answers charts from the index once prepared for, with the records it
// stored since, and the filters the index leaves alone from the rows, the same as both ways.
TEST_F(ChartIndexTest, StoreThreadChartsFromThePreparedIndexWithItsOwnAppends)
{
    append(history(0, 700));
    AsyncResultStore async(path);
    QSignalSpy charted(&async, &AsyncResultStore::charted);
    QSignalSpy appended(&async, &AsyncResultStore::appended);
    async.prepareCharts();
    for (const ResultRecord &r : history(700, 30)) {
        async.append(r, false);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return appended.size() == 30; }, 30000));
    RecordFilter per_board;
    per_board.latest_per_board = true;
    for (const RecordFilter &f :
         {RecordFilter(), filterOf({}, {}, QStringLiteral("cc:1"), {}), per_board}) {
        charted.clear();
        const int id = async.chart(f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !charted.isEmpty(); }, 30000));
        EXPECT_EQ(charted[0][0].toInt(), id);
        expectSameChart(charted[0][1].value<RecordChart>(), RecordChart::read(store, f));
    }
}

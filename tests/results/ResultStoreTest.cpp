/*
 * Tests ResultStore, the SQLite file of result records and their upload queue. The tests cover
 * appending and reading back, duplicate ids, filters, pages, ordering, text matching and retest
 * marking. They also cover a record surviving a kill, migration of databases of schema versions 1
 * to 3, and refusing foreign files. Each test gets a fresh temporary directory from the fixture.
 * Older or foreign databases are made over a separate connection (onRawDatabase, insertColumns)
 * before the store opens the file, and read records are checked with expectSameRecord.
 */
#include "ResultStore.h"
#include "RecordCompare.h"
#include "RecordFields.h"
#include "RecordSamples.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <functional>

namespace {

// The instant is given in UTC with nonzero milliseconds, so stored times must keep both the
// instant and the millisecond.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);

// Ends the process at once, as a kill does: nothing is closed or flushed.
[[noreturn]] void killSelf()
{
#ifdef _WIN32
    // 137 is 128 plus signal 9, the status a shell shows for a killed process. The Windows check
    // expects this same code.
    TerminateProcess(GetCurrentProcess(), 137);
#else
    std::raise(SIGKILL);
#endif
    // This is reached only if the kill did not end the process at once, and abort keeps the
    // function from returning.
    std::abort();
}

#ifdef _WIN32
::testing::ExitedWithCode killed()
{
    // On Windows the death test sees the exit code given to TerminateProcess rather than a signal.
    return ::testing::ExitedWithCode(137);
}
#else
::testing::KilledBySignal killed()
{
    return ::testing::KilledBySignal(SIGKILL);
}
#endif

// This is the name of the last column of schema version 3. namesThrough, columnsSql and
// createTableSql take it to build a table with that older layout.
const QString kVersion3Last = QLatin1String(RecordFields::LAST_OF_VERSION_3);

// Inserts the record's values of the named columns only, as into a table of an older schema.
bool insertColumns(QSqlQuery &q, const QStringList &names, const ResultRecord &record)
{
    // The values of every field come in RecordFields order. Each name's index in
    // RecordFields::names picks its value, so every name given must be a current field name.
    const QVariantList all = RecordFields::values(record);
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) {
        marks << QStringLiteral("?");
    }
    // The names go into the SQL text, while the values go only through bound placeholders, one ?
    // per name.
    if (!q.prepare(QStringLiteral("INSERT INTO results (%1) VALUES (%2)")
                       .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
        return false;
    }
    for (const QString &name : names) {
        q.addBindValue(all[RecordFields::names().indexOf(name)]);
    }
    return q.exec();
}

class ResultStoreTest : public ::testing::Test
{
protected:
    // The store tests open this path without creating the data folder first.
    QString dbPath() const { return dir.filePath(QStringLiteral("data/results.sqlite")); }
    // Runs steps over a plain connection of their own to the store's file (an older schema made
    // by hand, a database changed behind the store's back), closed before the store opens it.
    void onRawDatabase(const std::function<void(QSqlQuery &)> &steps) const
    {
        // The raw connection needs the folder to exist before SQLite can create the file.
        QDir().mkpath(QFileInfo(dbPath()).absolutePath());
        {
            // The connection is named "raw" so it does not take the default connection. The inner
            // block ends every handle to it before removeDatabase, which Qt requires before a
            // connection can be removed.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(dbPath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            steps(q);
            // finish and close release the query and the file before the store opens it.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ResultStoreTest, AppendedRecordsComeBackAfterReopen)
{
    QVector<ResultRecord> written = RecordSamples::mixed(kStart);
    {
        // The block destroys the store before the file is reopened, so the read goes through a
        // fresh connection.
        ResultStore store(dbPath());
        ASSERT_TRUE(store.open()) << store.lastError().toStdString();
        EXPECT_EQ(store.schemaVersion(), ResultStore::SCHEMA_VERSION);
        // append fills in each record's id, so written holds the ids the read records are compared
        // with.
        for (ResultRecord &r : written) {
            ASSERT_TRUE(store.append(r)) << store.lastError().toStdString();
            // 36 characters is the length of a UUID's text form with hyphens.
            EXPECT_EQ(r.run.record_id.size(), 36) << "a UUID is given";
        }
    }
    ResultStore reopened(dbPath());
    ASSERT_TRUE(reopened.open());
    EXPECT_EQ(reopened.schemaVersion(), ResultStore::SCHEMA_VERSION);
    const QVector<ResultRecord> read = reopened.records();
    ASSERT_EQ(read.size(), written.size());
    for (int i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameRecord(read[i], written[i]);
    }
}

TEST_F(ResultStoreTest, SameRecordIdIsStoredOnce)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    ResultRecord r = RecordSamples::btReceive(QStringLiteral("AA"), 10, kStart);
    r.run.record_id = QStringLiteral("fixed-id");
    ASSERT_TRUE(store.append(r)) << store.lastError().toStdString();
    ResultRecord again = r;
    again.run.rx_count = 99;
    // A second append with an id that is already stored still returns true. The first values stay,
    // so rx_count reads 10, not 99.
    ASSERT_TRUE(store.append(again));
    const auto read = store.records();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].run.rx_count, 10);
}

TEST_F(ResultStoreTest, FilterByDateMacAndVerdict)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    for (ResultRecord &r : RecordSamples::mixed(kStart)) {
        ASSERT_TRUE(store.append(r));
    }
    // The lambda lists the last two characters of each found MAC in the order records() gives, for
    // example "01 02".
    auto macs = [&](const RecordFilter &f) {
        QStringList out;
        for (const ResultRecord &r : store.records(f)) {
            out << r.run.mac.right(2);
        }
        return out.join(QLatin1Char(' '));
    };
    struct Case
    {
        const char *name;
        RecordFilter filter;
        const char *expected;
    };
    // The filter fields are, in order, from, to, MAC part and verdict. The samples start at kStart
    // plus 0, 60, 120 and 180 s. For example, the window from kStart + 1 s, given in local time,
    // to kStart + 121 s keeps only 02 and 03, so a bound's time spec does not change its instant.
    const Case cases[] = {
        {"everything", {}, "01 02 03 04"},
        {"from, inclusive", {kStart.addSecs(60), {}, {}, {}}, "02 03 04"},
        {"to, exclusive", {{}, kStart.addSecs(120), {}, {}}, "01 02"},
        {"window in local time",
         {kStart.toLocalTime().addSecs(1), kStart.addSecs(121), {}, {}},
         "02 03"},
        {"MAC part in any case", {{}, {}, QStringLiteral("0:0"), {}}, "01 02 03 04"},
        {"MAC end", {{}, {}, QStringLiteral("00:03"), {}}, "03"},
        {"lower-case MAC", {{}, {}, QStringLiteral("aa:bb:cc:00:00:04"), {}}, "04"},
        {"pass only", {{}, {}, {}, Verdict::Kind::Pass}, "01 02"},
        {"fail only", {{}, {}, {}, Verdict::Kind::Fail}, "03 04"},
        {"no limits", {{}, {}, {}, Verdict::Kind::NoLimits}, ""},
        {"combined", {kStart.addSecs(1), {}, QStringLiteral("0"), Verdict::Kind::Fail}, "03 04"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(macs(c.filter), QString::fromLatin1(c.expected));
    }
}

// A database of the first schema version (results only, no upload queue) is migrated on open
// and keeps its records.
TEST_F(ResultStoreTest, VersionOneDatabaseIsMigrated)
{
    ResultRecord old = RecordSamples::btReceive(QStringLiteral("AA:01"), 1400, kStart);
    old.run.record_id = QStringLiteral("old-record");
    // The version table says 1 and there is no upload_queue table. The results table has the
    // version 3 columns.
    ASSERT_NO_FATAL_FAILURE(onRawDatabase([&](QSqlQuery &q) {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO schema_version VALUES (1)")));
        ASSERT_TRUE(q.exec(RecordFields::createTableSql(kVersion3Last)));
        ASSERT_TRUE(insertColumns(q, RecordFields::namesThrough(kVersion3Last), old))
            << q.lastError().text().toStdString();
    }));

    ResultStore store(dbPath());
    ASSERT_TRUE(store.open()) << store.lastError().toStdString();
    EXPECT_EQ(store.schemaVersion(), ResultStore::SCHEMA_VERSION);
    // After the migration the upload queue exists and is empty.
    EXPECT_EQ(store.queuedCount(), 0);
    ASSERT_EQ(store.records().size(), 1);
    expectSameRecord(store.records()[0], old);
    ResultRecord added = RecordSamples::btReceive(QStringLiteral("AA:02"), 1, kStart);
    // append with true also queues the record for upload, which the count of 1 shows.
    ASSERT_TRUE(store.append(added, true));
    EXPECT_EQ(store.queuedCount(), 1);
}

TEST_F(ResultStoreTest, DurableJournalSettings)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    // A second connection reads the journal mode the store set. The WAL mode is kept in the file
    // itself, so another connection sees it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
    {
        db.setDatabaseName(dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    }
    // The handle is emptied before removeDatabase, since Qt needs no copy of the connection left
    // to remove it.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
}

// The record is on disk once append returns true, even when the process dies the next moment.
TEST_F(ResultStoreTest, CommittedRecordSurvivesKillRightAfter)
{
    // Where death tests start the test program again (Windows) rather than fork, the child
    // runs this body from the start with a temporary folder of its own: the parent's database
    // path reaches it through the environment.
    const char *const shared = "RFTOOL_TEST_KILLED_DB";
    // A re-executed child finds the variable already set and uses the parent's path instead of its
    // own temporary folder.
    const QString path =
        qEnvironmentVariableIsSet(shared) ? qEnvironmentVariable(shared) : dbPath();
    // The path is exported here so a re-executed child inherits it.
    qputenv(shared, path.toUtf8());
    EXPECT_EXIT(
        {
            ResultStore store(path);
            ResultRecord r = RecordSamples::btReceive(QStringLiteral("AA:KILL"), 1500, kStart);
            r.run.record_id = QStringLiteral("killed-right-after");
            if (store.open() && store.append(r, true)) {
                // The process is killed with the store still open, so only what append already
                // committed can survive.
                killSelf();
            }
            std::_Exit(3);
        },
        killed(), "");
    // The variable is unset so later tests do not take this path.
    qunsetenv(shared);
    ResultStore store(path);
    ASSERT_TRUE(store.open());
    const auto read = store.records();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].run.record_id, QStringLiteral("killed-right-after"));
    EXPECT_EQ(read[0].run.rx_count, 1500);
    // The queue entry was committed together with the record, so it survives the kill as well.
    EXPECT_EQ(store.queuedCount(), 1);
}

TEST_F(ResultStoreTest, QueueHoldsRecordsUntilDequeued)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    QVector<ResultRecord> records = RecordSamples::mixed(kStart);
    ASSERT_TRUE(store.append(records[0], false));
    ASSERT_TRUE(store.append(records[1], true));
    ASSERT_TRUE(store.append(records[2], true));
    // Only records appended with true are queued, oldest first, and queued(10) asks for at most 10
    // of them.
    auto queued = store.queued(10);
    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued[0].run.record_id, records[1].run.record_id);
    expectSameRecord(queued[1], records[2]);
    ASSERT_TRUE(store.dequeue(records[1].run.record_id));
    EXPECT_EQ(store.queuedCount(), 1);
    EXPECT_EQ(store.records().size(), 3) << "sending does not remove the local record";
}

// A database of the second schema version (channel and frequency required, no board state) is
// migrated on open: its records and its upload queue stay, and a record over the whole band
// (no channel) can then be stored.
TEST_F(ResultStoreTest, VersionTwoDatabaseTakesRecordsWithoutAChannel)
{
    ResultRecord old = RecordSamples::btReceive(QStringLiteral("AA:01"), 1400, kStart);
    old.run.record_id = QStringLiteral("old-record");
    ASSERT_NO_FATAL_FAILURE(onRawDatabase([&](QSqlQuery &q) {
        // Version 2's results table is version 3's columns with channel and frequency NOT NULL and
        // without board_state.
        QString columns = RecordFields::columnsSql(kVersion3Last);
        columns.replace(QStringLiteral("channel INTEGER"),
                        QStringLiteral("channel INTEGER NOT NULL"));
        columns.replace(QStringLiteral("frequency_mhz INTEGER"),
                        QStringLiteral("frequency_mhz INTEGER NOT NULL"));
        // replace and remove match exact text, so they rely on how columnsSql spells these
        // columns.
        columns.remove(QStringLiteral(", board_state INTEGER NOT NULL DEFAULT 0"));
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO schema_version VALUES (2)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE results (%1)").arg(columns)))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE upload_queue (record_id TEXT PRIMARY KEY "
                                          "REFERENCES results (record_id))")));
        QStringList names = RecordFields::namesThrough(kVersion3Last);
        // The last version 3 column is board_state, which this table lacks, so it is left out of
        // the insert.
        names.removeAll(kVersion3Last);
        ASSERT_TRUE(insertColumns(q, names, old)) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO upload_queue VALUES ('old-record')")));
    }));

    ResultStore store(dbPath());
    ASSERT_TRUE(store.open()) << store.lastError().toStdString();
    EXPECT_EQ(store.schemaVersion(), ResultStore::SCHEMA_VERSION);
    EXPECT_EQ(store.queuedCount(), 1);
    ASSERT_EQ(store.records().size(), 1);
    expectSameRecord(store.records()[0], old);
    ResultRecord hop = RecordSamples::btReceive(QStringLiteral("AA:02"), 1, kStart);
    // A record over the whole band has no channel or frequency, and the migrated table must now
    // take NULL for both.
    hop.run.channel.reset();
    hop.run.frequency_mhz.reset();
    hop.run.board_state = RunResult::BoardState::Working;
    ASSERT_TRUE(store.append(hop, true)) << store.lastError().toStdString();
    // constLast is the newest record, because records() returns the oldest first.
    const ResultRecord read = store.records().constLast();
    EXPECT_FALSE(read.run.channel.has_value());
    EXPECT_FALSE(read.run.frequency_mhz.has_value());
    EXPECT_EQ(read.run.board_state, RunResult::BoardState::Working);
    EXPECT_EQ(store.queuedCount(), 2);
}

// A database of schema version 3 (before the station context) is migrated on open: every record
// and the upload queue stay, the new fields read empty, and records stored afterwards carry
// their context and are marked as retests of the old records of the same board.
TEST_F(ResultStoreTest, VersionThreeDatabaseKeepsEveryRecord)
{
    QVector<ResultRecord> old = RecordSamples::mixed(kStart);
    ASSERT_NO_FATAL_FAILURE(onRawDatabase([&](QSqlQuery &q) {
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO schema_version VALUES (3)")));
        ASSERT_TRUE(q.exec(RecordFields::createTableSql(kVersion3Last)));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE upload_queue (record_id TEXT PRIMARY KEY "
                                          "REFERENCES results (record_id))")));
        // The ids are old-0 to old-3, and old-2, the transmit sample, is the one queued below.
        for (int i = 0; i < old.size(); ++i) {
            old[i].run.record_id = QStringLiteral("old-%1").arg(i);
            ASSERT_TRUE(insertColumns(q, RecordFields::namesThrough(kVersion3Last), old[i]))
                << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO upload_queue VALUES ('old-2')")));
    }));

    ResultStore store(dbPath());
    ASSERT_TRUE(store.open()) << store.lastError().toStdString();
    EXPECT_EQ(store.schemaVersion(), ResultStore::SCHEMA_VERSION);
    EXPECT_EQ(store.queuedCount(), 1);
    const QVector<ResultRecord> read = store.records();
    ASSERT_EQ(read.size(), old.size());
    for (int i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameRecord(read[i], old[i]);
    }

    // This is a new record of the first board, with the same MAC and test, stored after the
    // migration. Clearing the id makes append give a fresh one, and the new context fields must be
    // stored and read back.
    ResultRecord again = old[0];
    again.run.record_id.clear();
    again.run.start_time = kStart.addSecs(3600);
    again.operator_id = QStringLiteral("op-7");
    again.product = QStringLiteral("P-100");
    again.work_order = QStringLiteral("WO-1");
    again.profile = QStringLiteral("p100");
    again.limits_hash = QStringLiteral("ab12");
    again.tool_version = QStringLiteral("0.0.9");
    ASSERT_TRUE(store.append(again, true)) << store.lastError().toStdString();
    // append sets retest on the record passed in, because old-0 is of the same board and test.
    EXPECT_TRUE(again.retest);
    expectSameRecord(*store.record(again.run.record_id), again);
    EXPECT_EQ(store.queuedCount(), 2);
}

// A record is a retest when the store holds a record of the same test (mode and channel) on the
// same board: the same MAC, and the same serial number when the record has one.
TEST_F(ResultStoreTest, RetestIsMarkedPerBoardAndTest)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    const auto record = [](const char *mac, const char *serial, int channel) {
        ResultRecord r = RecordSamples::btReceive(QString::fromLatin1(mac), 1400, kStart);
        r.serial = QString::fromLatin1(serial);
        r.run.channel = channel;
        return r;
    };
    struct Case
    {
        const char *name;
        ResultRecord record;
        bool retest;
    };
    // The lambda makes a Bluetooth receive record with the given MAC, serial number and channel.
    const Case cases[] = {
        {"first record of a board", record("AA:01", "", 19), false},
        {"same board, same test", record("AA:01", "", 19), true},
        {"same board, another channel (a sweep)", record("AA:01", "", 20), false},
        {"another board", record("AA:02", "", 19), false},
        {"same MAC with a serial number first given", record("AA:01", "S1", 19), false},
        {"same MAC and serial number", record("AA:01", "S1", 19), true},
        {"same MAC, another serial number", record("AA:01", "S2", 19), false},
        {"no MAC read", record("", "", 19), false},
        {"no MAC read, again", record("", "", 19), false},
    };
    // The cases run in order on one store, so each append sees the records stored before it. The
    // first S1 record is not a retest although AA:01 on channel 19 is stored, because a record
    // with a serial number matches only records of that serial. Records without a MAC are never
    // retests.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ResultRecord r = c.record;
        ASSERT_TRUE(store.append(r)) << store.lastError().toStdString();
        EXPECT_EQ(r.retest, c.retest);
        // The flag is stored in the record as well as set on the record passed in.
        EXPECT_EQ(store.record(r.run.record_id)->retest, c.retest);
    }
}

// A file that is not a results database of this or an older schema is refused and left as it
// was; an empty file, or one whose creation was cut short, is taken.
TEST_F(ResultStoreTest, ForeignFileIsRefusedUntouched)
{
    struct Case
    {
        const char *name;
        QStringList statements; // run on the file first; empty: write text instead
        QByteArray text;
        bool taken;
    };
    const Case cases[] = {
        {"another program's database",
         {"CREATE TABLE orders (id INTEGER)", "INSERT INTO orders VALUES (7)"},
         {},
         false},
        {"a results table without our version table", {RecordFields::createTableSql()}, {}, false},
        {"a newer results database",
         {"CREATE TABLE schema_version (version INTEGER NOT NULL)",
          "INSERT INTO schema_version VALUES (99)", RecordFields::createTableSql()},
         {},
         false},
        {"text", {}, "not a database at all\n", false},
        {"an empty file", {}, {}, true},
        {"a database without tables", {"PRAGMA user_version = 0"}, {}, true},
        {"a version table only (creation cut short)",
         {"CREATE TABLE schema_version (version INTEGER NOT NULL)"},
         {},
         true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("case%1.sqlite").arg(++n));
        // With no statements, the text is written as the file, and an empty array gives an empty
        // file.
        if (c.statements.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
        } else {
            {
                // The connection named make closes when the block ends, before removeDatabase
                // runs.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "make");
                db.setDatabaseName(path);
                ASSERT_TRUE(db.open());
                QSqlQuery q(db);
                for (const QString &sql : c.statements) {
                    ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("make"));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file's bytes are saved before open, to show later that a refused open left them
        // unchanged.
        const QByteArray before = file.readAll();
        file.close();

        ResultStore store(path);
        EXPECT_EQ(store.open(), c.taken) << store.lastError().toStdString();
        if (c.taken) {
            ResultRecord r = RecordSamples::btReceive(QStringLiteral("AA"), 1, kStart);
            EXPECT_TRUE(store.append(r));
            // A file that is taken is not compared with its earlier bytes, because the store
            // writes its tables into it.
            continue;
        }
        // A refusal is reported in lastError with this fixed opening text.
        EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("Not opened, nothing written")))
            << store.lastError().toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        // No -wal file may appear, so the refused file was not switched to WAL mode.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }
}

// Pages of a filter's records, oldest first, and the filter's count: what a view fetching rows
// as they are shown asks for.
TEST_F(ResultStoreTest, PagesAndCountOfAFilter)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    // Ten records are stored with rx_count i, starting i seconds after kStart. The MACs alternate
    // AA:0 and AA:1, so the odd counts belong to AA:1.
    for (int i = 0; i < 10; ++i) {
        ResultRecord r =
            RecordSamples::btReceive(QStringLiteral("AA:%1").arg(i % 2), i, kStart.addSecs(i));
        ASSERT_TRUE(store.append(r));
    }
    RecordFilter odd;
    odd.mac = QStringLiteral("AA:1");
    EXPECT_EQ(store.count(), 10);
    EXPECT_EQ(store.count(odd), 5);
    const auto counts = [](const QVector<ResultRecord> &records) {
        QVector<int> out;
        for (const ResultRecord &r : records) {
            out << *r.run.rx_count;
        }
        return out;
    };
    // The arguments are records(filter, offset, limit). Offset 2 with limit 3 gives counts 2, 3,
    // 4. The odd records are 1, 3, 5, 7, 9, so offset 3 with no limit gives 7 and 9, and offset 1
    // with limit 2 gives 3 and 5.
    EXPECT_EQ(counts(store.records({}, 2, 3)), (QVector<int>{2, 3, 4}));
    EXPECT_EQ(counts(store.records(odd, 3)), (QVector<int>{7, 9}));
    EXPECT_EQ(counts(store.records(odd, 1, 2)), (QVector<int>{3, 5}));
    const QString id = store.records({}, 4, 1)[0].run.record_id;
    ASSERT_TRUE(store.record(id).has_value());
    EXPECT_EQ(store.record(id)->run.rx_count, 4);
    EXPECT_FALSE(store.record(QStringLiteral("no-such-id")).has_value());
}

// A database of the third schema version (time index only) gets the indexes the history
// filters and orders by, and keeps its records and queue; the queries then use them.
TEST_F(ResultStoreTest, VersionThreeDatabaseGetsTheHistoryIndexes)
{
    QVector<ResultRecord> old = RecordSamples::mixed(kStart);
    {
        ResultStore store(dbPath());
        ASSERT_TRUE(store.open());
        for (ResultRecord &r : old) {
            ASSERT_TRUE(store.append(r, true));
        }
    }
    // The current database is turned back into the version 3 layout. That means dropping the mac,
    // verdict and board indexes, and every column not in version 3.
    ASSERT_NO_FATAL_FAILURE(onRawDatabase([&](QSqlQuery &q) {
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX results_mac")));
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX results_verdict")));
        // The columns and index later versions added go as well.
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX results_board")));
        const QStringList version_3 =
            RecordFields::namesThrough(QLatin1String(RecordFields::LAST_OF_VERSION_3));
        for (const QString &column : RecordFields::names()) {
            if (!version_3.contains(column)) {
                ASSERT_TRUE(
                    q.exec(QStringLiteral("ALTER TABLE results DROP COLUMN %1").arg(column)))
                    << q.lastError().text().toStdString();
            }
        }
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE schema_version SET version = 3")));
    }));

    ResultStore store(dbPath());
    ASSERT_TRUE(store.open()) << store.lastError().toStdString();
    EXPECT_EQ(store.schemaVersion(), ResultStore::SCHEMA_VERSION);
    const QVector<ResultRecord> kept = store.records();
    ASSERT_EQ(kept.size(), old.size());
    for (int i = 0; i < old.size(); ++i) {
        expectSameRecord(kept[i], old[i]);
    }
    EXPECT_EQ(store.queuedCount(), old.size());

    // A separate connection asks SQLite for its plan of each sorted page query.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
    db.setDatabaseName(dbPath());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        for (const char *column : {"start_time", "mac", "verdict"}) {
            SCOPED_TRACE(column);
            // Sorting by a column with rowid as the tie-breaker must read through that column's
            // index, not through a temporary B-tree sort.
            ASSERT_TRUE(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT record_id FROM results "
                                              "ORDER BY %1 DESC, rowid DESC LIMIT 10")
                                   .arg(QLatin1String(column))));
            QString plan;
            while (q.next()) {
                // Column 3 of an EXPLAIN QUERY PLAN row is its detail text.
                plan += q.value(3).toString() + QLatin1Char('\n');
            }
            EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX results_%1").arg(column)))
                << plan.toStdString();
            EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("plan"));
}

// Records come in the order of any stored column, either way, ties in the order they were
// stored; a name that is not a stored column orders by start time and changes no SQL.
TEST_F(ResultStoreTest, OrdersByAStoredColumnOnly)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    // The MACs are CC, AA, BB, AA, with rx_count 0 to 3 and starts 0 to 3 seconds after kStart.
    // Odd records fail.
    const char *macs[] = {"CC", "AA", "BB", "AA"};
    for (int i = 0; i < 4; ++i) {
        ResultRecord r =
            RecordSamples::btReceive(QString::fromLatin1(macs[i]), i, kStart.addSecs(i));
        r.verdict.kind = i % 2 ? Verdict::Kind::Fail : Verdict::Kind::Pass;
        ASSERT_TRUE(store.append(r));
    }
    struct Case
    {
        const char *order_by;
        bool descending;
        QVector<int> counts;
    };
    // Ties follow the direction: ascending MAC order gives AA(1), AA(3), BB(2), CC(0), and
    // descending gives CC(0), BB(2), AA(3), AA(1). A failed verdict sorts before a passed one. A
    // name that is no column falls back to start-time order.
    const Case cases[] = {
        {"start_time", false, {0, 1, 2, 3}},
        {"start_time", true, {3, 2, 1, 0}},
        {"mac", false, {1, 3, 2, 0}},
        {"mac", true, {0, 2, 3, 1}},
        {"verdict", false, {1, 3, 0, 2}},
        {"rx_count", true, {3, 2, 1, 0}},
        {"mac; DROP TABLE results", false, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order_by);
        RecordFilter filter;
        filter.order_by = QString::fromLatin1(c.order_by);
        filter.descending = c.descending;
        QVector<int> counts;
        for (const ResultRecord &r : store.records(filter)) {
            counts << *r.run.rx_count;
        }
        EXPECT_EQ(counts, c.counts);
        QVector<int> streamed;
        // forEachRow streams the named columns of each row to the callback, here rx_count as
        // column 0. It must give the same order as records().
        EXPECT_TRUE(store.forEachRow(filter, {QStringLiteral("rx_count")},
                                     [&](const StoredRowReader::Row &row) {
                                         streamed << int(row.integer(0));
                                         return true;
                                     }));
        EXPECT_EQ(streamed, c.counts);
    }
    // A name that is not a stored column is refused with false rather than being put into the SQL.
    EXPECT_FALSE(store.forEachRow({}, {QStringLiteral("rx_count FROM results --")},
                                  [](const StoredRowReader::Row &) { return true; }));
    // The table still has four rows, so neither the bad order name nor the bad column changed it.
    EXPECT_EQ(store.count(), 4);
}

// A text filter matches a part of the column in any case, its own % and _ as plain letters, as
// the check of a single record (RecordFilter::matches) does.
TEST_F(ResultStoreTest, TextFilterMatchesAPartLiterallyInAnyCase)
{
    ResultStore store(dbPath());
    ASSERT_TRUE(store.open());
    QVector<ResultRecord> records;
    // The MACs hold _, %, a backslash and letters in both cases, which tests how the text filter
    // treats characters that SQL LIKE reads specially.
    for (const char *mac : {"aa:b_1", "AA:B%2", "AAXB13", "cc:\\d"}) {
        records << RecordSamples::btReceive(QString::fromLatin1(mac), 1, kStart);
        ASSERT_TRUE(store.append(records.last()));
    }
    // "b_" must not match AAXB13, as it would if _ were a wildcard. "%" matches only the MAC that
    // holds a percent sign, and "\" matches only the one with a backslash.
    const struct
    {
        const char *part;
        QStringList macs;
    } cases[] = {
        {"b_", {"aa:b_1"}}, {"B%", {"AA:B%2"}}, {"aa:b", {"aa:b_1", "AA:B%2"}},
        {"x", {"AAXB13"}},  {"\\", {"cc:\\d"}}, {"%", {"AA:B%2"}},
        {"_", {"aa:b_1"}},  {"zz", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.part);
        RecordFilter filter;
        filter.mac = QString::fromLatin1(c.part);
        QStringList found;
        for (const ResultRecord &r : store.records(filter)) {
            found << r.run.mac;
        }
        EXPECT_EQ(found, c.macs);
        QStringList matched;
        for (const ResultRecord &r : records) {
            // The check of a single record must pick the same MACs as the SQL filter for every
            // part.
            if (filter.matches(r)) {
                matched << r.run.mac;
            }
        }
        EXPECT_EQ(matched, c.macs);
        // count applies the same filter and must give the number of matches.
        EXPECT_EQ(store.count(filter), c.macs.size());
    }
}

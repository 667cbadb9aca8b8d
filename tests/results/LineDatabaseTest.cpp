/*
 * Tests that result records reach a PostgreSQL line database from a station's local store. The
 * paths covered are a direct LineDatabase, a LineUploader flushing the store's queue,
 * ResultsCenter's upload thread, and the main window's status label. One LineServer runs per test
 * suite and hands each test a fresh database in SetUp. serverRecords reads the rows back over its
 * own connection, so each test can compare them with what it queued. The tests also cover
 * upgrading a table of an earlier schema, refusing a wrong password without echoing it, queuing
 * while the server is down, two stations writing at once, and saving and loading the configuration
 * file.
 */
#include "LineDatabase.h"
#include "LineSchema.h"
#include "LineServer.h"
#include "LineUploader.h"
#include "PostgresServer.h"
#include "RecordCompare.h"
#include "RecordFields.h"
#include "RecordSamples.h"
#include "ResultStore.h"
#include "RfTestFixture.h"
#include "results/ResultsCenter.h"

#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A fixed UTC start keeps record times repeatable; tests offset it by seconds so that server order
// follows append order.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);

class LineDatabaseTest : public ::testing::Test
{
protected:
    // The server starts once for the suite, while SetUp gives every test an empty database, so no
    // test sees another's records.
    static void SetUpTestSuite() { LineServer::start(); }
    static void TearDownTestSuite() { LineServer::stop(); }

    void SetUp() override { line = LineServer::freshDatabase(); }

    LineDbConfig config() const { return line; }
    static PostgresServer &server() { return LineServer::server(); }

    // Files live in the fixture's temporary directory and go away with it.
    QString storePath(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Records on the server, oldest first, read over a connection of the test's own.
    QVector<ResultRecord> serverRecords() const
    {
        QVector<ResultRecord> out;
        // Columns come in LineSchema's list and order, and each row is read with as many values as
        // RecordFields has names, so fromValues gets one value per field.
        const QString sql = QStringLiteral("SELECT %1 FROM results ORDER BY %2")
                                .arg(LineSchema::selectList(), LineSchema::orderBy());
        for (const QVariantList &row : LineServer::rows(line, sql, RecordFields::names().size())) {
            out << RecordFields::fromValues(row);
        }
        return out;
    }

    LineDbConfig line;
    QTemporaryDir dir;
};

// Record i gets MAC suffix i, count 1000 + i and start kStart + first_second + i seconds; for
// example, count 3 and first_second 100 give seconds 100, 101 and 102. With true, the record is
// counted by queuedCount until an upload takes it off.
QVector<ResultRecord> appendQueued(ResultStore &store, int count, int first_second)
{
    QVector<ResultRecord> out;
    for (int i = 0; i < count; ++i) {
        ResultRecord r = RecordSamples::btReceive(QStringLiteral("AA:BB:%1").arg(i), 1000 + i,
                                                  kStart.addSecs(first_second + i));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(store.append(r, true)) << store.lastError().toStdString();
        out << r;
    }
    return out;
}

} // namespace

TEST_F(LineDatabaseTest, RecordsArriveWithEveryField)
{
    ResultStore store(storePath("station.sqlite"));
    ASSERT_TRUE(store.open());
    QVector<ResultRecord> records = RecordSamples::mixed(kStart);
    for (ResultRecord &r : records) {
        ASSERT_TRUE(store.append(r, true));
    }
    LineUploader uploader(store.path(), config());
    QSignalSpy flushed(&uploader, &LineUploader::flushed);
    // flush returns how many records it sent; the flushed signal fires once, and its second
    // argument is a LineDbStatus with connected and queued.
    EXPECT_EQ(uploader.flush(), records.size());
    ASSERT_EQ(flushed.size(), 1);
    EXPECT_TRUE(flushed[0][1].value<LineDbStatus>().connected);
    EXPECT_EQ(flushed[0][1].value<LineDbStatus>().queued, 0);
    EXPECT_EQ(store.queuedCount(), 0);

    // Records are compared index by index, which relies on the server's order matching the order
    // of mixed's records.
    const QVector<ResultRecord> on_server = serverRecords();
    ASSERT_EQ(on_server.size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameRecord(on_server[i], records[i]);
    }
}

// A line database whose table was made by stations of an earlier schema (before the station
// context; or every column of the local store's text types) is upgraded in place by the first
// station that connects: the times become timestamptz and the parameters jsonb, the old records
// stay as they were (new fields empty), records with the context arrive beside them, and the
// yield view reads them.
TEST_F(LineDatabaseTest, TableOfAnEarlierSchemaIsUpgradedKeepingEveryRecord)
{
    // The whole test runs once for each earlier layout: columns through LAST_OF_VERSION_3, then
    // columns through "retest".
    for (const char *last : {RecordFields::LAST_OF_VERSION_3, "retest"}) {
        SCOPED_TRACE(last);
        // The database is replaced so the second layout starts from a server without the table.
        line = LineServer::freshDatabase();
        QVector<ResultRecord> old = RecordSamples::mixed(kStart);
        LineServer::withConnection(line, [&old, last](QSqlDatabase &db) {
            QSqlQuery q(db);
            // The table holds only the columns through last, as a station of that schema would
            // make it.
            ASSERT_TRUE(q.exec(RecordFields::createTableSql(QLatin1String(last))));
            const QStringList names = RecordFields::namesThrough(QLatin1String(last));
            QStringList marks;
            // One placeholder per column of the old layout.
            for (int i = 0; i < names.size(); ++i) {
                marks << QStringLiteral("?");
            }
            for (ResultRecord &r : old) {
                // The id is written into old itself, so expectSameRecord later compares the same
                // id.
                r.run.record_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                ASSERT_TRUE(q.prepare(
                    QStringLiteral("INSERT INTO results (%1) VALUES (%2)")
                        .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))));
                // Values are cut to the old column count, relying on values() having the same
                // order as namesThrough.
                const QVariantList values = RecordFields::values(r).mid(0, names.size());
                for (const QVariant &v : values) {
                    q.addBindValue(v);
                }
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        });

        ResultRecord added =
            RecordSamples::btReceive(QStringLiteral("AA:BB:CC:00:00:09"), 7, kStart);
        // A start time later than kStart, as on_server.last() expects this record to sort last.
        added.run.start_time = kStart.addSecs(3600);
        added.run.record_id = QStringLiteral("with-context");
        added.operator_id = QStringLiteral("op-7");
        added.product = QStringLiteral("P-100");
        added.serial = QStringLiteral("SN-1");
        added.limits_hash = QStringLiteral("ab12");
        added.retest = true;
        {
            // The scope ends the station before the records are read back.
            LineDatabase station(config());
            ASSERT_TRUE(station.open()) << station.lastError().toStdString();
            ASSERT_TRUE(station.send(added)) << station.lastError().toStdString();
        }
        const QVector<ResultRecord> on_server = serverRecords();
        ASSERT_EQ(on_server.size(), old.size() + 1);
        for (int i = 0; i < old.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameRecord(on_server[i], old[i]);
        }
        expectSameRecord(on_server.last(), added);

        // Column types are read from information_schema, to check that the upgrade changed them.
        QMap<QString, QString> types;
        for (const QVariantList &row : LineServer::rows(
                 line,
                 QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                "WHERE table_name = 'results'"),
                 2)) {
            types[row[0].toString()] = row[1].toString();
        }
        EXPECT_EQ(types.value("start_time"), "timestamp with time zone");
        EXPECT_EQ(types.value("end_time"), "timestamp with time zone");
        EXPECT_EQ(types.value("parameters"), "jsonb");
        EXPECT_EQ(types.value("rx_percent"), "double precision");
        EXPECT_EQ(types.value("rx_count"), "integer");
        // The hourly yield view must count every row: the old ones with empty new fields and the
        // added one, e.g. mixed's count + 1.
        const auto tested =
            LineServer::rows(line, QStringLiteral("SELECT sum(tested) FROM line_yield_hourly"), 1);
        ASSERT_EQ(tested.size(), 1);
        EXPECT_EQ(tested[0][0].toInt(), old.size() + 1);
    }
}

TEST_F(LineDatabaseTest, WrongPasswordIsRefusedAndNotShown)
{
    // The wrong password goes in a file, so the test can check that the error text never contains
    // it.
    QFile wrong(dir.filePath(QStringLiteral("wrong")));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write("not-the-password-xyz\n");
    wrong.close();
    LineDbConfig c = config();
    c.password_file = wrong.fileName();
    LineDatabase line(c);
    EXPECT_FALSE(line.open());
    EXPECT_FALSE(line.lastError().isEmpty());
    EXPECT_FALSE(line.lastError().contains(QStringLiteral("not-the-password-xyz")));
}

// Server down: records stay queued locally. Back up: each arrives once, also a record that
// had reached the server before the station lost track of it.
TEST_F(LineDatabaseTest, QueueWhileServerIsDownThenExactlyOnce)
{
    ResultStore store(storePath("station.sqlite"));
    ASSERT_TRUE(store.open());
    LineUploader uploader(store.path(), config());
    const QVector<ResultRecord> first = appendQueued(store, 2, 0);
    // Two records sent while the server is up set the baseline.
    ASSERT_EQ(uploader.flush(), 2);

    // With the server down, flush sends nothing and keeps all three queued; the second flush shows
    // that another failed try loses nothing.
    ASSERT_TRUE(server().stop()) << server().error().toStdString();
    const QVector<ResultRecord> while_down = appendQueued(store, 3, 100);
    EXPECT_EQ(uploader.flush(), 0);
    EXPECT_EQ(store.queuedCount(), 3);
    EXPECT_EQ(uploader.flush(), 0);
    EXPECT_EQ(store.queuedCount(), 3);

    ASSERT_TRUE(server().start()) << server().error().toStdString();
    {
        // One queued record already on the server (sent, then the station died before it
        // took it off its queue).
        LineDatabase direct(config());
        ASSERT_TRUE(direct.open()) << direct.lastError().toStdString();
        // One queued record reaches the server directly while it stays in the local queue.
        ASSERT_TRUE(direct.send(store.queued(1)[0]));
    }
    // flush still reports 3, yet the server holds 5 rows rather than 6, so the record sent twice
    // is stored only once.
    EXPECT_EQ(uploader.flush(), 3);
    EXPECT_EQ(store.queuedCount(), 0);
    EXPECT_EQ(uploader.flush(), 0);

    const QVector<ResultRecord> on_server = serverRecords();
    ASSERT_EQ(on_server.size(), 5);
    // Times 0, 1, 100, 101 and 102 s make this concatenation the server's oldest-first order.
    const QVector<ResultRecord> all = first + while_down;
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(on_server[i].run.record_id, all[i].run.record_id);
    }
}

// Two stations start at once against a database without the table and write concurrently.
TEST_F(LineDatabaseTest, TwoStationsWriteAtOnce)
{
    constexpr int kPerStation = 40;
    std::atomic<int> ready{0};
    std::atomic<int> sent[2] = {{0}, {0}};
    auto station = [&](int index) {
        ResultStore store(storePath(index == 0 ? "a.sqlite" : "b.sqlite"));
        // If open fails the thread returns and its sent count stays 0, so the expectations below
        // fail.
        if (!store.open()) {
            return;
        }
        LineUploader uploader(store.path(), config());
        // A spin barrier: each thread counts itself and waits for both, so the first uploads race
        // to create the missing table.
        ++ready;
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        for (int i = 0; i < kPerStation; ++i) {
            ResultRecord r =
                RecordSamples::btReceive(QStringLiteral("ST%1").arg(index), i, kStart.addSecs(i));
            r.station = QStringLiteral("station-%1").arg(index);
            store.append(r, true);
            // One flush per append, so the sum should reach kPerStation if each flush sends
            // exactly its one record.
            sent[index] += uploader.flush();
        }
    };
    std::thread a(station, 0);
    std::thread b(station, 1);
    a.join();
    b.join();
    EXPECT_EQ(sent[0].load(), kPerStation);
    EXPECT_EQ(sent[1].load(), kPerStation);

    const QVector<ResultRecord> on_server = serverRecords();
    ASSERT_EQ(on_server.size(), 2 * kPerStation);
    QSet<QString> ids;
    int per_station[2] = {0, 0};
    for (const ResultRecord &r : on_server) {
        ids.insert(r.run.record_id);
        // Any station other than station-1 is counted as station 0.
        ++per_station[r.station == QStringLiteral("station-1") ? 1 : 0];
    }
    // 80 distinct ids mean no record was lost or merged.
    EXPECT_EQ(ids.size(), 2 * kPerStation);
    EXPECT_EQ(per_station[0], kPerStation);
    EXPECT_EQ(per_station[1], kPerStation);
}

TEST(LineDbConfig, FileRoundTripAndPasswordSources)
{
    QTemporaryDir dir;
    LineDbConfig c;
    c.host = QStringLiteral("db.line.local");
    c.port = 6543;
    c.database = QStringLiteral("results");
    c.user = QStringLiteral("station");
    c.password_env = QStringLiteral("RFTOOL_TEST_LINE_PW");
    // pathBeside derives the configuration path next to x.temp.
    const QString path = LineDbConfig::pathBeside(dir.filePath(QStringLiteral("x.temp")));
    ASSERT_TRUE(c.save(path));
    const auto loaded = LineDbConfig::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->isConfigured());
    EXPECT_EQ(loaded->host, c.host);
    EXPECT_EQ(loaded->port, 6543);
    EXPECT_EQ(loaded->database, c.database);
    EXPECT_EQ(loaded->user, c.user);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Only the variable's name is saved, so no password text is in the file.
    EXPECT_FALSE(text.contains("secret"));

    // The password is read from the named environment variable at call time.
    qputenv("RFTOOL_TEST_LINE_PW", "env-secret");
    EXPECT_EQ(loaded->password(), QStringLiteral("env-secret"));
    QFile pw(dir.filePath(QStringLiteral("pw")));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    // Only the file's first line counts, so password() gives "file-secret".
    pw.write("file-secret\nsecond line\n");
    pw.close();
    LineDbConfig from_file = *loaded;
    from_file.password_file = pw.fileName();
    // The environment variable is still set here, so password_file takes precedence over
    // password_env.
    EXPECT_EQ(from_file.password(), QStringLiteral("file-secret"));
    qunsetenv("RFTOOL_TEST_LINE_PW");
    // A default configuration is not configured.
    EXPECT_FALSE(LineDbConfig().isConfigured());
}

// The window's path: records stored on the store's thread reach the server from the upload
// thread, and the window's status tells how the line database stands.
TEST_F(LineDatabaseTest, ResultsCenterUploadsFromItsWorkerThread)
{
    const ResultsCenter::Paths paths{storePath("center.sqlite"),  storePath("center.limits"),
                                     storePath("center.linedb"),  storePath("center.sweep"),
                                     storePath("center.station"), storePath("center.logs")};
    // Saving the configuration where ResultsCenter looks makes lineConfigured true after open.
    ASSERT_TRUE(config().save(paths.line_db_file));
    QVector<QString> ids;
    {
        ResultsCenter center(paths, nullptr);
        center.open();
        EXPECT_TRUE(center.lineConfigured());
        QSignalSpy recorded(&center, &ResultsCenter::recorded);
        // Only the run part is passed in; the recorded signal returns the full ResultRecord, and
        // its record_id is collected.
        for (int i = 0; i < 3; ++i) {
            center.recordRun(
                RecordSamples::btReceive(QStringLiteral("CE:%1").arg(i), 1000, kStart.addSecs(i))
                    .run);
        }
        // Storing happens on another thread, so the test waits up to 60 s for all three signals.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 3; }, 60000));
        for (const QList<QVariant> &signal : recorded) {
            ids << signal[0].value<ResultRecord>().run.record_id;
        }
        // The upload thread has up to 120 s to report connected with nothing queued.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return center.lineStatus().connected && center.lineStatus().queued == 0; },
            120000));
        // A separate store on the same file checks the queue from outside the center.
        ResultStore store(paths.database);
        ASSERT_TRUE(store.open());
        EXPECT_EQ(store.queuedCount(), 0);
    }
    // After the center is destroyed, the server's order must match the recorded order.
    const QVector<ResultRecord> on_server = serverRecords();
    ASSERT_EQ(on_server.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(on_server[i].run.record_id, ids[i]);
    }
}

namespace {

// The real main window over a simulated board, with a line database file beside its settings
// file and the PostgreSQL server of LineDatabaseTest.
class LineDatabaseWindowTest : public RfTestFixture
{
protected:
    static void SetUpTestSuite() { LineServer::start(); }
    static void TearDownTestSuite() { LineServer::stop(); }

    void SetUp() override
    {
        RfTestFixture::SetUp();
        // A fresh database per test; the tests save it as the line database file before starting
        // the window.
        config = LineServer::freshDatabase();
    }
    void TearDown() override
    {
        RfTestFixture::TearDown();
        // The saved file is removed so a later window start does not read it.
        QFile::remove(kLineDbFile);
    }

    QString lineStatusText() const
    {
        // An empty string when the label is missing or hidden, so the waits below never match
        // stale text.
        const auto *label = main_dlg->findChild<QLabel *>(QStringLiteral("lineDbStatusLabel"));
        return label != nullptr && label->isVisible() ? label->text() : QString();
    }

    static constexpr char kLineDbFile[] = "VorlinUsbDeviceRFTool.linedb";
    LineDbConfig config;
};

} // namespace

// A record an earlier session left queued goes to the server when the window starts, before
// any test; the status beside the status bar says so.
TEST_F(LineDatabaseWindowTest, EarlierQueueIsSentAtStartAndTheStatusShowsIt)
{
    // The record is queued in the default store before the window exists, as an earlier session
    // would leave it.
    ResultRecord queued = RecordSamples::btReceive(QStringLiteral("EA:01"), 1000, kStart);
    {
        ResultStore store(ResultStore::defaultPath());
        ASSERT_TRUE(store.open()) << store.lastError().toStdString();
        ASSERT_TRUE(store.append(queued, true));
    }
    ASSERT_TRUE(config.save(QString::fromLatin1(kLineDbFile)));
    startWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Connected with 0 queued can only come after the startup upload has sent the old
            // record.
            return lineStatusText().contains(QStringLiteral("Line database: connected, 0 queued"));
        },
        60000))
        << lineStatusText().toStdString();
    ResultStore store(ResultStore::defaultPath());
    ASSERT_TRUE(store.open());
    EXPECT_EQ(store.queuedCount(), 0);
}

// A wrong password: the server's refusal in the window's status, the record kept queued.
TEST_F(LineDatabaseWindowTest, WrongPasswordShowsInTheStatus)
{
    QTemporaryDir dir;
    QFile wrong(dir.filePath(QStringLiteral("wrong")));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write("not-the-password-xyz\n");
    wrong.close();
    // The saved configuration points at a file with the wrong password.
    config.password_file = wrong.fileName();
    ASSERT_TRUE(config.save(QString::fromLatin1(kLineDbFile)));
    startWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return lineStatusText().contains(QStringLiteral("password authentication failed")); },
        60000))
        << lineStatusText().toStdString();
    EXPECT_TRUE(lineStatusText().contains(QStringLiteral("not connected")));
    // The status names the server's refusal but never the password.
    EXPECT_FALSE(lineStatusText().contains(QStringLiteral("not-the-password-xyz")));
}

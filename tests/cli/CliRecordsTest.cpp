#include "CliProcess.h"
#include "CsvRows.h"
#include "RecordExporter.h"
#include "RecordSchema.h"
#include "ResultStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>

namespace {

// A run on simulated boards with the log in English, so that its lines can be looked for.
QStringList demo(const QStringList &arguments)
{
    return QStringList{"--demo", "--set", "LANGUAGE=1"} + arguments;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

#ifndef _WIN32 // what only the tests of kills and signals below use
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// PRAGMA integrity_check of a database file, over a connection of the test's own.
QString integrity(const QString &path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "integrity");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()) {
                result = query.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("integrity"));
    return result;
}

long rssKib(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}
#endif

} // namespace

#ifndef _WIN32
// Each run's record is in the database as soon as the log says so, also while the command line
// goes on: a repeated test and a channel sweep killed after a few runs keep those runs.
TEST(CliRecordsTest, EachRunIsCommittedWhenItEnds)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        int runs_before_kill;
    };
    const Case cases[] = {
        {"repeat", {"--mode", "bt-tx", "--count", "100", "--repeat", "10"}, 4},
        {"sweep", {"--mode", "bt-tx", "--count", "100", "--channels", "0-39"}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CliProcess cli;
        const QString db = cli.folder() + "/killed.sqlite";
        cli.start(demo(c.arguments + QStringList{"--results", db}));
        ASSERT_TRUE(cli.waitForStored(c.runs_before_kill)) << cli.out().toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(cli.pid()), SIGKILL), 0);
        cli.finish();

        const QStringList logged = cli.storedIds();
        ASSERT_GE(logged.size(), c.runs_before_kill);
        ResultStore store(db);
        ASSERT_TRUE(store.open()) << store.lastError().toStdString();
        for (const QString &id : logged) {
            EXPECT_TRUE(store.record(id).has_value()) << id.toStdString();
        }
        EXPECT_LE(store.count(), logged.size() + 1) << "at most the run being stored";
    }
}

// The command line killed at random moments, 50 times, on one database: every record the log
// called stored is there, at most one more per kill (committed, not yet logged), and the
// database stays sound.
TEST(CliRecordsTest, KilledFiftyTimesTheDatabaseHoldsEveryEndedRun)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("campaign.sqlite"));
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    int stored = 0;
    int logged_total = 0;
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE(kill);
        CliProcess cli;
        cli.start(demo({"--mode", kill % 2 == 0 ? "bt-tx" : "24g-tx", "--count", "20", "--repeat",
                        "100000", "--results", db}));
        const int runs = int(random() % 4);
        if (runs > 0) {
            ASSERT_TRUE(cli.waitForStored(runs)) << cli.err().toStdString();
        }
        // The moment within a run (or within the start) is left to chance.
        QThread::msleep(random() % 120);
        ASSERT_EQ(::kill(static_cast<pid_t>(cli.pid()), SIGKILL), 0);
        cli.finish();

        ASSERT_EQ(integrity(db), QStringLiteral("ok"));
        const QStringList logged = cli.storedIds();
        ResultStore store(db);
        ASSERT_TRUE(store.open()) << store.lastError().toStdString();
        for (const QString &id : logged) {
            ASSERT_TRUE(store.record(id).has_value()) << id.toStdString();
        }
        const int now = store.count();
        EXPECT_GE(now, stored + logged.size());
        EXPECT_LE(now, stored + logged.size() + 1);
        stored = now;
        logged_total += logged.size();
    }
    std::printf("50 kills: %d records stored, %d of them logged as stored before the kill, "
                "integrity ok\n",
                stored, logged_total);
}

// A record is let go once it is stored: the runner's memory does not grow with the runs.
TEST(CliRecordsTest, MemoryStaysFlatOverTwoThousandRuns)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer holds freed memory back: the runner's own use does not show";
#endif
    CliProcess cli;
    cli.start(demo({"--mode", "bt-tx", "--count", "1", "--repeat", "2000", "--results",
                    cli.folder() + "/long.sqlite"}));
    // The database's page cache has filled up by the thousandth record.
    ASSERT_TRUE(cli.waitForStored(1000));
    const long at_1000 = rssKib(cli.pid());
    ASSERT_TRUE(cli.waitForStored(1950));
    const long at_1950 = rssKib(cli.pid());
    ASSERT_EQ(cli.finish(), 0) << cli.err().toStdString();
    ASSERT_GT(at_1000, 0);
    EXPECT_LT(at_1950 - at_1000, 256) << at_1000 << " KiB, then " << at_1950 << " KiB";
}
#endif

// Exit status 3: every run completed and a verdict is fail; a failed run is 1 whatever the
// verdicts.
TEST(CliRecordsTest, FailVerdictHasAnExitStatusOfItsOwn)
{
    struct Case
    {
        const char *name;
        const char *limits;
        QStringList arguments;
        int exit_code;
    };
    const QStringList bt_rx{"--demo-rx-count", "950", "--mode", "bt-rx", "--duration", "1"};
    const Case cases[] = {
        {"pass", "LIMIT_BT_RX_MIN_COUNT=900\n", bt_rx, 0},
        {"no limits", "", bt_rx, 0},
        {"fail", "LIMIT_BT_RX_MIN_COUNT=1000\n", bt_rx, 3},
        {"sweep of failing channels",
         "LIMIT_BT_RX_MIN_COUNT=1000\n",
         {"--demo-rx-count", "950", "--mode", "bt-rx", "--channels", "0-2", "--duration", "1"},
         3},
        {"one of two boards failing its limit",
         "LIMIT_24G_RX_MIN_PERCENT=90\n",
         {"--demo-boards", "2", "--all", "--demo-rx-count", "950", "--mode", "24g-rx", "--duration",
          "1", "--target", "1000"},
         0},
        {"a failed run", "LIMIT_BT_RX_MIN_COUNT=1000\n", bt_rx + QStringList{"--demo-faulty", "1"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CliProcess cli;
        const QString limits = cli.folder() + "/station.limits";
        writeFile(limits, c.limits);
        EXPECT_EQ(cli.run(demo(c.arguments + QStringList{"--limits", limits})), c.exit_code)
            << cli.err().toStdString();
    }
    CliProcess help;
    ASSERT_EQ(help.run({"--help"}), 0);
    EXPECT_TRUE(help.out().contains("3 every run completed and at least one verdict is fail"))
        << help.out().toStdString();
}

// --json, --export json, --export csv and the window's export write a record the same way:
// one schema with its version, times with their UTC offset, names, booleans, values as
// measured.
TEST(CliRecordsTest, JsonAndExportsShareOneRecordSchema)
{
    CliProcess cli;
    const QString db = cli.folder() + "/schema.sqlite";
    const QString limits = cli.folder() + "/station.limits";
    writeFile(limits, "LIMIT_24G_RX_MIN_PERCENT=90\n");
    const QStringList rx = demo({"--demo-rx-count", "1009", "--mode", "24g-rx", "--duration", "1",
                                 "--target", "1000", "--results", db, "--limits", limits});
    ASSERT_EQ(cli.run(rx + QStringList{"--json"}), 0) << cli.err().toStdString();
    const QJsonObject run = cli.json()[0].toObject()["runs"].toArray()[0].toObject();
    EXPECT_EQ(run["schema_version"].toInt(), RecordSchema::VERSION);
    EXPECT_EQ(run.keys().size(), RecordSchema::names().size());
    EXPECT_EQ(run["family"].toString(), "2.4g");
    EXPECT_EQ(run["outcome"].toString(), "completed");
    EXPECT_EQ(run["verdict"].toString(), "pass");
    EXPECT_FALSE(run["station"].toString().isEmpty());
    EXPECT_TRUE(run["tx_end_report"].isNull());
    EXPECT_TRUE(cli.out().contains("\"rx_percent\":100.9,")) << cli.out().toStdString();
    EXPECT_TRUE(cli.err().contains("100.9 %")) << cli.err().toStdString();
    EXPECT_FALSE(cli.err().contains("100.89999")) << cli.err().toStdString();

    // The window's export of the stored record is the same object.
    {
        ResultStore store(db);
        ASSERT_TRUE(store.open());
        const QVector<ResultRecord> records = store.records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(RecordSchema::toJson(records[0]), run);
        EXPECT_EQ(QJsonDocument::fromJson(RecordExporter::toJson(records)).array()[0].toObject(),
                  run);
    }

    // --export json: the same fields with values of the same types.
    CliProcess exported;
    ASSERT_EQ(exported.run(rx + QStringList{"--export", "json"}), 0);
    const QJsonObject record = exported.json()[0].toObject();
    ASSERT_EQ(record.keys(), run.keys());
    for (const QString &key : run.keys()) {
        EXPECT_EQ(record[key].type(), run[key].type()) << key.toStdString();
    }
    EXPECT_EQ(record["rx_percent"].toDouble(), 100.9);

    // --export csv: the same columns, the same values as text.
    CliProcess csv;
    ASSERT_EQ(csv.run(demo({"--mode", "bt-tx", "--count", "10", "--export", "csv"})), 0);
    const QVector<QStringList> rows = parseCsv(csv.out());
    ASSERT_EQ(rows.size(), 2) << csv.out().toStdString();
    EXPECT_EQ(rows[0], RecordSchema::names());
    const auto cell = [&rows](const char *name) {
        return rows[1].value(rows[0].indexOf(QString::fromLatin1(name)));
    };
    EXPECT_EQ(cell("schema_version"), QString::number(RecordSchema::VERSION));
    EXPECT_EQ(cell("family"), "bluetooth");
    EXPECT_EQ(cell("tx_end_report"), "true");
    EXPECT_EQ(cell("tx_packets"), "10");
    EXPECT_EQ(cell("rx_percent"), "");
    EXPECT_TRUE(QJsonDocument::fromJson(cell("parameters").toUtf8()).isObject());
}

// Times are the station's local time with its offset from UTC, the same instant as stored.
TEST(CliRecordsTest, TimesCarryTheirUtcOffset)
{
    CliProcess cli;
    cli.setEnvironment(QStringLiteral("TZ"), QStringLiteral("CST-8"));
    const QString db = cli.folder() + "/offset.sqlite";
    ASSERT_EQ(cli.run(demo({"--mode", "bt-tx", "--count", "10", "--json", "--results", db})), 0);
    const QJsonObject run = cli.json()[0].toObject()["runs"].toArray()[0].toObject();
    const QString start = run["start_time"].toString();
    EXPECT_TRUE(start.endsWith("+08:00")) << start.toStdString();
    ResultStore store(db);
    ASSERT_TRUE(store.open());
    EXPECT_EQ(QDateTime::fromString(start, Qt::ISODateWithMs).toMSecsSinceEpoch(),
              store.records()[0].run.start_time.toMSecsSinceEpoch());
}

#ifndef _WIN32
// A --results file that is not a results database, or a symbolic link, is refused before
// anything is written: no version table, no switch to WAL, no file created behind a link.
TEST(CliRecordsTest, ForeignDatabaseOrLinkIsRefusedUntouched)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &folder)> make; // makes folder/given, maybe target
        const char *message;
    };
    const auto sqlite = [](const QString &path, const QStringList &statements) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const QString &sql : statements) {
                ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    };
    const Case cases[] = {
        {"another program's database",
         [&](const QString &folder) {
             sqlite(folder + "/given", {"CREATE TABLE orders (id INTEGER, item TEXT)",
                                        "INSERT INTO orders VALUES (1, 'antenna')"});
         },
         "not a results database"},
        {"no database at all",
         [](const QString &folder) { writeFile(folder + "/given", "station notes\n"); },
         "Cannot open the results database"},
        {"a results database of a newer schema",
         [&](const QString &folder) {
             {
                 ResultStore store(folder + "/given");
                 ASSERT_TRUE(store.open());
             }
             sqlite(folder + "/given",
                    {"PRAGMA journal_mode=DELETE", "UPDATE schema_version SET version = 99"});
         },
         "schema version 99"},
        {"a link to a file that is not there yet",
         [](const QString &folder) {
             ASSERT_TRUE(QFile::link(folder + "/target", folder + "/given"));
         },
         "symbolic link"},
        {"a link to a results database",
         [](const QString &folder) {
             {
                 ResultStore store(folder + "/target");
                 ASSERT_TRUE(store.open());
             }
             ASSERT_TRUE(QFile::link(folder + "/target", folder + "/given"));
         },
         "symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CliProcess cli;
        c.make(cli.folder());
        const QString given = cli.folder() + "/given";
        const QString real = QFileInfo(given).isSymLink() ? cli.folder() + "/target" : given;
        const bool existed = QFileInfo::exists(real);
        const QByteArray before = fileBytes(real);
        EXPECT_EQ(cli.run(demo({"--mode", "bt-tx", "--count", "10", "--results", given})), 2);
        EXPECT_TRUE(cli.err().contains(c.message)) << cli.err().toStdString();
        EXPECT_EQ(QFileInfo::exists(real), existed);
        EXPECT_EQ(fileBytes(real), before) << "the file is left as it was";
        EXPECT_FALSE(QFileInfo::exists(real + "-wal"));
        EXPECT_TRUE(cli.out().isEmpty()) << "no test was run";
    }
}

// SIGINT, SIGTERM and SIGHUP, and standard output's reader going away, end a transmission as
// Stop does: the board gets the end command of its family and acknowledges it (also after a
// counted transmission, whose Stop alone would let it send on), the record is stored as
// stopped, and the exit status is 1.
TEST(CliRecordsTest, SignalsAndAClosedOutputStopCleanly)
{
    struct Mode
    {
        QStringList arguments;
        const char *sending;      // the log shows the board transmitting
        const char *sending_line; // the same as a line for sed
        const char *end_sent;
        const char *end_acked;
    };
    const char *rf_sending = "<-: 0A 31 1E( [0-9A-F]{2})+ 00\\n";
    const Mode modes[] = {
        {{"--mode", "bt-tx", "--count", "0"},
         "<-: 04 0E 04 01 34 20 00\\n>>> Success!",
         "04 0E 04 01 34 20 00$",
         "->: 01 1F 20 00",
         "<-: 04 0E 06 01 1F 20 00"},
        {{"--mode", "bt-tx", "--count", "60000"},
         "\\[Wait LE Test End Command\\]",
         "Wait LE Test End Command",
         "->: 01 1F 20 00",
         "<-: 04 0E 06 01 1F 20 00"},
        {{"--mode", "24g-tx", "--count", "0"},
         rf_sending,
         "<-: 0A 31 1E.* 00$",
         "->: 0A 31 1A 00 01",
         "<-: 0A 31 1A 00 00"},
        {{"--mode", "24g-tx", "--count", "60000"},
         rf_sending,
         "<-: 0A 31 1E.* 00$",
         "->: 0A 31 1A 00 01",
         "<-: 0A 31 1A 00 00"},
    };
    struct Stop
    {
        const char *name;
        int signal; // 0: the reader of standard output goes away
    };
    const Stop stops[] = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"closed output", 0}};
    for (const Stop &stop : stops) {
        for (const Mode &mode : modes) {
            SCOPED_TRACE(stop.name);
            SCOPED_TRACE(mode.arguments.join(' ').toStdString());
            CliProcess cli;
            const QString db = cli.folder() + "/stopped.sqlite";
            const QStringList arguments = demo(mode.arguments + QStringList{"-v", "--results", db});
            if (stop.signal != 0) {
                cli.start(arguments);
                ASSERT_TRUE(cli.waitForOutput(QRegularExpression(mode.sending)))
                    << cli.out().toStdString();
                ASSERT_EQ(::kill(static_cast<pid_t>(cli.pid()), stop.signal), 0);
            } else {
                // sed prints up to the line, then quits: the pipe has no reader any more.
                cli.startPiped(QStringLiteral("sed '/%1/q'").arg(mode.sending_line), arguments);
            }
            ASSERT_EQ(cli.finish(), 1) << cli.out().toStdString() << cli.err().toStdString();

            const QString log = cli.out() + cli.err();
            const int stopped = log.indexOf("Test stopped by the user.");
            const auto sent = QRegularExpression(mode.end_sent).match(log, std::max(stopped, 0));
            ASSERT_TRUE(sent.hasMatch()) << log.toStdString();
            EXPECT_TRUE(
                QRegularExpression(mode.end_acked).match(log, sent.capturedEnd()).hasMatch())
                << log.toStdString();
            if (stop.signal == 0) {
                EXPECT_TRUE(cli.err().contains("Standard output is closed"));
            }
            ResultStore store(db);
            ASSERT_TRUE(store.open());
            const QVector<ResultRecord> records = store.records();
            ASSERT_EQ(records.size(), 1);
            EXPECT_EQ(records[0].run.outcome, RunResult::Outcome::Stopped);
        }
    }
}

// `| head`: the reader goes away while runs keep logging; the runs stop, the rest of the log
// goes to standard error and nothing after the stop is started.
TEST(CliRecordsTest, HeadEndsARepeatedTestCleanly)
{
    CliProcess cli;
    const QString db = cli.folder() + "/head.sqlite";
    cli.startPiped(QStringLiteral("head -n 5"), demo({"--mode", "bt-tx", "--count", "10",
                                                      "--repeat", "100000", "--results", db}));
    ASSERT_EQ(cli.finish(), 1) << cli.err().toStdString();
    EXPECT_TRUE(cli.err().contains("Standard output is closed")) << cli.err().toStdString();
    ResultStore store(db);
    ASSERT_TRUE(store.open());
    const QVector<ResultRecord> records = store.records();
    ASSERT_FALSE(records.isEmpty());
    EXPECT_LT(records.size(), 100000);
    for (int i = 0; i + 1 < records.size(); ++i) {
        EXPECT_EQ(records[i].run.outcome, RunResult::Outcome::Completed);
    }
}
#endif

// The command line's yield summary (--query --summary) over 100 000 records, in the local store
// and in the line database (a PostgreSQL server started for the run), against the same SQL run
// by the sqlite3 and psql shells directly (every row, unaligned, to /dev/null), whole processes, in
// the same run:
//   bench_query_summary [--rounds N] [--records N]
// Rounds alternate between the tool and the shell; the figures are medians of wall and CPU time
// (CPU: the whole child process). Fails when a ratio of wall times is above the goal of 2.
// Needs sqlite3, psql and PostgreSQL 15 (scripts/setup.sh).
#include "LineDatabase.h"
#include "LineSchema.h"
#include "PostgresServer.h"
#include "RecordFields.h"
#include "YieldSummary.h"
#include "support/HistoryFill.h"
#include "support/ProcessMeasure.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kGoalRatio = 2.0;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Copies every record of the local store to the line database as the stations send them, in
// one transaction.
bool copyToLine(const QString &store_path, const LineDbConfig &config)
{
    {
        LineDatabase line(config); // makes the table
        if (!line.open()) {
            std::fprintf(stderr, "line database: %s\n", qPrintable(line.lastError()));
            return false;
        }
    }
    bool ok = false;
    {
        QSqlDatabase from = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "from");
        from.setDatabaseName(store_path);
        QString error;
        const bool connected = LineDatabase::connect(config, QStringLiteral("to"), error);
        QSqlDatabase to = QSqlDatabase::database(QStringLiteral("to"), false);
        if (from.open() && connected && to.transaction()) {
            QSqlQuery read(from);
            read.setForwardOnly(true);
            read.exec(QStringLiteral("SELECT %1 FROM results")
                          .arg(RecordFields::names().join(QStringLiteral(", "))));
            QSqlQuery insert(to);
            insert.prepare(LineSchema::insertSql());
            ok = true;
            while (ok && read.next()) {
                for (int c = 0; c < RecordFields::names().size(); ++c) {
                    insert.bindValue(c, read.value(c));
                }
                ok = insert.exec();
            }
            if (!ok) {
                std::fprintf(stderr, "copy: %s\n", qPrintable(insert.lastError().text()));
            }
            ok = ok && to.commit() && QSqlQuery(to).exec(QStringLiteral("ANALYZE results"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("from"));
    QSqlDatabase::removeDatabase(QStringLiteral("to"));
    return ok;
}

struct Side
{
    std::vector<double> wall, cpu;
    void add(const ProcessMeasure::Child &child)
    {
        wall.push_back(child.wall_ms);
        cpu.push_back(child.cpu_ms);
    }
};

// Runs both sides rounds times, alternating; false when the tool's ratio misses the goal.
bool compare(const char *name, const QStringList &tool, const QStringList &shell, int rounds)
{
    Side t, s;
    for (int r = 0; r <= rounds; ++r) {
        const ProcessMeasure::Child a = ProcessMeasure::run(tool);
        const ProcessMeasure::Child b = ProcessMeasure::run(shell);
        if (a.status != 0 || b.status != 0) {
            std::fprintf(stderr, "%s: exit status tool %d, shell %d\n", name, a.status, b.status);
            return false;
        }
        if (r > 0) { // the first round warms the caches
            t.add(a);
            s.add(b);
        }
    }
    const double ratio = median(t.wall) / median(s.wall);
    std::printf("  %-12s %8.1f | %8.1f | %5.2f ms;  %8.1f | %8.1f | %5.2f ms CPU  (goal %.1f: "
                "%s)\n",
                name, median(t.wall), median(s.wall), ratio, median(t.cpu), median(s.cpu),
                median(t.cpu) / median(s.cpu), kGoalRatio, ratio <= kGoalRatio ? "met" : "MISSED");
    std::fflush(stdout);
    return ratio <= kGoalRatio;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 5;
    int records = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") {
            rounds = std::max(1, atoi(argv[++i]));
        } else if (QByteArray(argv[i]) == "--records") {
            records = std::max(1, atoi(argv[++i]));
        }
    }
    QTemporaryDir work;
    const QString store = HistoryFill::fill(work.path(), records);
    PostgresServer server;
    if (store.isEmpty() || !server.start() || !server.createDatabase(QStringLiteral("line"))) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(server.error()));
        return 1;
    }
    LineDbConfig config;
    config.host = server.socketDir();
    config.port = server.port();
    config.database = QStringLiteral("line");
    config.user = server.user();
    config.password_file = server.passwordFile();
    const QString line_db = work.filePath(QStringLiteral("bench.linedb"));
    if (!copyToLine(store, config) || !config.save(line_db)) {
        return 1;
    }
    qputenv("PGPASSWORD", config.password().toUtf8());

    std::printf("--query --summary over %d records (tool | shell | ratio; wall, then CPU):\n",
                records);
    const QString cli = QStringLiteral(RFTOOL_CLI_EXE);
    const QString local_sql = QStringLiteral("SELECT %1 FROM results ORDER BY start_time, rowid;")
                                  .arg(RecordFields::names().join(QStringLiteral(", ")));
    const QString line_sql = QStringLiteral("SELECT %1 FROM results ORDER BY %2;")
                                 .arg(LineSchema::selectList(), LineSchema::orderBy());
    bool ok = compare("local store", {cli, "--query", "--summary", "--results", store},
                      {"sqlite3", store, local_sql}, rounds);
    ok = compare("PostgreSQL", {cli, "--query", "--line", "--line-db", line_db, "--summary"},
                 {"psql", "-X", "-q", "-A", "-t", "-h", config.host, "-p",
                  QString::number(config.port), "-U", config.user, "-d", config.database, "-c",
                  line_sql},
                 rounds) &&
         ok;
    return ok ? 0 : 1;
}

#include "CliProcess.h"
#include "LineServer.h"
#include "PostgresServer.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The simulated board's received count out of its target of 1000 against a limit of 90 %.
constexpr char kPass[] = "950";
constexpr char kFail[] = "50";

// Stations of one line, each a command line with its own local store, sending to one real
// PostgreSQL server started for these tests.
class CliLineYieldTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LineServer::start(); }
    static void TearDownTestSuite() { LineServer::stop(); }

    void SetUp() override
    {
        const LineDbConfig line = LineServer::freshDatabase();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(line.save(lineDb()));
        QFile limits(dir.filePath("line.limits"));
        ASSERT_TRUE(limits.open(QIODevice::WriteOnly));
        limits.write("LIMIT_24G_RX_MIN_PERCENT=90\n");
    }

    QString lineDb() const { return dir.filePath("line.linedb"); }

    // One 24g-rx run of the board with serial at station; what standard error said.
    QString test(const QString &station, const QString &serial, const char *rx_count)
    {
        CliProcess cli;
        const int status =
            cli.run({"--demo", "--mode", "24g-rx", "--duration", "1", "--demo-rx-count", rx_count,
                     "--limits", dir.filePath("line.limits"), "--results",
                     dir.filePath(station + ".sqlite"), "--line-db", lineDb(), "--station", station,
                     "--product", "P-1", "--serial", serial});
        EXPECT_TRUE(status == 0 || status == 3) << cli.err().toStdString();
        return cli.err();
    }

    // --query --line with options: standard output split into rows of cells.
    QVector<QStringList> query(const QStringList &options)
    {
        CliProcess cli;
        EXPECT_EQ(cli.run(QStringList{"--query", "--line", "--line-db", lineDb()} + options), 0)
            << cli.err().toStdString();
        QVector<QStringList> rows;
        for (const QString &line : cli.out().split('\n', Qt::SkipEmptyParts)) {
            rows << line.split(QRegularExpression(" {2,}"));
        }
        return rows;
    }

    QTemporaryDir dir;
};

QString percentText(int part, int whole)
{
    return QString::number(100.0 * part / whole, 'f', 1) + QStringLiteral(" %");
}

} // namespace

// Three stations write to one line database, the third while the server is down (its records
// wait in its queue and go out with its next run). Station a's board SN1 failed, then passed
// on its retest. The yields, worked out by hand: a tested 2 boards, first pass 1 (50 %), in
// the end 2 (100 %); b tested 2, one failed (50 %, 50 %); c tested 2, both passed. The
// summary per hour agrees with the database's own view line_yield_hourly.
TEST_F(CliLineYieldTest, ThreeStationsGiveTheYieldsWorkedOutByHand)
{
    const QString before = QDateTime::currentDateTime().toString(Qt::ISODate);
    test("st-a", "SN1", kFail);
    test("st-a", "SN1", kPass);
    test("st-a", "SN2", kPass);
    test("st-b", "SN3", kPass);
    test("st-b", "SN4", kFail);
    ASSERT_TRUE(LineServer::server().stop()) << LineServer::server().error().toStdString();
    EXPECT_TRUE(test("st-c", "SN5", kPass).contains("Line database: not connected, 1 queued"));
    ASSERT_TRUE(LineServer::server().start()) << LineServer::server().error().toStdString();
    EXPECT_TRUE(test("st-c", "SN6", kPass).contains("Line database: connected, 0 queued"));

    const QString day = QDate::currentDate().toString(Qt::ISODate);
    const QVector<QStringList> expected{
        {"product", "station", "day", "tested", "passed", "failed", "first_pass_yield",
         "final_yield"},
        {"P-1", "st-a", day, "2", "2", "0", "50.0 %", "100.0 %"},
        {"P-1", "st-b", day, "2", "1", "1", "50.0 %", "50.0 %"},
        {"P-1", "st-c", day, "2", "2", "0", "100.0 %", "100.0 %"},
    };
    EXPECT_EQ(query({"--summary"}), expected);

    // The records of the station that was cut off, and of the retested board (serial, verdict,
    // retest).
    const auto records = [this](const QStringList &filter) {
        QStringList cells;
        for (const QStringList &row : query(filter)) {
            cells << QStringList{row.value(3), row.value(7), row.value(8)}.join(' ').trimmed();
        }
        return cells;
    };
    EXPECT_EQ(records({"--station", "st-c"}),
              QStringList({"serial verdict retest", "SN5 pass no", "SN6 pass no", ""}));
    EXPECT_EQ(records({"--station", "st-c", "--from", before}),
              QStringList({"serial verdict retest", "SN5 pass no", "SN6 pass no", ""}));
    EXPECT_EQ(records({"--to", before}), QStringList({"serial verdict retest", ""}));
    EXPECT_EQ(records({"--serial", "SN1"}),
              QStringList({"serial verdict retest", "SN1 fail no", "SN1 pass yes", ""}));

    // The view, its hours in the command line's local time, in the summary's form.
    QVector<QStringList> from_view{{"product", "station", "hour", "tested", "passed", "failed",
                                    "first_pass_yield", "final_yield"}};
    LineDbConfig config = *LineDbConfig::load(lineDb());
    for (const QVariantList &v : LineServer::rows(
             config,
             "SELECT product, station, extract(epoch FROM hour)::bigint, tested, passed, failed, "
             "first_pass FROM line_yield_hourly ORDER BY product, station, hour",
             7)) {
        const QString hour = QDateTime::fromSecsSinceEpoch(v[2].toLongLong())
                                 .toString(QStringLiteral("yyyy-MM-dd HH:00"));
        from_view << QStringList{v[0].toString(),
                                 v[1].toString(),
                                 hour,
                                 v[3].toString(),
                                 v[4].toString(),
                                 v[5].toString(),
                                 percentText(v[6].toInt(), v[3].toInt()),
                                 percentText(v[4].toInt(), v[3].toInt())};
    }
    EXPECT_GE(from_view.size(), 4);
    EXPECT_EQ(query({"--summary", "--per-hour"}), from_view);
}

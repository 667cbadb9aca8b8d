#include "CliProcess.h"
#include "CsvRows.h"
#include "RecordSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The simulated board's received count out of its target of 1000: 950 passes the limit of
// 90 %, 50 fails it.
constexpr char kPass[] = "950";
constexpr char kFail[] = "50";

class CliQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile limits(dir.filePath("line.limits"));
        ASSERT_TRUE(limits.open(QIODevice::WriteOnly));
        limits.write("LIMIT_24G_RX_MIN_PERCENT=90\n");
    }

    QString store() const { return dir.filePath("line.sqlite"); }

    // One 24g-rx run on the simulated board, from a working folder whose station file holds
    // station_file; extra: options on top.
    void test(const QByteArray &station_file, const char *rx_count, const QStringList &extra)
    {
        CliProcess cli;
        QFile file(QDir(cli.folder()).filePath("VorlinUsbDeviceRFTool.station"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(station_file);
        file.close();
        const int status = cli.run(QStringList{"--demo", "--mode", "24g-rx", "--duration", "1",
                                               "--demo-rx-count", rx_count, "--limits",
                                               dir.filePath("line.limits"), "--results", store()} +
                                   extra);
        EXPECT_TRUE(status == 0 || status == 3) << cli.err().toStdString();
    }

    // --query over the store with the options; its standard output.
    QString query(const QStringList &options, int expected_status = 0)
    {
        CliProcess cli;
        EXPECT_EQ(cli.run(QStringList{"--query", "--results", store()} + options), expected_status)
            << cli.err().toStdString();
        return cli.out();
    }

    // The rows of the query's CSV export, without its header.
    QVector<QStringList> csv(const QStringList &filters)
    {
        QVector<QStringList> rows = parseCsv(query(QStringList{"--export", "csv"} + filters));
        EXPECT_FALSE(rows.isEmpty());
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.takeFirst(), RecordSchema::names());
        }
        return rows;
    }

    static QString cell(const QStringList &row, const char *name)
    {
        return row.value(RecordSchema::names().indexOf(QString::fromLatin1(name)));
    }

    QTemporaryDir dir;
};

const QByteArray kStationFile = "STATION_OPERATOR=op-7\n"
                                "STATION_NAME=line-1\n"
                                "STATION_PRODUCT=P-100\n"
                                "STATION_WORK_ORDER=WO-42\n"
                                "STATION_WAIT_SERIAL=0\n";

} // namespace

// A day on two stations: board SN1 fails and passes on its retest, SN2 passes, SN3 fails on the
// second station. The records carry the station file's context (the command line over it),
// the retest is marked, the filters pick the records, and the yields are those worked out by
// hand: line-1 tested 2 boards, first pass 1 (50 %), in the end 2 (100 %); line-2 tested 1,
// none passed.
TEST_F(CliQueryTest, FiltersAndYieldsOfARetestedBoard)
{
    const QString before = QDateTime::currentDateTime().toString(Qt::ISODate);
    test(kStationFile, kFail, {"--serial", "SN1"});
    test(kStationFile, kPass, {"--serial", "SN1"});
    test(kStationFile, kPass, {"--serial", "SN2"});
    test(kStationFile, kFail, {"--serial", "SN3", "--station", "line-2", "--operator", "op-8"});

    const QVector<QStringList> all = csv({});
    ASSERT_EQ(all.size(), 4);
    const QStringList retests{"false", "true", "false", "false"};
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(all[i], "retest"), retests[i]);
        EXPECT_EQ(cell(all[i], "product"), "P-100");
        EXPECT_EQ(cell(all[i], "work_order"), "WO-42");
        EXPECT_EQ(cell(all[i], "limits_hash").size(), 64);
        EXPECT_FALSE(cell(all[i], "tool_version").isEmpty());
    }
    EXPECT_EQ(cell(all[0], "operator_id"), "op-7");
    EXPECT_EQ(cell(all[3], "operator_id"), "op-8");
    EXPECT_EQ(cell(all[3], "station"), "line-2");
    EXPECT_EQ(cell(all[0], "limits_hash"), cell(all[3], "limits_hash"));

    struct Case
    {
        const char *name;
        QStringList filters;
        QStringList serials;
    };
    const QString mac = cell(all[0], "mac");
    const Case cases[] = {
        {"serial", {"--serial", "SN1"}, {"SN1", "SN1"}},
        {"verdict", {"--verdict", "fail"}, {"SN1", "SN3"}},
        {"station", {"--station", "line-2"}, {"SN3"}},
        {"product", {"--product", "P-100"}, {"SN1", "SN1", "SN2", "SN3"}},
        {"another product", {"--product", "P-200"}, {}},
        {"MAC in lower case", {"--mac", mac.toLower()}, {"SN1", "SN1", "SN2", "SN3"}},
        {"from now on", {"--from", before}, {"SN1", "SN1", "SN2", "SN3"}},
        {"until before the first", {"--to", before}, {}},
        {"profile", {"--profile", "none"}, {}},
        {"combined", {"--verdict", "pass", "--station", "line-1"}, {"SN1", "SN2"}},
        // Text that would change a query built from it is only ever a value.
        {"quote in a value", {"--serial", "SN1' OR '1'='1"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList serials;
        for (const QStringList &row : csv(c.filters)) {
            serials << cell(row, "serial");
        }
        EXPECT_EQ(serials, c.serials);
    }

    const QString summary = query({"--summary"});
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    const QStringList lines = summary.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << summary.toStdString();
    const auto words = [](const QString &line) { return line.simplified().split(' '); };
    EXPECT_EQ(words(lines[0]), QStringList({"product", "station", "day", "tested", "passed",
                                            "failed", "first_pass_yield", "final_yield"}));
    EXPECT_EQ(words(lines[1]),
              QStringList({"P-100", "line-1", day, "2", "2", "0", "50.0", "%", "100.0", "%"}));
    EXPECT_EQ(words(lines[2]),
              QStringList({"P-100", "line-2", day, "1", "0", "1", "0.0", "%", "0.0", "%"}));
    EXPECT_TRUE(
        query({"--summary", "--per-hour", "--station", "line-2"})
            .contains(QRegularExpression("line-2 +\\d{4}-\\d\\d-\\d\\d \\d\\d:00 +1 +0 +1")));
}

// The station file is read whole or not at all: a run refuses a file it cannot take, before a
// board is touched; a query refuses what is no query and a database that is not there.
TEST_F(CliQueryTest, StationFileAndQueryOptionsAreChecked)
{
    struct Case
    {
        const char *name;
        QByteArray station_file;
        QStringList options;
    };
    query({}, 2);
    EXPECT_FALSE(QFile::exists(store())) << "a query creates no database";
    const Case cases[] = {
        {"unknown key", "STATION_OPERATOR=a\nSTATION_SHIFT=night\n", {}},
        {"switch other than 0 or 1", "STATION_WAIT_SERIAL=2\n", {}},
        {"line without a key", "operator a\n", {}},
        {"control character",
         "STATION_PRODUCT=P\x01"
         "100\n",
         {}},
        {"--serial on two boards", kStationFile, {"--demo-boards", "2", "--all", "--serial", "S"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CliProcess cli;
        QFile file(QDir(cli.folder()).filePath("VorlinUsbDeviceRFTool.station"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.station_file);
        file.close();
        EXPECT_EQ(cli.run(QStringList{"--demo", "--mode", "24g-rx", "--duration", "1", "--results",
                                      store()} +
                          c.options),
                  2);
    }
    EXPECT_EQ(csv({}).size(), 0) << "nothing was stored";
    for (const QStringList &options : {QStringList{"--summary"},
                                       {"--query", "--from", "yesterday"},
                                       {"--query", "--verdict", "good"},
                                       {"--query", "--summary", "--export", "csv"},
                                       {"--query", "--demo"},
                                       {"--query", "--per-hour"},
                                       {"--line"},
                                       {"--query", "--line", "--results", "x.sqlite"},
                                       // No line database beside the settings file.
                                       {"--query", "--line", "--summary"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        CliProcess cli;
        EXPECT_EQ(cli.run(options), 2);
    }
}

// A product profile gives the test and its limits: the run takes the mode and the limit from
// the profile's file in the profiles folder, its records carry the profile's name and the hash
// of its limits, and --query finds them by profile. A name that could leave the folder, or a
// profile beside --config or --limits, is refused.
TEST_F(CliQueryTest, ProfileGivesTheTestAndItsLimits)
{
    const QByteArray profile = "DEV_MODE=1\nRF_24G_T_MODE=3\nRF_24G_RX_WAIT=1\n"
                               "LIMIT_24G_RX_MIN_PERCENT=90\n";
    const auto withProfile = [&profile](CliProcess &cli) {
        const QDir folder(QDir(cli.folder()).filePath("VorlinUsbDeviceRFTool.profiles"));
        ASSERT_TRUE(folder.mkpath("."));
        QFile file(folder.filePath("P-100.profile"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(profile);
    };
    for (const char *rx_count : {kFail, kPass}) {
        CliProcess cli;
        withProfile(cli);
        const int status = cli.run(
            {"--demo", "--profile", "P-100", "--demo-rx-count", rx_count, "--results", store()});
        EXPECT_EQ(status, rx_count == kFail ? 3 : 0) << cli.err().toStdString();
    }
    test(kStationFile, kPass, {});

    const QVector<QStringList> records = csv({"--profile", "P-100"});
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(cell(records[0], "mode_name"), "24g-rx");
    EXPECT_EQ(cell(records[0], "verdict"), "fail");
    EXPECT_EQ(cell(records[1], "verdict"), "pass");
    EXPECT_EQ(cell(records[1], "profile"), "P-100");
    const QVector<QStringList> all = csv({});
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(cell(all[2], "profile"), "");
    EXPECT_EQ(cell(records[0], "limits_hash"), cell(all[2], "limits_hash"))
        << "the same limit, from the profile or from a limits file";

    for (const QStringList &options :
         {QStringList{"--profile", "../P-100"},
          {"--profile", "P-200"},
          {"--profile", "P-100", "--config", "x.ini"},
          {"--profile", "P-100", "--limits", dir.filePath("line.limits")}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        CliProcess cli;
        withProfile(cli);
        EXPECT_EQ(cli.run(QStringList{"--demo", "--results", store()} + options), 2);
    }
    EXPECT_EQ(csv({}).size(), 3);
}

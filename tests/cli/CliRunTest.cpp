#include "CliProcess.h"
#include "CsvRows.h"
#include "ResultStore.h"
#include "RfToolVersion.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct ReceiveCase
{
    const char *name;
    QStringList arguments;
    int runs;
    int rx_count;
    int rx_target; // 0: not measured
    double rx_percent;
};

class CliReceiveTest : public ::testing::TestWithParam<ReceiveCase>
{
};

// A receive run on a simulated board reports the count the board received.
TEST_P(CliReceiveTest, JsonCarriesTheReceivedCount)
{
    const ReceiveCase &c = GetParam();
    CliProcess cli;
    ASSERT_EQ(cli.run(QStringList{"--demo", "--json", "--demo-rx-count", "950"} + c.arguments), 0)
        << cli.err().toStdString();

    const QJsonArray boards = cli.json();
    ASSERT_EQ(boards.size(), 1) << cli.out().toStdString();
    const QJsonObject board = boards[0].toObject();
    EXPECT_EQ(board["device_path"].toString(), "sim-hidraw1");
    EXPECT_EQ(board["outcome"].toString(), "completed");
    const QJsonArray runs = board["runs"].toArray();
    ASSERT_EQ(runs.size(), c.runs);
    for (const QJsonValue &value : runs) {
        const QJsonObject run = value.toObject();
        EXPECT_EQ(run["outcome"].toString(), "completed");
        EXPECT_EQ(run["device_path"].toString(), "sim-hidraw1");
        EXPECT_EQ(run["mac"].toString().isEmpty(), false);
        EXPECT_EQ(run["rx_count"].toInt(-1), c.rx_count);
        if (c.rx_target > 0) {
            EXPECT_EQ(run["rx_target"].toInt(), c.rx_target);
            EXPECT_DOUBLE_EQ(run["rx_percent"].toDouble(), c.rx_percent);
        } else {
            EXPECT_TRUE(run["rx_target"].isNull());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CliReceiveTest,
    ::testing::Values(
        ReceiveCase{
            "Bluetooth", {"--mode", "bt-rx", "--channel", "19", "--duration", "1"}, 1, 950, 0, 0},
        ReceiveCase{
            "Rf24g", {"--mode", "24g-rx", "--duration", "1", "--target", "1000"}, 1, 950, 1000, 95},
        ReceiveCase{"Rf24gRepeated",
                    {"--mode", "24g-rx", "--duration", "1", "--target", "2000", "--repeat", "2"},
                    2,
                    950,
                    2000,
                    47.5}),
    [](const auto &info) { return std::string(info.param.name); });

// What the runner refuses before it touches a board: exit status 2 and the reason.
TEST(CliUsageTest, BadCommandLinesExitWithTwo)
{
    struct Case
    {
        QStringList arguments;
        const char *message;
    };
    const Case cases[] = {
        {{"--demo", "--frobnicate"}, "Unknown option 'frobnicate'"},
        {{"--demo", "--mode", "bt-sweep"}, "Unknown --mode 'bt-sweep'"},
        {{"--demo", "--mode", "bt-tx", "--channel", "40"}, "--channel of bt-tx is 0..39"},
        {{"--demo", "--mode", "bt-tx", "--count", "100", "--duration", "5"},
         "--duration does not apply"},
        {{"--demo", "--mode", "24g-hop", "--channel", "3"}, "--channel does not apply"},
        {{"--demo", "--set", "NO_SUCH_KEY=1"}, "unknown setting 'NO_SUCH_KEY'"},
        {{"--demo", "--set", "USB_VID=0x46d"}, "wants a whole number"},
        {{"--demo", "--config", "missing.ini"},
         "Cannot use the settings file missing.ini: The file does not exist."},
        {{"--demo", "--device", "no-such-path"}, "No HID device has the path"},
        {{"--demo-boards", "2"}, "need --demo"},
        {{"--demo", "--all", "--device", "sim-hidraw1"}, "exclude each other"},
        {{"--demo", "--vid", "1234"}, "No board found"},
        {{"--demo", "--mode", "bt-rx", "--channels", "0-40"}, "Outside the channels"},
        {{"--demo", "--mode", "24g-rx", "--channels", "0,x"}, "Not a channel, a frequency"},
        {{"--demo", "--mode", "24g-hop", "--channels", "0-3"}, "--channels does not apply"},
        {{"--demo", "--mode", "bt-rx", "--channel", "3", "--channels", "0-3"},
         "exclude each other"},
    };
    for (const Case &c : cases) {
        CliProcess cli;
        EXPECT_EQ(cli.run(c.arguments), 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(cli.err().contains(c.message)) << c.arguments.join(' ').toStdString() << "\n"
                                                   << cli.err().toStdString();
        EXPECT_TRUE(cli.out().isEmpty());
    }
    CliProcess cli;
    ASSERT_EQ(cli.run({"--frobnicate"}), 2);
    EXPECT_TRUE(cli.err().contains("Usage:")) << cli.err().toStdString();
}

// --channels runs the test once per channel, in the order given: one record each, with its
// channel and frequency, in the JSON summary and in the results database.
TEST(CliSweepTest, ChannelsGiveOneRecordPerChannel)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        std::vector<int> channels;
        std::vector<int> frequencies;
    };
    const Case cases[] = {
        {"Bluetooth receive",
         {"--mode", "bt-rx", "--channels", "0,2480,12", "--duration", "1"},
         {0, 39, 12},
         {2402, 2480, 2426}},
        {"2.4G receive",
         {"--mode", "24g-rx", "--channels", "2402-2404,78", "--duration", "1", "--target", "1000"},
         {0, 1, 2, 78},
         {2402, 2403, 2404, 2480}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CliProcess cli;
        const QString db = cli.folder() + "/sweep.sqlite";
        ASSERT_EQ(
            cli.run(QStringList{"--demo", "--json", "--demo-rx-count", "950", "--results", db} +
                    c.arguments),
            0)
            << cli.err().toStdString();
        const QJsonArray runs = cli.json()[0].toObject()["runs"].toArray();
        ASSERT_EQ(runs.size(), int(c.channels.size())) << cli.out().toStdString();
        for (int i = 0; i < runs.size(); ++i) {
            const QJsonObject run = runs[i].toObject();
            EXPECT_EQ(run["channel"].toInt(-1), c.channels[i]);
            EXPECT_EQ(run["frequency_mhz"].toInt(), c.frequencies[i]);
            EXPECT_EQ(run["outcome"].toString(), "completed");
            EXPECT_EQ(run["rx_count"].toInt(-1), 950);
        }
        ResultStore store(db);
        ASSERT_TRUE(store.open());
        const QVector<ResultRecord> records = store.records();
        ASSERT_EQ(records.size(), int(c.channels.size()));
        for (int i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].run.frequency_mhz, c.frequencies[i]);
        }
    }
}

// The text summary has a line per channel under the board's line.
TEST(CliSweepTest, TextSummaryHasALinePerChannel)
{
    CliProcess cli;
    ASSERT_EQ(cli.run({"--demo", "--mode", "bt-tx", "--count", "10", "--channels", "3,2410"}), 0)
        << cli.err().toStdString();
    EXPECT_TRUE(cli.out().contains("2/2 runs completed")) << cli.out().toStdString();
    EXPECT_TRUE(cli.out().contains("  channel 3 (2408 MHz): completed, tx_packets=10"));
    EXPECT_TRUE(cli.out().contains("  channel 4 (2410 MHz): completed, tx_packets=10"));
}

// The test comes from a settings file as the window saves it, with single settings and the
// named options on top.
TEST(CliSettingsTest, ConfigFileSetAndNamedOptionsCombine)
{
    CliProcess cli;
    QFile config(cli.folder() + "/line.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("LANGUAGE=1\nDEV_MODE=1\nRF_24G_T_MODE=3\nRF_24G_RX_CH=10\nRF_24G_RX_OBJ=500\n"
                 "RF_24G_RX_WAIT=30\n");
    config.close();
    ASSERT_EQ(cli.run({"--demo", "--json", "--demo-rx-count", "400", "--config", "line.ini",
                       "--set", "RF_24G_RX_CH=20", "--duration", "1"}),
              0)
        << cli.err().toStdString();
    const QJsonObject run = cli.json()[0].toObject()["runs"].toArray()[0].toObject();
    EXPECT_EQ(run["mode_name"].toString(), "24g-rx");
    EXPECT_EQ(run["frequency_mhz"].toInt(), 2422);
    EXPECT_EQ(run["rx_target"].toInt(), 500);
    EXPECT_DOUBLE_EQ(run["rx_percent"].toDouble(), 80.0);
    EXPECT_EQ(run["parameters"].toObject()["RF_24G_RX_WAIT"].toInt(), 1);
}

// A board that answers no test command fails its run: exit status 1, the failing step named.
TEST(CliFailureTest, SilentBoardFailsTheRun)
{
    CliProcess cli;
    ASSERT_EQ(cli.run({"--demo", "--demo-faulty", "1", "--set", "LANGUAGE=1", "--mode", "bt-tx",
                       "--count", "10"}),
              1)
        << cli.err().toStdString();
    EXPECT_TRUE(cli.out().contains("No reply for timeout!")) << cli.out().toStdString();
    EXPECT_TRUE(cli.out().contains("sim-hidraw1: failed bt-tx, 0/1 runs completed"))
        << cli.out().toStdString();
}

// Three boards at once, the second silent or unplugged during its run: the others complete,
// all three are reported.
TEST(CliBoardsTest, AllBoardsRunAndOneFaultStaysWithItsBoard)
{
    for (const char *fault : {"--demo-faulty", "--demo-unplug"}) {
        SCOPED_TRACE(fault);
        CliProcess cli;
        ASSERT_EQ(cli.run({"--demo", "--demo-boards", "3", fault, "2", "--all", "--json",
                           "--demo-rx-count", "500", "--mode", "24g-rx", "--duration", "2"}),
                  1)
            << cli.err().toStdString();
        const QJsonArray boards = cli.json();
        ASSERT_EQ(boards.size(), 3) << cli.out().toStdString();
        const char *expected[] = {"completed", "failed", "completed"};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject board = boards[i].toObject();
            EXPECT_EQ(board["device_path"].toString(), QString("sim-hidraw%1").arg(i + 1));
            EXPECT_EQ(board["outcome"].toString(), expected[i]);
            const QJsonObject run = board["runs"].toArray()[0].toObject();
            if (i == 1) {
                EXPECT_FALSE(run["failed_step"].toString().isEmpty());
                EXPECT_TRUE(run["rx_count"].isNull());
            } else {
                EXPECT_EQ(run["rx_count"].toInt(), 500);
            }
        }
        // Each board's log lines carry its path.
        EXPECT_TRUE(cli.err().contains("[sim-hidraw1] >>> ")) << cli.err().toStdString();
        EXPECT_TRUE(cli.err().contains("[sim-hidraw3] >>> ")) << cli.err().toStdString();
    }
}

// An open-ended test with a run time is stopped as Stop does and counts as completed.
TEST(CliBoardsTest, RunTimeEndsACarrierLikeStop)
{
    CliProcess cli;
    ASSERT_EQ(cli.run({"--demo", "-v", "--mode", "bt-carrier", "--duration", "1"}), 0)
        << cli.err().toStdString();
    // Carrier set-up Reset, then the Reset that stops it.
    EXPECT_EQ(cli.out().count(QRegularExpression("->: (0A 30 )?01 03 0C 00")), 2)
        << cli.out().toStdString();
    EXPECT_TRUE(cli.out().contains("sim-hidraw1: completed bt-carrier, 1/1 runs completed"));
}

// A test without an end whose board is unplugged, with no run time given, ends as failed
// soon after the loss (the runner would otherwise wait for Ctrl+C).
TEST(CliBoardsTest, UnpluggingEndsAnOpenEndedTestWithoutARunTime)
{
    for (const char *mode : {"bt-carrier", "bt-rx", "24g-hop"}) {
        SCOPED_TRACE(mode);
        CliProcess cli;
        cli.start({"--demo", "--demo-unplug", "1", "--set", "LANGUAGE=1", "--mode", mode});
        // The board goes 0.5 s after the start; a second later the run must be over.
        ASSERT_EQ(cli.finish(5000), 1) << cli.err().toStdString();
        EXPECT_TRUE(cli.out().contains("Device lost connection!")) << cli.out().toStdString();
        EXPECT_TRUE(cli.out().contains("sim-hidraw1: failed")) << cli.out().toStdString();
    }
}
} // namespace

// Every run goes into the --results database, judged by --limits; --export prints this
// invocation's records, and the summary carries the verdicts.
TEST(CliResultsTest, ResultsDatabaseExportAndVerdicts)
{
    CliProcess cli;
    const QString db = cli.folder() + "/line/results.sqlite";
    const QString limits = cli.folder() + "/line.limits";
    QFile limits_file(limits);
    ASSERT_TRUE(limits_file.open(QIODevice::WriteOnly));
    limits_file.write("LIMIT_BT_RX_MIN_COUNT=1000\n");
    limits_file.close();
    const QStringList run{"--demo", "--demo-rx-count", "950", "--mode",   "bt-rx", "--duration",
                          "1",      "--results",       db,    "--limits", limits};

    // The verdict is fail: exit status 3.
    ASSERT_EQ(cli.run(run + QStringList{"--export", "csv"}), 3) << cli.err().toStdString();
    const QVector<QStringList> rows = parseCsv(cli.out());
    ASSERT_EQ(rows.size(), 2) << cli.out().toStdString();
    const QStringList &header = rows[0];
    const auto column = [&](const char *name) {
        const int index = header.indexOf(QString::fromLatin1(name));
        EXPECT_GE(index, 0) << name;
        return rows[1].value(index);
    };
    EXPECT_EQ(column("mode_name"), "bt-rx");
    EXPECT_EQ(column("rx_count"), "950");
    EXPECT_EQ(column("verdict"), "fail");
    const QString first_id = column("record_id");

    // The database holds the record; a second run appends, the JSON summary has its verdict.
    CliProcess again;
    ASSERT_EQ(again.run(run + QStringList{"--json"}), 3) << again.err().toStdString();
    const QJsonObject second = again.json()[0].toObject()["runs"].toArray()[0].toObject();
    EXPECT_EQ(second["verdict"].toString(), "fail");
    EXPECT_FALSE(second["verdict_detail"].toString().isEmpty());
    {
        ResultStore store(db);
        ASSERT_TRUE(store.open());
        const QVector<ResultRecord> records = store.records();
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0].run.record_id, first_id);
        EXPECT_EQ(records[1].run.record_id, second["record_id"].toString());
        EXPECT_EQ(records[1].verdict.kind, Verdict::Kind::Fail);
    }

    // The line summary names the verdict; without --results the record goes to the window's
    // results database in the per-user data folder.
    CliProcess plain;
    ASSERT_EQ(plain.run({"--demo", "--demo-rx-count", "950", "--mode", "bt-rx", "--duration", "1",
                         "--limits", limits}),
              3);
    EXPECT_TRUE(plain.out().contains("verdict=fail")) << plain.out().toStdString();
#ifndef Q_OS_WIN
    // (Windows gives a started program no way to move its per-user folder into the test's.)
    {
        ResultStore window_store(plain.dataFolder() + QStringLiteral("/" RFTOOL_ORGANIZATION
                                                                     "/" RFTOOL_NAME
                                                                     "/results.sqlite"));
        ASSERT_TRUE(window_store.open());
        const QVector<ResultRecord> records = window_store.records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].run.rx_count, 950);
    }
#endif

    for (const QStringList &bad :
         {QStringList{"--export", "xml"}, QStringList{"--limits", "missing.limits"},
          QStringList{"--json", "--export", "csv"}}) {
        CliProcess refused;
        EXPECT_EQ(refused.run(QStringList{"--demo", "--mode", "bt-rx", "--duration", "1"} + bad), 2)
            << bad.join(' ').toStdString();
    }
}

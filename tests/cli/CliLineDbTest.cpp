#include "CliProcess.h"
#include "LineServer.h"
#include "PostgresServer.h"
#include "ResultStore.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The command line against a real PostgreSQL server started for these tests.
class CliLineDbTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LineServer::start(); }
    static void TearDownTestSuite() { LineServer::stop(); }

    void SetUp() override { line = LineServer::freshDatabase(); }

    static PostgresServer &server() { return LineServer::server(); }
    LineDbConfig config() const { return line; }

    // The record ids on the server, as often as they are stored there.
    QStringList serverIds() const
    {
        QStringList ids;
        for (const QVariantList &row :
             LineServer::rows(line, QStringLiteral("SELECT record_id FROM results"), 1)) {
            ids << row[0].toString();
        }
        return ids;
    }

    QStringList storeIds() const
    {
        ResultStore store(db);
        EXPECT_TRUE(store.open());
        QStringList ids;
        for (const ResultRecord &record : store.records()) {
            ids << record.run.record_id;
        }
        return ids;
    }

    static QStringList run(const QStringList &more)
    {
        return QStringList{"--demo", "--set", "LANGUAGE=1", "--mode", "bt-tx", "--count", "10"} +
               more;
    }

    LineDbConfig line;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("station.sqlite"));
};

void expectEachOnce(const QStringList &on_server, const QStringList &stored)
{
    EXPECT_EQ(on_server.size(), stored.size());
    EXPECT_EQ(QSet<QString>(on_server.begin(), on_server.end()),
              QSet<QString>(stored.begin(), stored.end()));
}

} // namespace

// The line database file beside the settings file, as the window uses it: with the server
// stopped the record waits in the local queue and standard error says so; the next run (here
// naming the file with --line-db) sends it first, then its own, each exactly once.
TEST_F(CliLineDbTest, StoppedServerQueuesAndTheNextRunSendsOnce)
{
    ASSERT_TRUE(server().stop());
    CliProcess first;
    ASSERT_TRUE(config().save(first.folder() + "/VorlinUsbDeviceRFTool.linedb"));
    ASSERT_EQ(first.run(run({"--results", db})), 0) << first.err().toStdString();
    EXPECT_TRUE(first.err().contains("Line database: not connected, 1 queued"))
        << first.err().toStdString();
    EXPECT_TRUE(first.err().contains("last error:"));

    ASSERT_TRUE(server().start()) << server().error().toStdString();
    CliProcess second;
    ASSERT_EQ(second.run(run({"--results", db, "--line-db",
                              first.folder() + "/VorlinUsbDeviceRFTool.linedb"})),
              0)
        << second.err().toStdString();
    EXPECT_TRUE(second.err().contains("Line database: connected, 0 queued"))
        << second.err().toStdString();
    ASSERT_EQ(storeIds().size(), 2);
    expectEachOnce(serverIds(), storeIds());
}

#ifndef _WIN32
// The server comes back while the command line runs: the queue goes out at the next record,
// and every record is on the server once.
TEST_F(CliLineDbTest, ServerBackDuringTheRunGetsEveryRecordOnce)
{
    const QString line_db = dir.filePath(QStringLiteral("line.linedb"));
    ASSERT_TRUE(config().save(line_db));
    ASSERT_TRUE(server().stop());
    CliProcess cli;
    cli.start(run({"--repeat", "100000", "--results", db, "--line-db", line_db}));
    ASSERT_TRUE(cli.waitForStored(2));
    ASSERT_TRUE(cli.waitForOutput(QRegularExpression("Line database: not connected"), true));
    ASSERT_TRUE(server().start()) << server().error().toStdString();
    ASSERT_TRUE(cli.waitForOutput(QRegularExpression("Line database: connected"), true))
        << cli.err().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.pid()), SIGINT), 0);
    ASSERT_EQ(cli.finish(), 1) << cli.err().toStdString();
    EXPECT_TRUE(cli.err().trimmed().endsWith("Line database: connected, 0 queued"))
        << cli.err().toStdString();
    expectEachOnce(serverIds(), storeIds());
}
#endif

// A wrong password: the server's refusal on standard error (never the password), the record
// kept in the local queue, the run itself fine.
TEST_F(CliLineDbTest, WrongPasswordIsShownOnStandardError)
{
    const QString wrong = dir.filePath(QStringLiteral("wrong-password"));
    QFile file(wrong);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not-the-password-xyz\n");
    file.close();
    LineDbConfig c = config();
    c.password_file = wrong;
    const QString line_db = dir.filePath(QStringLiteral("wrong.linedb"));
    ASSERT_TRUE(c.save(line_db));

    CliProcess cli;
    ASSERT_EQ(cli.run(run({"--results", db, "--line-db", line_db})), 0) << cli.err().toStdString();
    EXPECT_TRUE(cli.err().contains("password authentication failed")) << cli.err().toStdString();
    EXPECT_TRUE(cli.err().contains("1 queued"));
    EXPECT_FALSE(cli.err().contains("not-the-password-xyz"));
    EXPECT_TRUE(serverIds().isEmpty());

    CliProcess missing;
    EXPECT_EQ(missing.run(run({"--line-db", dir.filePath(QStringLiteral("none.linedb"))})), 2);
    EXPECT_TRUE(missing.err().contains("Cannot read the line database file"));
}

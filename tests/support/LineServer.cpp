/*
 * Keeps one PostgresServer for a suite in g_server and hands each test a database of its own, plus
 * helpers that open a separate connection to check its contents. start() must run before
 * freshDatabase(), server() or stop(), because they use g_server.
 */
#include "LineServer.h"

#include "PostgresServer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<PostgresServer> g_server;

// GTEST_SKIP returns from the function it is written in, so it sits in this void helper, which
// lets freshDatabase go on to return its own value.
void skipTest(const char *why)
{
    GTEST_SKIP() << why;
}

} // namespace

namespace LineServer {

void start()
{
    g_server = std::make_unique<PostgresServer>();
    // Where no server can run, only the object is created and no failure is added; each test is
    // skipped later in freshDatabase.
    if (PostgresServer::unavailableReason() == nullptr && !g_server->start()) {
        ADD_FAILURE() << g_server->error().toStdString();
    }
}

void stop()
{
    g_server.reset();
}

PostgresServer &server()
{
    return *g_server;
}

LineDbConfig freshDatabase()
{
    // The process-wide counter gives the names line1, line2 and so on, so no test reuses an
    // earlier test's database.
    static int n = 0;
    LineDbConfig c;
    if (const char *why = PostgresServer::unavailableReason()) {
        // Recorded on the calling test, whose body then does not run.
        skipTest(why);
        return c;
    }
    c.host = g_server->socketDir();
    c.port = g_server->port();
    c.database = QStringLiteral("line%1").arg(++n);
    c.user = g_server->user();
    c.password_file = g_server->passwordFile();
    // Calls start() again in case an earlier test stopped the server.
    EXPECT_TRUE(g_server->start() && g_server->createDatabase(c.database))
        << g_server->error().toStdString();
    return c;
}

void withConnection(const LineDbConfig &config, const std::function<void(QSqlDatabase &)> &use)
{
    {
        // The handle lives in an inner scope so it is destroyed before removeDatabase; because the
        // connection name is fixed, nested calls would clash.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "line-check");
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        db.setUserName(config.user);
        db.setPassword(config.password());
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        use(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("line-check"));
}

QVector<QVariantList> rows(const LineDbConfig &config, const QString &sql, int columns)
{
    QVector<QVariantList> out;
    withConnection(config, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // The result of exec is not checked: a failed query makes next() false, and the result is
        // then no rows.
        query.exec(sql);
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i) {
                row << query.value(i);
            }
            out << row;
        }
    });
    return out;
}

} // namespace LineServer

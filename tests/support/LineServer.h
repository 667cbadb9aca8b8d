#pragma once

#include "LineDbConfig.h"

#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>

class QSqlDatabase;
class PostgresServer;

// The PostgreSQL server that the tests of a suite share: started in the suite's
// SetUpTestSuite (start()), ended in its TearDownTestSuite (stop()); each test asks for a
// database of its own, without the results table yet.
namespace LineServer {

void start();
void stop();
PostgresServer &server();
// Starts the server again if a test stopped it, creates a new database and gives the
// connection to it (the server's password file). Where no server can run, the calling test
// is skipped with the reason.
LineDbConfig freshDatabase();
// A connection of the test's own to the database, for use.
void withConnection(const LineDbConfig &config, const std::function<void(QSqlDatabase &)> &use);
// The rows of a query over a connection of the test's own, columns values each; none when the
// query failed (no station has made the results table yet).
QVector<QVariantList> rows(const LineDbConfig &config, const QString &sql, int columns);

} // namespace LineServer

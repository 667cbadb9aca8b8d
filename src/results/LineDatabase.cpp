#include "LineDatabase.h"

#include "LineSchema.h"
#include "RecordFields.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Serialises the table creation and upgrade of stations that meet a new database at the same moment
// (CREATE TABLE IF NOT EXISTS alone can fail on the catalogue's unique index then).
constexpr qint64 kSchemaLockKey = 0x52465453; // arbitrary, fixed for every station

} // namespace

LineDatabase::LineDatabase(const LineDbConfig &config)
    : config(config),
      connection(QStringLiteral("rf_line_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

LineDatabase::~LineDatabase()
{
    close();
    QSqlDatabase::removeDatabase(connection);
}

bool LineDatabase::isOpen() const
{
    return QSqlDatabase::contains(connection) && QSqlDatabase::database(connection, false).isOpen();
}

void LineDatabase::close()
{
    if (QSqlDatabase::contains(connection)) {
        QSqlDatabase::database(connection, false).close();
    }
}

bool LineDatabase::connect(const LineDbConfig &config, const QString &connection, QString &error)
{
    QSqlDatabase db = QSqlDatabase::contains(connection)
                          ? QSqlDatabase::database(connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    if (!db.isValid()) {
        error = QStringLiteral("PostgreSQL driver QPSQL not available");
        return false;
    }
    db.setHostName(config.host);
    db.setPort(config.port);
    db.setDatabaseName(config.database);
    db.setUserName(config.user);
    db.setPassword(config.password());
    // Bounded waits: the connection, and data the server no longer acknowledges (a cable
    // pulled mid-insert), so that a flush, and the command line's last one, always ends.
    db.setConnectOptions(QStringLiteral("connect_timeout=5;tcp_user_timeout=10000"));
    const bool opened = db.open();
    // The driver keeps the password for reconnects; it is not needed once connected.
    db.setPassword(QString());
    if (!opened) {
        error = db.lastError().text();
    }
    return opened;
}

bool LineDatabase::open()
{
    if (!connect(config, connection, last_error)) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    // The server's notices ("relation already exists") are no news to a station.
    const bool created =
        query.exec(QStringLiteral("SET client_min_messages TO WARNING")) && db.transaction() &&
        query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey)) &&
        LineSchema::upgrade(query) && db.commit();
    if (!created) {
        last_error = query.lastError().text();
        db.rollback();
        db.close();
        return false;
    }
    return true;
}

bool LineDatabase::send(const ResultRecord &record)
{
    if (!isOpen()) {
        last_error = QStringLiteral("not connected");
        return false;
    }
    QSqlQuery insert(QSqlDatabase::database(connection, false));
    insert.prepare(LineSchema::insertSql());
    for (const QVariant &v : RecordFields::values(record)) {
        insert.addBindValue(v);
    }
    if (!insert.exec()) {
        last_error = insert.lastError().text();
        return false;
    }
    return true;
}

#include "LineDatabase.h"

#include "RecordFields.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Serialises the table creation of stations that meet a new database at the same moment
// (CREATE TABLE IF NOT EXISTS alone can fail on the catalogue's unique index then).
constexpr qint64 kSchemaLockKey = 0x52465453; // arbitrary, fixed for every station

// The station context's columns, on a table made before them; every record kept.
bool addStationContext(QSqlQuery &query)
{
    for (const QString &sql :
         RecordFields::addedColumnsSql(QLatin1String(RecordFields::LAST_OF_VERSION_3), true)) {
        if (!query.exec(sql)) {
            return false;
        }
    }
    return true;
}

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

bool LineDatabase::open()
{
    QSqlDatabase db = QSqlDatabase::contains(connection)
                          ? QSqlDatabase::database(connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    if (!db.isValid()) {
        last_error = QStringLiteral("PostgreSQL driver QPSQL not available");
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
        last_error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // The server's notices ("relation already exists") are no news to a station.
    const bool created =
        query.exec(QStringLiteral("SET client_min_messages TO WARNING")) && db.transaction() &&
        query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey)) &&
        query.exec(RecordFields::createTableSql()) &&
        query.exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS results_start_time ON results (start_time)")) &&
        // A table made before the whole-band tests and the board state.
        query.exec(QStringLiteral("ALTER TABLE results ALTER COLUMN channel DROP NOT NULL")) &&
        query.exec(
            QStringLiteral("ALTER TABLE results ALTER COLUMN frequency_mhz DROP NOT NULL")) &&
        query.exec(QStringLiteral("ALTER TABLE results ADD COLUMN IF NOT EXISTS board_state "
                                  "INTEGER NOT NULL DEFAULT 0")) &&
        addStationContext(query) && db.commit();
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
    insert.prepare(RecordFields::insertSql());
    for (const QVariant &v : RecordFields::values(record)) {
        insert.addBindValue(v);
    }
    if (!insert.exec()) {
        last_error = insert.lastError().text();
        return false;
    }
    return true;
}

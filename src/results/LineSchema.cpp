#include "LineSchema.h"

#include "RecordFields.h"

#include <QSqlQuery>

namespace {

// The columns whose PostgreSQL type differs from the local store's text, with that type.
struct TypedColumn
{
    const char *name;
    const char *type;
};

const TypedColumn kTyped[] = {
    {"start_time", "timestamptz"},
    {"end_time", "timestamptz"},
    {"parameters", "jsonb"},
};

const char *typeOf(const QString &name)
{
    for (const TypedColumn &c : kTyped) {
        if (name == QLatin1String(c.name)) {
            return c.type;
        }
    }
    return nullptr;
}

// A stored text as the column's type; a time that is empty (never measured) as null.
QString castSql(const QString &value, const char *type)
{
    return QLatin1String(type) == QLatin1String("jsonb")
               ? QStringLiteral("%1::jsonb").arg(value)
               : QStringLiteral("NULLIF(%1, '')::%2").arg(value, QLatin1String(type));
}

// A board is its MAC with its serial (a record without a MAC is a board of its own), a test its
// mode and channel; a record passes when its run completed (outcome 0) and its verdict is not
// fail. Per station, product and hour a board passes first time when the first record of each
// of its tests passed, and in the end when the latest one did.
constexpr char kYieldView[] = R"(CREATE OR REPLACE VIEW line_yield_hourly AS
WITH tagged AS (
  SELECT station, product, date_trunc('hour', start_time) AS hour,
         CASE WHEN mac = '' THEN 'record:' || record_id ELSE mac || E'\n' || serial END AS board,
         mode_name, channel, (outcome = 0 AND verdict <> 'fail') AS passed,
         start_time, end_time, record_id
  FROM results
), runs AS (
  SELECT station, product, hour, board, passed,
         row_number() OVER (test ORDER BY start_time, end_time, record_id) AS nth,
         count(*) OVER test AS runs_of_test
  FROM tagged
  WINDOW test AS (PARTITION BY station, product, hour, board, mode_name, channel)
), boards AS (
  SELECT station, product, hour, board,
         bool_and(passed) FILTER (WHERE nth = 1) AS first_passed,
         bool_and(passed) FILTER (WHERE nth = runs_of_test) AS finally_passed
  FROM runs GROUP BY station, product, hour, board
)
SELECT station, product, hour,
       count(*)::integer AS tested,
       count(*) FILTER (WHERE first_passed)::integer AS first_pass,
       count(*) FILTER (WHERE finally_passed)::integer AS passed,
       count(*) FILTER (WHERE NOT finally_passed)::integer AS failed
FROM boards GROUP BY station, product, hour)";

// Columns of the table still of the local store's text type that the line database types.
bool textTypedColumns(QSqlQuery &query, QStringList &columns)
{
    if (!query.exec(QStringLiteral(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = 'results' AND data_type = 'text' AND column_name "
            "IN ('start_time', 'end_time', 'parameters')"))) {
        return false;
    }
    while (query.next()) {
        columns << query.value(0).toString();
    }
    return true;
}

} // namespace

bool LineSchema::upgrade(QSqlQuery &query)
{
    QStringList create;
    for (const QString &name : RecordFields::names()) {
        const char *type = typeOf(name);
        create << (type != nullptr
                       ? QStringLiteral("%1 %2").arg(name, QLatin1String(type))
                       : QStringLiteral("%1 %2").arg(name, RecordFields::columnType(name)));
    }
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS results (%1)")
                        .arg(create.join(QStringLiteral(", "))))) {
        return false;
    }
    // A table made before the whole-band tests, the board state and the station context.
    QStringList steps{
        QStringLiteral("ALTER TABLE results ALTER COLUMN channel DROP NOT NULL"),
        QStringLiteral("ALTER TABLE results ALTER COLUMN frequency_mhz DROP NOT NULL"),
        QStringLiteral("ALTER TABLE results ADD COLUMN IF NOT EXISTS board_state "
                       "INTEGER NOT NULL DEFAULT 0")};
    steps << RecordFields::addedColumnsSql(QLatin1String(RecordFields::LAST_OF_VERSION_3), true);
    // A table of the local store's text types: typed in place, in this transaction.
    QStringList text_typed;
    if (!textTypedColumns(query, text_typed)) {
        return false;
    }
    for (const QString &name : text_typed) {
        const char *type = typeOf(name);
        steps << QStringLiteral("ALTER TABLE results ALTER COLUMN %1 DROP NOT NULL").arg(name)
              << QStringLiteral("ALTER TABLE results ALTER COLUMN %1 TYPE %2 USING %3")
                     .arg(name, QLatin1String(type), castSql(name, type));
    }
    steps << QStringLiteral("CREATE INDEX IF NOT EXISTS results_start_time ON results "
                            "(start_time)")
          << QStringLiteral("CREATE INDEX IF NOT EXISTS results_mac ON results (upper(mac))")
          << QStringLiteral("CREATE INDEX IF NOT EXISTS results_serial ON results (serial)")
          << QStringLiteral("CREATE INDEX IF NOT EXISTS results_station ON results "
                            "(station, start_time)")
          << QString::fromLatin1(kYieldView);
    for (const QString &sql : steps) {
        if (!query.exec(sql)) {
            return false;
        }
    }
    return true;
}

QString LineSchema::insertSql()
{
    QStringList values;
    for (const QString &name : RecordFields::names()) {
        const char *type = typeOf(name);
        values << (type != nullptr ? castSql(QStringLiteral("?"), type) : QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO results (%1) VALUES (%2) ON CONFLICT (record_id) DO NOTHING")
        .arg(RecordFields::names().join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString LineSchema::selectList(const QStringList &names)
{
    QStringList columns;
    for (const QString &name : names.isEmpty() ? RecordFields::names() : names) {
        const char *type = typeOf(name);
        if (type == nullptr) {
            columns << name;
        } else if (QLatin1String(type) == QLatin1String("jsonb")) {
            columns << QStringLiteral("%1::text").arg(name);
        } else {
            columns << QStringLiteral("to_char(%1 AT TIME ZONE 'UTC', "
                                      "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')")
                           .arg(name);
        }
    }
    return columns.join(QStringLiteral(", "));
}

QString LineSchema::orderBy()
{
    return QStringLiteral("start_time, end_time, record_id");
}

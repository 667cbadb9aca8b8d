#pragma once

#include <QString>
#include <QStringList>

class QSqlQuery;

// The results table of the line database in PostgreSQL, typed for a supervisor's queries:
// times as timestamptz, the parameters as jsonb (the numeric columns are numeric in both
// databases), indexes on MAC, serial, start time and station, and the view line_yield_hourly.
// The stations write and read it in the text forms the local store uses (RecordFields).
class LineSchema
{
public:
    // Creates the table, or brings one of an earlier schema up to this one in place (every
    // record kept), with its indexes and the view. Run inside one transaction that holds the
    // schema lock; false with the server's reason in query.lastError().
    static bool upgrade(QSqlQuery &query);
    // The insert of one record (values in RecordFields order, as RecordFields::values gives
    // them) that leaves a record already there as it is.
    static QString insertSql();
    // The columns (RecordFields names; none: all, in RecordFields order) as a select list,
    // times and parameters in the local store's text form.
    static QString selectList(const QStringList &columns = {});
    // The order records were tested in (ties broken the same way by every reader).
    static QString orderBy();
};

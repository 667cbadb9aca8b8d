/*
 * Reads query results through SQLite's C interface. forEach opens the file read-only on first use,
 * prepares the SQL, binds the values with bind and steps the statement. It hands the callback one
 * Row that wraps the statement, so the Row's values belong to the current step only. A failure at
 * any stage goes through fail, which copies SQLite's message into last_error. The statement is
 * finalized when forEach returns, and the connection when the reader is destroyed.
 */
#include "StoredRowReader.h"

#include <sqlite3.h>

#include <memory>

namespace {

struct StatementEnd
{
    // Deleter for unique_ptr, so the statement is finalized on every return from forEach: an early
    // stop, an error or the end.
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // A null variant binds SQL NULL, whatever its type.
    if (value.isNull()) {
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    }
    // A bool true binds as the integer 1; any type not listed here is bound as the UTF-8 of its
    // toString().
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because text is a local that is gone once
        // bind returns.
        return sqlite3_bind_text(statement, index, text.constData(), text.size(),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

} // namespace

QVariant StoredRowReader::Value::toVariant() const
{
    switch (type) {
    case Type::Integer:
        return integer;
    case Type::Real:
        return real;
    case Type::Text:
        return QString::fromUtf8(text.data(), int(text.size()));
    case Type::Null:
        break;
    }
    return {};
}

StoredRowReader::Value StoredRowReader::Row::value(int column) const
{
    Value v;
    // The storage class of this column in the current row decides the type; SQLITE_TEXT and
    // SQLITE_BLOB both take the default branch.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        v.type = Value::Type::Integer;
        v.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        v.type = Value::Type::Real;
        v.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_NULL:
        break;
    default:
        v.type = Value::Type::Text;
        v.text = text(column);
        break;
    }
    return v;
}

bool StoredRowReader::Row::isNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

qint64 StoredRowReader::Row::integer(int column) const
{
    return sqlite3_column_int64(statement, column);
}

double StoredRowReader::Row::real(int column) const
{
    return sqlite3_column_double(statement, column);
}

std::string_view StoredRowReader::Row::text(int column) const
{
    // sqlite3_column_text gives null for a NULL column, which becomes an empty view here.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // sqlite3_column_bytes is called after sqlite3_column_text, so it counts the bytes of the
    // UTF-8 form just fetched.
    return bytes == nullptr
               ? std::string_view()
               : std::string_view(bytes, size_t(sqlite3_column_bytes(statement, column)));
}

StoredRowReader::StoredRowReader(const QString &path, int busy_timeout_ms)
    : db_path(path), busy_timeout_ms(busy_timeout_ms)
{}

StoredRowReader::~StoredRowReader()
{
    // sqlite3_close does nothing when given null, so a reader that was never opened is destroyed
    // without error.
    sqlite3_close(db);
}

bool StoredRowReader::fail()
{
    // sqlite3_open_v2 leaves db null only when it could not allocate a connection, and then there
    // is no handle to ask for a message.
    last_error =
        db == nullptr ? QStringLiteral("out of memory") : QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

bool StoredRowReader::open()
{
    // The connection opened by the first forEach is kept and reused by later calls.
    if (db != nullptr) {
        return true;
    }
    const QByteArray file = db_path.toUtf8();
    // One thread uses the connection: no lock around every value read.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message is read before the close: a failed sqlite3_open_v2 can still return a
        // handle, and that handle has to be closed.
        fail();
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    // A read waits up to busy_timeout_ms for a lock instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, busy_timeout_ms);
    return true;
}

bool StoredRowReader::forEach(const QString &sql, const QVariantList &binds,
                              const std::function<bool(const Row &)> &row)
{
    if (!open()) {
        return false;
    }
    sqlite3_stmt *prepared = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return fail();
    }
    const std::unique_ptr<sqlite3_stmt, StatementEnd> statement(prepared);
    for (int i = 0; i < binds.size(); ++i) {
        // SQLite numbers parameters from 1, so binds[0] fills the first placeholder.
        if (!bind(prepared, i + 1, binds[i])) {
            return fail();
        }
    }
    const Row current(prepared);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        if (!row(current)) {
            // A callback that stops the read counts as success.
            return true;
        }
    }
    // SQLITE_DONE after the last row is success; any other code, such as SQLITE_BUSY once the
    // timeout has passed, goes to fail and returns false.
    return step == SQLITE_DONE || fail();
}

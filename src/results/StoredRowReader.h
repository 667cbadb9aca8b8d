#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A read-only connection of its own to a results database through SQLite's C interface, for
// reads of many rows: values come as SQLite holds them (text as UTF-8 bytes, numbers as
// numbers), without Qt SQL's conversion of every value to a variant of UTF-16 text. Another
// connection's writes do not block it (the database runs in WAL mode). One thread.
class StoredRowReader
{
public:
    // One value of a row, valid until the next row is read.
    struct Value
    {
        enum class Type
        {
            Null,
            Integer,
            Real,
            Text,
        };
        Type type = Type::Null;
        qint64 integer = 0;
        double real = 0;
        std::string_view text; // UTF-8; also set for a blob

        // As Qt SQL gives it: null, qlonglong, double or QString.
        QVariant toVariant() const;
    };

    // The current row of a query.
    class Row
    {
    public:
        explicit Row(sqlite3_stmt *statement) : statement(statement) {}
        Value value(int column) const;
        bool isNull(int column) const;
        qint64 integer(int column) const;
        double real(int column) const;
        std::string_view text(int column) const;

    private:
        sqlite3_stmt *statement;
    };

    explicit StoredRowReader(const QString &path, int busy_timeout_ms = 10000);
    ~StoredRowReader();
    StoredRowReader(const StoredRowReader &) = delete;
    StoredRowReader &operator=(const StoredRowReader &) = delete;

    // Runs the query (opening the file read-only on first use) with the values bound to its
    // parameters in order (null, whole numbers, real numbers, anything else as text), and
    // calls row for each row until it returns false. False, with the reason in lastError(),
    // when the query failed.
    bool forEach(const QString &sql, const QVariantList &binds,
                 const std::function<bool(const Row &)> &row);
    QString lastError() const { return last_error; }

private:
    bool open();
    bool fail();

    QString db_path;
    int busy_timeout_ms;
    sqlite3 *db = nullptr;
    QString last_error;
};

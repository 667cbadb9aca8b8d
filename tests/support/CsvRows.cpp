/*
 * Splits CSV text into rows of fields in one pass: a quote switches into quoted mode, where commas
 * and line breaks stay in the field; outside quotes, a comma ends a field and CRLF ends a row.
 */
#include "CsvRows.h"

#include <gtest/gtest.h>

QVector<QStringList> parseCsv(const QString &text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote gives one quote and skips the second, so "a""b" yields
            // a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text not ending with CRLF leaves a pending field or row; these are dropped from the result
    // and the expectation fails.
    EXPECT_TRUE(field.isEmpty() && row.isEmpty()) << "the last row ends with CRLF";
    return rows;
}

#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The rows of RFC 4180 text as the exports write it: quoted fields may hold commas, doubled
// quotes and line breaks, and every row ends with CRLF (checked).
QVector<QStringList> parseCsv(const QString &text);

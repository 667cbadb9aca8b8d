#pragma once

#include "ResultRecord.h"

#include <QVector>

// Result records of every kind a run gives, for the store, export and database tests.
namespace RecordSamples {

// A Bluetooth receive record: MAC, received count and RSSI, verdict pass.
ResultRecord btReceive(const QString &mac, int rx_count, const QDateTime &start);
// One of each: Bluetooth receive, 2.4G receive, counted transmit without end report (fail),
// a failed run with text that needs quoting in CSV (comma, quote, line break, Chinese).
QVector<ResultRecord> mixed(const QDateTime &start);

} // namespace RecordSamples

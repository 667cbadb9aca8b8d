/*
 * Builds a results database of n made-up records for the benchmarks that read history. The file is
 * first opened through ResultStore, then rows are written over a direct SQLite connection named
 * "fill", all inside one transaction. Each row is built as a ResultRecord and turned into bound
 * values by RecordFields, so the rows keep the store's column layout. The path is returned, or an
 * empty string when the store cannot open.
 */
#pragma once

#include "RecordFields.h"
#include "ResultStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>

// The history of a station for the benchmarks that read it.
namespace HistoryFill {

// n records of a station testing a board every 20 s up to now: Bluetooth and 2.4G receive,
// a failure now and then with a reason that CSV must quote.
inline QString fill(const QString &dir, int n)
{
    // The count is part of the file name, so histories of different sizes in one folder do not
    // overwrite each other.
    const QString path = dir + QStringLiteral("/history%1.sqlite").arg(n);
    {
        // The store lives only inside this block, so it is gone before the direct connection below
        // is added.
        ResultStore store(path);
        if (!store.open()) {
            return {};
        }
    }
    {
        // The connection is created in its own block so that it and the query are destroyed before
        // removeDatabase at the end, which Qt expects.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(RecordFields::insertSql());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < n; ++i) {
            ResultRecord r;
            r.run.record_id = QStringLiteral("rec-%1").arg(i);
            r.station = QStringLiteral("station-1");
            // Record i starts 20*(n-i) s before now; for n = 3 that is 60, 40 and 20 s ago, so the
            // last record is the newest.
            r.run.start_time = now.addSecs(-20LL * (n - i));
            r.run.end_time = r.run.start_time.addSecs(5);
            r.run.device_path = QStringLiteral("/dev/hidraw3");
            r.run.device_version = QStringLiteral("V1.2.0");
            // Two decimal digits of i per field: i = 12345 gives 01:23:45, and the fields repeat
            // after a million records.
            r.run.mac = QStringLiteral("C0:FF:EE:%1:%2:%3")
                            .arg(i / 10000 % 100, 2, 10, QLatin1Char('0'))
                            .arg(i / 100 % 100, 2, 10, QLatin1Char('0'))
                            .arg(i % 100, 2, 10, QLatin1Char('0'));
            r.run.channel = 19;
            r.run.frequency_mhz = 2440;
            // Every fourth record (i = 3, 7, ...) is a 2.4G receive run; with a target of 1000,
            // the percent is count / 10, so i = 3 gives 953 and 95.3.
            if (i % 4 == 3) {
                r.run.family = RunResult::Family::Rf24g;
                r.run.mode = 3;
                r.run.mode_name = QStringLiteral("24g-rx");
                r.run.parameters = {{QStringLiteral("RF24G_RX_CH"), 40},
                                    {QStringLiteral("RF24G_RX_COUNT"), 1000}};
                r.run.rx_count = 950 + i % 50;
                r.run.rx_target = 1000;
                r.run.rx_percent = *r.run.rx_count / 10.0;
            } else {
                r.run.mode = 1;
                r.run.mode_name = QStringLiteral("bt-rx");
                r.run.parameters = {{QStringLiteral("BLUETOOTH_RX_CH"), 19},
                                    {QStringLiteral("BLUETOOTH_RX_PHY"), 1}};
                // Bluetooth counts range 1400 to 1496 and RSSI ranges -40 to -59 dBm.
                r.run.rx_count = 1400 + i % 97;
                r.run.rssi_dbm = -40 - i % 20;
            }
            r.verdict.kind = Verdict::Kind::Pass;
            // Every fiftieth record fails, the first one included.
            if (i % 50 == 0) {
                r.verdict = {Verdict::Kind::Fail, QStringLiteral("LIMIT_BT_RX_MIN_COUNT"),
                             QStringLiteral("received 1390, minimum 1400")};
                r.run.reason = QStringLiteral("count low, \"check\" antenna 天线");
            }
            // Values are bound by position, so their order has to match the placeholders of
            // insertSql().
            const QVariantList values = RecordFields::values(r);
            for (int c = 0; c < values.size(); ++c) {
                insert.bindValue(c, values[c]);
            }
            insert.exec();
        }
        insert.finish();
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return path;
}

} // namespace HistoryFill

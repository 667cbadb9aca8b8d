#include "RecordExporter.h"
#include "CsvRows.h"
#include "RecordCompare.h"
#include "RecordFields.h"
#include "RecordSamples.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);

QVector<ResultRecord> withIds(QVector<ResultRecord> records)
{
    for (int i = 0; i < records.size(); ++i) {
        records[i].run.record_id = QStringLiteral("id-%1").arg(i);
    }
    return records;
}

} // namespace

TEST(RecordExporter, CsvParsesBackToTheRecords)
{
    const QVector<ResultRecord> records = withIds(RecordSamples::mixed(kStart));
    const QVector<QStringList> rows = parseCsv(QString::fromUtf8(RecordExporter::toCsv(records)));
    ASSERT_EQ(rows.size(), records.size() + 1);
    EXPECT_EQ(rows[0], RecordFields::names());
    for (int i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i + 1].size(), RecordFields::names().size());
        QVariantList values;
        for (const QString &cell : rows[i + 1]) {
            values << (cell.isEmpty() ? QVariant() : QVariant(cell));
        }
        expectSameRecord(RecordFields::fromValues(values), records[i]);
    }
    const int reason = RecordFields::names().indexOf(QStringLiteral("reason"));
    EXPECT_EQ(rows[4][reason], QStringLiteral("No reply, \"timeout\"\nafter 100 ms, 接收失败"));
}

TEST(RecordExporter, JsonParsesBackWithNullsAndNestedParameters)
{
    const QVector<ResultRecord> records = withIds(RecordSamples::mixed(kStart));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(RecordExporter::toJson(records), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    ASSERT_EQ(array.size(), records.size());

    const QJsonObject bt = array[0].toObject();
    EXPECT_EQ(bt.keys().size(), RecordFields::names().size());
    EXPECT_EQ(bt[QStringLiteral("rx_count")].toInt(), 1480);
    EXPECT_EQ(bt[QStringLiteral("rssi_dbm")].toInt(), -42);
    EXPECT_TRUE(bt[QStringLiteral("rx_percent")].isNull());
    EXPECT_EQ(bt[QStringLiteral("start_time")].toString(),
              QStringLiteral("2026-03-02T09:30:15.250Z"));
    EXPECT_EQ(
        bt[QStringLiteral("parameters")].toObject()[QStringLiteral("BLUETOOTH_RX_CH")].toInt(), 19);
    EXPECT_EQ(bt[QStringLiteral("verdict")].toString(), QStringLiteral("pass"));

    const QJsonObject rf = array[1].toObject();
    EXPECT_DOUBLE_EQ(rf[QStringLiteral("rx_percent")].toDouble(), 95.5);
    EXPECT_EQ(rf[QStringLiteral("rx_target")].toInt(), 1000);
    const QJsonObject tx = array[2].toObject();
    EXPECT_EQ(tx[QStringLiteral("tx_end_report")].toInt(-1), 0);
    EXPECT_EQ(tx[QStringLiteral("verdict_limit")].toString(),
              QStringLiteral("LIMIT_TX_END_REPORT"));
    EXPECT_EQ(array[3].toObject()[QStringLiteral("reason")].toString(), records[3].run.reason);
}

TEST(RecordExporter, ExportWritesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.json"));
    const QVector<ResultRecord> records = withIds(RecordSamples::mixed(kStart));
    ASSERT_TRUE(RecordExporter::exportTo(path, RecordExporter::Format::Json, records));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), RecordExporter::toJson(records));
    EXPECT_FALSE(RecordExporter::exportTo(dir.filePath(QStringLiteral("no/such/dir/x.csv")),
                                          RecordExporter::Format::Csv, records));
}

// The CSV for spreadsheets is the same CSV after a UTF-8 byte-order mark, which spreadsheet
// programs on Windows need to read Chinese as UTF-8; the plain CSV has none.
TEST(RecordExporter, CsvForSpreadsheetsStartsWithAByteOrderMark)
{
    QTemporaryDir dir;
    const QVector<ResultRecord> records = withIds(RecordSamples::mixed(kStart));
    const QByteArray csv = RecordExporter::toCsv(records);
    struct Case
    {
        RecordExporter::Format format;
        QByteArray expected;
    };
    const Case cases[] = {
        {RecordExporter::Format::Csv, csv},
        {RecordExporter::Format::CsvForSpreadsheets, QByteArrayLiteral("\xEF\xBB\xBF") + csv},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        ASSERT_TRUE(RecordExporter::exportTo(path, c.format, records));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.expected);
    }
}

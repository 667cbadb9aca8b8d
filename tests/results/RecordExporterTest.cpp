/*
 * Tests exporting result records as plain CSV, CSV for spreadsheets and JSON, and the RecordSchema
 * text each cell and value is built from. The data is RecordSamples::mixed at a fixed instant;
 * withIds gives it predictable ids, and storeOf loads it into a ResultStore in a temporary
 * directory where a test needs a file. Checks go from the in-memory conversions (toCsv, toJson,
 * csvCells) to exportTo writing a file and write streaming rows from the store's query. Streaming
 * must give exactly the bytes of head, row and tail joined from memory. ScopedZone changes the
 * process time zone so time texts are also checked away from UTC.
 */
#include "RecordExporter.h"
#include "CsvRows.h"
#include "LocalOffsets.h"
#include "RecordCompare.h"
#include "RecordFields.h"
#include "RecordSamples.h"
#include "RecordSchema.h"
#include "ResultStore.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

// The instant has a nonzero millisecond part, so any loss of milliseconds shows. It is given in
// UTC, so it is the same instant whatever zone a test sets.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC);

// The samples leave record_id unset, so record i gets "id-0", "id-1" and so on. The ids are
// distinct, which matters because the store keeps only one record per id.
QVector<ResultRecord> withIds(QVector<ResultRecord> records)
{
    for (int i = 0; i < records.size(); ++i) {
        records[i].run.record_id = QStringLiteral("id-%1").arg(i);
    }
    return records;
}

// A store in dir holding the records.
std::unique_ptr<ResultStore> storeOf(const QTemporaryDir &dir, QVector<ResultRecord> records)
{
    auto store = std::make_unique<ResultStore>(dir.filePath(QStringLiteral("results.sqlite")));
    // EXPECT is used here rather than ASSERT, because ASSERT can only be used in functions
    // returning void. A failure still fails the calling test.
    EXPECT_TRUE(store->open());
    // append may write to the record it is given, such as the id and the retest flag. The vector
    // is taken by value, so the caller's records are left as they were.
    for (ResultRecord &r : records) {
        EXPECT_TRUE(store->append(r));
    }
    // The store is returned open and holds the file in dir. Each test declares dir before the
    // store, so the directory outlives the store.
    return store;
}

// The process's time zone set for the object's life.
class ScopedZone
{
public:
    // The constructor keeps the earlier TZ value, which is null when TZ was unset. It then calls
    // tzset so the C library's local-time functions use the new zone at once.
    explicit ScopedZone(const char *zone) : before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedZone()
    {
        // A null value means TZ was not set. It is unset again rather than set to an empty value,
        // so the system's default zone comes back.
        if (before.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", before);
        }
        // tzset runs again so later code reads the restored zone rather than the one set for the
        // test.
        tzset();
    }
    // Copying is deleted because two copies would each restore TZ when destroyed.
    ScopedZone(const ScopedZone &) = delete;
    ScopedZone &operator=(const ScopedZone &) = delete;

private:
    const QByteArray before;
};

} // namespace

// CSV has the record schema's columns, and each cell is the JSON value as text.
TEST(RecordExporter, CsvHasTheJsonFieldsAsText)
{
    const QVector<ResultRecord> records = withIds(RecordSamples::mixed(kStart));
    // parseCsv undoes the CSV quoting and splits the text into rows of cells, so each cell
    // compares as plain text.
    const QVector<QStringList> rows = parseCsv(QString::fromUtf8(RecordExporter::toCsv(records)));
    // The CSV has one header row plus one row per record.
    ASSERT_EQ(rows.size(), records.size() + 1);
    EXPECT_EQ(rows[0], RecordSchema::names());
    const QJsonArray objects = QJsonDocument::fromJson(RecordExporter::toJson(records)).array();
    for (int i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i + 1].size(), RecordSchema::names().size());
        const QJsonObject object = objects[i].toObject();
        for (int c = 0; c < rows[0].size(); ++c) {
            const QJsonValue value = object[rows[0][c]];
            // The expected cell follows the JSON type. Null gives an empty cell and a boolean
            // gives true or false. A number is written in 'g' form with up to 17 digits, so 95.5
            // gives "95.5" and 1480 gives "1480". An object, such as the parameters, is written as
            // compact JSON, and a string as it stands.
            const QString expected =
                value.isNull()     ? QString()
                : value.isBool()   ? (value.toBool() ? "true" : "false")
                : value.isDouble() ? QString::number(value.toDouble(), 'g', 17)
                : value.isObject()
                    ? QString::fromUtf8(
                          QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                    : value.toString();
            EXPECT_EQ(rows[i + 1][c], expected) << rows[0][c].toStdString();
        }
    }
    const int reason = RecordSchema::names().indexOf(QStringLiteral("reason"));
    // CSV row 4 is record 3, the failed run. Its reason holds a comma, quotes, a line break and
    // Chinese, and it must come back whole after parsing, which only works if it was quoted.
    EXPECT_EQ(rows[4][reason], QStringLiteral("No reply, \"timeout\"\nafter 100 ms, 接收失败"));
}

TEST(RecordExporter, JsonHasTheRecordSchema)
{
    const QVector<ResultRecord> records = withIds(RecordSamples::mixed(kStart));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(RecordExporter::toJson(records), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    ASSERT_EQ(array.size(), records.size());

    // Element 0 is the Bluetooth receive sample. It has exactly one key per schema column, enums
    // are written as words, and its empty rx_percent is written as null.
    const QJsonObject bt = array[0].toObject();
    EXPECT_EQ(bt.keys().size(), RecordSchema::names().size());
    EXPECT_EQ(bt[QStringLiteral("schema_version")].toInt(), RecordSchema::VERSION);
    EXPECT_EQ(bt[QStringLiteral("family")].toString(), QStringLiteral("bluetooth"));
    EXPECT_EQ(bt[QStringLiteral("outcome")].toString(), QStringLiteral("completed"));
    EXPECT_EQ(bt[QStringLiteral("board_state")].toString(), QStringLiteral("idle"));
    EXPECT_EQ(bt[QStringLiteral("rx_count")].toInt(), 1480);
    EXPECT_EQ(bt[QStringLiteral("rssi_dbm")].toInt(), -42);
    EXPECT_TRUE(bt[QStringLiteral("rx_percent")].isNull());
    // The start time is compared to timeText rather than to a fixed string, because the text
    // carries the offset of the zone the test runs in.
    EXPECT_EQ(bt[QStringLiteral("start_time")].toString(), RecordSchema::timeText(kStart));
    EXPECT_EQ(
        bt[QStringLiteral("parameters")].toObject()[QStringLiteral("BLUETOOTH_RX_CH")].toInt(), 19);
    EXPECT_EQ(bt[QStringLiteral("verdict")].toString(), QStringLiteral("pass"));
    EXPECT_EQ(bt[QStringLiteral("station")].toString(), QStringLiteral("station-1"));

    // Element 1 is the 2.4G sample, the only one with a receive target and a percentage.
    const QJsonObject rf = array[1].toObject();
    EXPECT_EQ(rf[QStringLiteral("family")].toString(), QStringLiteral("2.4g"));
    EXPECT_DOUBLE_EQ(rf[QStringLiteral("rx_percent")].toDouble(), 95.5);
    EXPECT_EQ(rf[QStringLiteral("rx_target")].toInt(), 1000);
    // Element 2 is the transmit sample. Its tx_end_report must be a JSON boolean, and the limit
    // that failed appears under verdict_limit.
    const QJsonObject tx = array[2].toObject();
    ASSERT_TRUE(tx[QStringLiteral("tx_end_report")].isBool());
    EXPECT_FALSE(tx[QStringLiteral("tx_end_report")].toBool());
    EXPECT_EQ(tx[QStringLiteral("verdict_limit")].toString(),
              QStringLiteral("LIMIT_TX_END_REPORT"));
    EXPECT_EQ(array[3].toObject()[QStringLiteral("reason")].toString(), records[3].run.reason);
    EXPECT_EQ(array[3].toObject()[QStringLiteral("outcome")].toString(), QStringLiteral("failed"));
}

// Times: ISO 8601 with the offset from UTC, the same instant; a percentage is shown as the
// board measured it, also one an older version stored with a binary remainder.
TEST(RecordSchema, TimesWithOffsetAndPercentagesAsMeasured)
{
    const QString time = RecordSchema::timeText(kStart);
    // The local zone can move the wall time across midnight, so the date may be the 1st or the 2nd
    // and the hour is free. The seconds and milliseconds must stay as kStart has them.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^2026-03-0[12]T\\d\\d:\\d\\d:15\\.250(Z|[+-]\\d\\d:\\d\\d)$"))
                    .match(time)
                    .hasMatch())
        << time.toStdString();
    // Parsing the text back must give the same instant, which holds only if the written offset
    // fits the wall time.
    EXPECT_EQ(QDateTime::fromString(time, Qt::ISODateWithMs), kStart);

    ResultRecord record = RecordSamples::mixed(kStart)[1];
    // Each pair is a stored double with a binary remainder and the value to show. For example,
    // 33.333333333333336 must show as 33.333, so three decimals are kept.
    for (const auto &[stored, shown] :
         {std::pair{200.99999999999997, 201.0}, std::pair{100.89999999999999, 100.9},
          std::pair{33.333333333333336, 33.333}}) {
        record.run.rx_percent = stored;
        const QByteArray json = QJsonDocument(RecordSchema::toJson(record)).toJson();
        EXPECT_EQ(RecordSchema::toJson(record)[QStringLiteral("rx_percent")].toDouble(), shown);
        // No run of nines may reach the written JSON, since that would show the stored remainder
        // instead of the measured value.
        EXPECT_FALSE(json.contains("9999")) << json.constData();
        // The CSV cell is the short text of the shown value, such as "201" for 201.0 and "100.9".
        EXPECT_EQ(RecordSchema::csvCells(record)[RecordSchema::names().indexOf("rx_percent")],
                  QString::number(shown));
    }
}

TEST(RecordExporter, ExportWritesTheFile)
{
    QTemporaryDir dir;
    const auto store = storeOf(dir, withIds(RecordSamples::mixed(kStart)));
    const QString path = dir.filePath(QStringLiteral("out.json"));
    // The empty filter {} exports every record.
    ASSERT_TRUE(RecordExporter::exportTo(path, RecordExporter::Format::Json, *store, {}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must hold exactly the bytes toJson gives for the store's records, with nothing
    // added.
    EXPECT_EQ(f.readAll(), RecordExporter::toJson(store->records()));
    // A file in a folder that does not exist cannot be opened, and exportTo reports that by
    // returning false.
    EXPECT_FALSE(RecordExporter::exportTo(dir.filePath(QStringLiteral("no/such/dir/x.csv")),
                                          RecordExporter::Format::Csv, *store, {}));
}

// Stored records streamed from the query have the bytes of the same records written from
// memory, in the filter's order, in any time zone; and a row's JSON, whose parameters are
// copied as stored, is what Qt writes for the object it reads as.
TEST(RecordExporter, StreamedExportHasTheBytesOfTheRecords)
{
    QTemporaryDir dir;
    QVector<ResultRecord> records = withIds(RecordSamples::mixed(kStart));
    // This parameter holds quotes, a backslash, a line break and Chinese. It checks the escaping
    // of parameters that are copied as stored rather than built again from the record.
    records[0].run.parameters.insert(QStringLiteral("NOTE"), QStringLiteral("\"引号\", \\ 信道\n"));
    // A double parameter checks that its stored number text is what Qt writes for the value it
    // reads back.
    records[1].run.parameters.insert(QStringLiteral("RATIO"), 0.1);
    const auto store = storeOf(dir, records);
    RecordFilter by_mac;
    by_mac.order_by = QStringLiteral("mac");
    by_mac.descending = true;
    // The verdict filter keeps the two failing samples, the transmit run and the failed run.
    RecordFilter some;
    some.verdict = Verdict::Kind::Fail;
    // The zones are UTC, a POSIX zone string, an offset of half an hour past the hour, and a zone
    // west of UTC with daylight saving. The streamed time texts must carry the same offsets that
    // the in-memory path writes.
    for (const char *zone : {"UTC", "CST-8", "Asia/Kolkata", "America/St_Johns"}) {
        SCOPED_TRACE(zone);
        // ScopedZone is declared inside the loop, so each zone is undone before the next one is
        // set.
        const ScopedZone in_zone(zone);
        for (const RecordFilter &filter : {RecordFilter(), by_mac, some}) {
            const QVector<ResultRecord> stored = store->records(filter);
            ASSERT_FALSE(stored.isEmpty());
            for (const auto format :
                 {RecordExporter::Format::Csv, RecordExporter::Format::CsvForSpreadsheets,
                  RecordExporter::Format::Json}) {
                // The expected bytes are the format's head, one row per record read into memory,
                // and then the tail. i == 0 flags the first row in the same way the streaming
                // writer must.
                QByteArray expected = RecordExporter::head(format);
                for (int i = 0; i < stored.size(); ++i) {
                    expected += RecordExporter::row(format, stored[i], i == 0);
                }
                expected += RecordExporter::tail(format);
                QBuffer streamed;
                streamed.open(QIODevice::WriteOnly);
                // write runs the store's own query and streams its rows. It must not differ by a
                // byte from the rows built from the records read into memory.
                ASSERT_TRUE(RecordExporter::write(streamed, format, *store, filter));
                EXPECT_EQ(streamed.data(), expected) << int(format);
            }
        }
    }
    for (const ResultRecord &r : store->records()) {
        // Rows().json writes a row straight from the stored values. It must parse as one object
        // with one key per schema column. The names are sorted because QJsonObject returns its
        // keys in sorted order.
        const QByteArray row = RecordSchema::Rows().json(RecordFields::values(r));
        const QJsonDocument read = QJsonDocument::fromJson(row);
        ASSERT_TRUE(read.isObject()) << row.constData();
        EXPECT_EQ(read.object().keys(), [] {
            QStringList names = RecordSchema::names();
            names.sort();
            return names;
        }());
        // Writing the parsed object back in compact form must give the same bytes. This means the
        // row already has Qt's key order, number text and escaping.
        EXPECT_EQ(read.toJson(QJsonDocument::Compact), row);
    }
}

// The UTC offset looked up once per quarter hour is the one the C library gives for each
// time, also around daylight-saving changes and in a zone that moves by half an hour; and the
// schema's times written from the stored text are those QDateTime writes.
TEST(LocalOffsets, AgreeWithLocalTimeAroundTheChanges)
{
    struct Case
    {
        const char *zone;
        QDateTime from; // UTC, a few hours before a change
    };
    // Each case starts a few hours before its zone changes offset. The cases include Berlin in
    // spring and autumn and Lord Howe's half-hour change, and the zones without a change serve as
    // controls.
    const Case cases[] = {
        {"UTC", QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC)},
        {"CST-8", QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC)},
        {"Europe/Berlin", QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC)},
        {"Europe/Berlin", QDateTime(QDate(2026, 10, 24), QTime(23, 0), Qt::UTC)},
        {"Australia/Lord_Howe", QDateTime(QDate(2026, 4, 4), QTime(13, 0), Qt::UTC)},
        {"America/St_Johns", QDateTime(QDate(2026, 3, 8), QTime(3, 0), Qt::UTC)},
        {"America/New_York", QDateTime(QDate(1999, 12, 31), QTime(22, 0), Qt::UTC)},
        {"Asia/Kolkata", QDateTime(QDate(2028, 2, 28), QTime(20, 0), Qt::UTC)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedZone in_zone(c.zone);
        LocalOffsets offsets;
        RecordSchema::Rows rows;
        ResultRecord record = RecordSamples::mixed(kStart)[0];
        const int start = RecordSchema::names().indexOf(QStringLiteral("start_time"));
        // Steps of 7 minutes do not divide a quarter hour. Over six hours the samples therefore
        // land at many points inside the quarter hours whose offsets LocalOffsets looks up once.
        for (int minute = 0; minute < 6 * 60; minute += 7) {
            // Adding 13999 ms keeps every time off a whole minute and gives it nonzero
            // milliseconds. For example, minute 105 gives 1:45:13.999 after the start.
            const QDateTime time = c.from.addMSecs(minute * 60000 + 13999);
            // QDateTime's local offset for the same instant is the reference that offsets.at must
            // match.
            ASSERT_EQ(offsets.at(time), time.toLocalTime().offsetFromUtc())
                << time.toString(Qt::ISODate).toStdString();
            record.run.start_time = time;
            // The row writer's time cell, built with its own offsets, must equal timeText for the
            // same instant.
            ASSERT_EQ(rows.csvCells(RecordFields::values(record))[start],
                      RecordSchema::timeText(time));
        }
    }
}

// The CSV for spreadsheets is the same CSV after a UTF-8 byte-order mark, which spreadsheet
// programs on Windows need to read Chinese as UTF-8; the plain CSV has none.
TEST(RecordExporter, CsvForSpreadsheetsStartsWithAByteOrderMark)
{
    QTemporaryDir dir;
    const auto store = storeOf(dir, withIds(RecordSamples::mixed(kStart)));
    const QByteArray csv = RecordExporter::toCsv(store->records());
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
        // Both cases write to the same path, and each must read back only its own bytes. This
        // checks that exportTo replaces an existing file rather than appending to it.
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        ASSERT_TRUE(RecordExporter::exportTo(path, c.format, *store, {}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.expected);
    }
}

// Cost of committing one result: ResultStore::append against a plain prepared insert through
// the SQLite library into a file of the same schema, with the same settings (WAL,
// synchronous=FULL, the same cache) and one transaction per record, as the store commits each
// record on its own. Both are dominated by the file system's sync; the ratio shows what the
// store adds (limit 1.2).
//   bench_store_append [--rounds N] [--records N]
// Rounds alternate between the two, each appending the given number of records; the figures
// are medians of a record's time per round. Fails when the limit is exceeded.
#include "RecordFields.h"
#include "RecordSamples.h"
#include "ResultStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kLimit = 1.2;

ResultRecord sample()
{
    return RecordSamples::btReceive(QStringLiteral("C0:FF:EE:00:00:01"), 1480,
                                    QDateTime::currentDateTimeUtc());
}

// The insert of the same record by the SQLite library, prepared once.
class PlainInsert
{
public:
    explicit PlainInsert(const QString &path)
    {
        ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
             exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") &&
             exec("PRAGMA cache_size=-512") && exec("PRAGMA foreign_keys=ON") &&
             sqlite3_prepare_v2(db, RecordFields::insertSql().toUtf8().constData(), -1, &insert,
                                nullptr) == SQLITE_OK;
        const QVariantList values = RecordFields::values(sample());
        for (const QVariant &v : values) {
            texts.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
            kinds.push_back(v.isNull() ? 0 : v.type() == QVariant::String ? 1 : 2);
        }
    }
    ~PlainInsert()
    {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    bool append()
    {
        const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
        for (int i = 0; i < int(texts.size()); ++i) {
            const QByteArray &text = i == 0 ? id : texts[i];
            if (kinds[i] == 0) {
                sqlite3_bind_null(insert, i + 1);
            } else if (kinds[i] == 1) {
                sqlite3_bind_text(insert, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(insert, i + 1, text.toLongLong());
            }
        }
        const bool stored = exec("BEGIN") && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        return stored && exec("COMMIT");
    }

    bool ok = false;

private:
    bool exec(const char *sql)
    {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    std::vector<QByteArray> texts;
    std::vector<int> kinds; // 0 null, 1 text, 2 integer
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 15;
    int per_round = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") {
            rounds = std::max(1, atoi(argv[++i]));
        } else if (QByteArray(argv[i]) == "--records") {
            per_round = std::max(1, atoi(argv[++i]));
        }
    }
    QTemporaryDir work;
    const QString store_path = work.filePath(QStringLiteral("store.sqlite"));
    const QString plain_path = work.filePath(QStringLiteral("plain.sqlite"));
    ResultStore store(store_path);
    {
        ResultStore schema(plain_path); // the same tables and indexes
        if (!store.open() || !schema.open()) {
            std::fprintf(stderr, "could not open the databases\n");
            return 1;
        }
    }
    PlainInsert plain(plain_path);
    if (!plain.ok) {
        std::fprintf(stderr, "could not prepare the plain insert\n");
        return 1;
    }
    const ResultRecord record = sample();
    std::vector<double> store_ms, plain_ms, ratios;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < per_round; ++i) {
            ResultRecord copy = record; // a fresh record_id each time
            if (!store.append(copy)) {
                std::fprintf(stderr, "append failed: %s\n", qPrintable(store.lastError()));
                return 1;
            }
        }
        store_ms.push_back(timer.nsecsElapsed() / 1e6 / per_round);
        timer.restart();
        for (int i = 0; i < per_round; ++i) {
            if (!plain.append()) {
                std::fprintf(stderr, "plain insert failed\n");
                return 1;
            }
        }
        plain_ms.push_back(timer.nsecsElapsed() / 1e6 / per_round);
        ratios.push_back(store_ms.back() / plain_ms.back());
    }
    const double ratio = median(ratios);
    std::printf("one committed record: store %.3f ms, plain prepared insert %.3f ms, ratio %.2f "
                "(limit %.1f)\n",
                median(store_ms), median(plain_ms), ratio, kLimit);
    return ratio <= kLimit ? 0 : 1;
}

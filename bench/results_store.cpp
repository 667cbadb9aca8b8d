// Cost of storing one result: ResultStore::append commits each record on its own (WAL,
// synchronous=FULL), so the time is dominated by the file system's sync; the window's store
// does the same on its own thread (AsyncResultStore), measured from the append to the signal
// that the record is committed, against the direct append in the same run. Also the history
// read that the results window does on each filter change.
#include "AsyncResultStore.h"
#include "ResultStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString g_dir;

ResultRecord sample(int i)
{
    ResultRecord r;
    r.run.start_time = QDateTime::currentDateTimeUtc();
    r.run.end_time = r.run.start_time.addSecs(5);
    r.run.mac = QStringLiteral("AA:BB:CC:DD:%1").arg(i % 100);
    r.run.mode = 1;
    r.run.mode_name = QStringLiteral("bt-rx");
    r.run.parameters = {{QStringLiteral("BLUETOOTH_RX_CH"), 19}};
    r.run.rx_count = 1400 + i % 100;
    r.run.rssi_dbm = -40;
    r.verdict.kind = Verdict::Kind::Pass;
    return r;
}

void BM_AppendCommitted(benchmark::State &state)
{
    ResultStore store(g_dir + QStringLiteral("/append.sqlite"));
    if (!store.open()) {
        state.SkipWithError("open failed");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        ResultRecord r = sample(i++);
        if (!store.append(r, state.range(0) != 0)) {
            state.SkipWithError("append failed");
            break;
        }
    }
}
BENCHMARK(BM_AppendCommitted)->Arg(0)->Arg(1)->ArgName("queued")->Unit(benchmark::kMillisecond);

void BM_AppendCommittedThroughItsThread(benchmark::State &state)
{
    AsyncResultStore store(g_dir + QStringLiteral("/async.sqlite"));
    int committed = 0;
    bool refused = false;
    QObject::connect(&store, &AsyncResultStore::appended, [&committed] { ++committed; });
    QObject::connect(&store, &AsyncResultStore::appendFailed, [&refused] { refused = true; });
    int i = 0;
    for (auto _ : state) {
        store.append(sample(i++), false);
        while (committed < i && !refused) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (refused) {
            state.SkipWithError("append failed");
            break;
        }
    }
}
BENCHMARK(BM_AppendCommittedThroughItsThread)->Unit(benchmark::kMillisecond);

void BM_ReadHistory(benchmark::State &state)
{
    // A fresh file per call: the library calls this several times while it sizes the run.
    static int calls = 0;
    ResultStore store(g_dir + QStringLiteral("/history%1.sqlite").arg(++calls));
    if (!store.open()) {
        state.SkipWithError("open failed");
        return;
    }
    for (int i = 0; i < state.range(0); ++i) {
        ResultRecord r = sample(i);
        store.append(r);
    }
    RecordFilter filter;
    filter.mac = QStringLiteral("DD:4");
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.records(filter).size());
    }
}
BENCHMARK(BM_ReadHistory)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    g_dir = work.path();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

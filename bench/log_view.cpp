// Cost of one log entry against a bare appendHtml of the same HTML, and the longest single
// append while a pane fills up to 100 000 entries.
//   bench_log_view [--benchmark_* flags]
// Prints both timings and their ratio (limit 1.2), then the fill test's worst append (limit
// 50 ms); fails when a limit is exceeded. The 10 ms pause that follows each entry on purpose
// is left out: the entry is built and delivered as the logging operations do it.
#include "SimBackend.h"
#include "config/FaceConfig.h"
#include "fun/FunBase.h"
#include "gol/gol.h"
#include "rf_test/LogViewCtrl.h"
#include "rf_test/RfTestDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double ENTRY_LIMIT = 1.2;
constexpr double STALL_LIMIT_MS = 50.0;
constexpr int FILL_ENTRIES = 100000;
constexpr int ITERATIONS = 20000;

RfTestDlg *face = nullptr;

QString resultHtml()
{
    return *LogViewCtrl::resultLogEntry(CMD_OK, QStringLiteral("Rx count: 1000"),
                                        QStringLiteral("LE Rx"), true);
}

QPlainTextEdit *testPane()
{
    return face->findChild<QPlainTextEdit *>(QStringLiteral("rfTestLogPTE"));
}

void BM_BareAppendHtml(benchmark::State &state)
{
    QPlainTextEdit pane;
    pane.setReadOnly(true);
    pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.show();
    const QString html = resultHtml();
    for (auto _ : state) {
        pane.appendHtml(html);
    }
}

void BM_LogEntry(benchmark::State &state)
{
    testPane()->clear();
    for (auto _ : state) {
        face->sendRfTestLogView(*LogViewCtrl::resultLogEntry(CMD_OK,
                                                             QStringLiteral("Rx count: 1000"),
                                                             QStringLiteral("LE Rx"), true),
                                false);
    }
}

BENCHMARK(BM_BareAppendHtml)->Iterations(ITERATIONS)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LogEntry)->Iterations(ITERATIONS)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the median real time of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Fills the test pane with entries, painting as a running test would, and returns the
// longest single append in milliseconds.
double fillAndFindWorstAppend()
{
    QPlainTextEdit *pane = testPane();
    pane->clear();
    QElapsedTimer timer;
    double worst_ms = 0;
    for (int i = 0; i < FILL_ENTRIES; ++i) {
        const QString html = LogViewCtrl::cmdLogEntry(FunBase::getNowTimeStr(),
                                                      QStringLiteral("[cmd %1]").arg(i), {});
        timer.start();
        face->sendRfTestLogView(html, false);
        worst_ms = std::max(worst_ms, double(timer.nsecsElapsed()) / 1e6);
        if (i % 100 == 0) {
            QCoreApplication::processEvents();
        }
    }
    return worst_ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    gol::init(&app);
    RfTestDlg dialog(nullptr, std::make_shared<SimBackend>());
    dialog.initFace();
    dialog.resize(1000, 700);
    dialog.show();
    face = &dialog;

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failures = 0;
    const auto bare = reporter.medians.find("BM_BareAppendHtml");
    const auto entry = reporter.medians.find("BM_LogEntry");
    if (bare != reporter.medians.end() && entry != reporter.medians.end()) {
        const double ratio = entry->second / bare->second;
        std::printf("one log entry: %.2f us, bare appendHtml: %.2f us, ratio %.2f (limit %.1f)\n",
                    entry->second / 1000, bare->second / 1000, ratio, ENTRY_LIMIT);
        failures += ratio > ENTRY_LIMIT;
    }
    const double worst_ms = fillAndFindWorstAppend();
    std::printf("%d entries in one pane: worst single append %.2f ms (limit %.0f ms), %d "
                "blocks\n",
                FILL_ENTRIES, worst_ms, STALL_LIMIT_MS, testPane()->blockCount());
    failures += worst_ms > STALL_LIMIT_MS;
    return failures == 0 ? 0 : 1;
}

// Cost of one log entry as the user sees it (built, appended and painted) against a bare
// appendHtml of the same HTML into a plain pane with the same settings, painted the same way,
// and the longest single append while a pane fills up to 100 000 entries.
//   bench_log_view [--benchmark_* flags]
// Google Benchmark reports both costs; the ratio (limit 1.2) comes from rounds that alternate
// between the two, so that load from other processes hits both alike. Then the fill test's
// worst append (limit 50 ms). Fails when a limit is exceeded. The 10 ms pause that follows
// each entry on purpose is left out: entries arrive slower than they are painted, so each
// one is painted before the next.
#include "fun/FunBase.h"
#include "rf_test/LogViewCtrl.h"
#include "support/GuiBench.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double ENTRY_LIMIT = 1.2;
constexpr double STALL_LIMIT_MS = 50.0;
constexpr int FILL_ENTRIES = 100000;
constexpr int ITERATIONS = 20000;

RfTestDlg *face = nullptr;

// Both panes are measured on a window that the platform shows, with its backing store in use.
void waitExposed(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    while ((window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) &&
           timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
}

QString resultHtml()
{
    return *LogViewCtrl::resultLogEntry(CMD_OK, QStringLiteral("Rx count: 1000"),
                                        QStringLiteral("LE Rx"), true);
}

QPlainTextEdit *testPane()
{
    return face->findChild<QPlainTextEdit *>(QStringLiteral("rfTestLogPTE"));
}

// A plain pane with the tool pane's settings, shown at the same size: what the tool's log
// costs is measured against appendHtml alone, not against a pane that does less.
void configureLike(QPlainTextEdit &pane, const QPlainTextEdit &tool_pane)
{
    pane.setReadOnly(tool_pane.isReadOnly());
    pane.setLineWrapMode(tool_pane.lineWrapMode());
    pane.setUndoRedoEnabled(tool_pane.isUndoRedoEnabled());
    pane.setMaximumBlockCount(tool_pane.maximumBlockCount());
    pane.setFont(tool_pane.font());
    pane.setStyleSheet(tool_pane.styleSheet());
    pane.resize(tool_pane.size());
    pane.show();
    waitExposed(pane);
}

// Appends to the bare pane and paints it, as the tool's pane is painted after each entry.
void bareEntry(QPlainTextEdit &pane, const QString &html)
{
    pane.appendHtml(html);
    pane.viewport()->repaint();
}

void toolEntry()
{
    face->sendRfTestLogView(*LogViewCtrl::resultLogEntry(CMD_OK, QStringLiteral("Rx count: 1000"),
                                                         QStringLiteral("LE Rx"), true),
                            false);
    testPane()->viewport()->repaint();
}

void BM_BareAppendHtml(benchmark::State &state)
{
    QPlainTextEdit pane;
    configureLike(pane, *testPane());
    const QString html = resultHtml();
    for (auto _ : state) {
        bareEntry(pane, html);
    }
}

void BM_LogEntry(benchmark::State &state)
{
    testPane()->clear();
    for (auto _ : state) {
        toolEntry();
    }
}

BENCHMARK(BM_BareAppendHtml)->Iterations(ITERATIONS);
BENCHMARK(BM_LogEntry)->Iterations(ITERATIONS);

// Median time per entry of rounds that alternate between a bare pane and the tool's pane.
double interleavedRatio(QPlainTextEdit &bare_pane, double &bare_us, double &entry_us)
{
    constexpr int ROUNDS = 21;
    constexpr int PER_ROUND = 500;
    const QString html = resultHtml();
    std::vector<double> bare_times, entry_times;
    QElapsedTimer timer;
    for (int round = 0; round < ROUNDS; ++round) {
        timer.start();
        for (int i = 0; i < PER_ROUND; ++i) {
            bareEntry(bare_pane, html);
        }
        bare_times.push_back(double(timer.nsecsElapsed()) / PER_ROUND / 1000);
        timer.start();
        for (int i = 0; i < PER_ROUND; ++i) {
            toolEntry();
        }
        entry_times.push_back(double(timer.nsecsElapsed()) / PER_ROUND / 1000);
    }
    std::sort(bare_times.begin(), bare_times.end());
    std::sort(entry_times.begin(), entry_times.end());
    bare_us = bare_times[ROUNDS / 2];
    entry_us = entry_times[ROUNDS / 2];
    return entry_us / bare_us;
}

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
    GuiBench bench(argc, argv);
    RfTestDlg &dialog = bench.dialog();
    dialog.resize(1000, 700);
    dialog.show();
    waitExposed(dialog);
    face = &dialog;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    QPlainTextEdit bare_pane;
    configureLike(bare_pane, *testPane());
    testPane()->clear();
    double bare_us = 0;
    double entry_us = 0;
    const double ratio = interleavedRatio(bare_pane, bare_us, entry_us);
    std::printf("one log entry, painted: %.1f us, bare appendHtml, painted: %.1f us, ratio %.2f "
                "(limit %.1f)\n",
                entry_us, bare_us, ratio, ENTRY_LIMIT);
    int failures = ratio > ENTRY_LIMIT;
    const double worst_ms = fillAndFindWorstAppend();
    std::printf("%d entries in one pane: worst single append %.2f ms (limit %.0f ms), %d "
                "blocks\n",
                FILL_ENTRIES, worst_ms, STALL_LIMIT_MS, testPane()->blockCount());
    failures += worst_ms > STALL_LIMIT_MS;
    return failures == 0 ? 0 : 1;
}

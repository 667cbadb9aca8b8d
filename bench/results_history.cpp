// The results history at 10 000 and 100 000 stored records, against the sqlite3 shell doing the
// same query of the same file in the same run:
//   open       from making the store and the window to the window painted with its first page
//              of rows, the count and the chart, against the shell's count and first page (goal
//              at 100 000: 300 ms, +50 MB); beside it, when the table's first page was shown (the
//              chart follows)
//   keystroke  one key typed into the MAC filter, from the end of the typing pause to the rows,
//              count and chart painted, against the shell's count and first page for that filter
//              (goal 100 ms); beside it, when the table's first page was shown
//   CSV export every record written to a file, against the shell's CSV of the same rows (goal
//              1.5x the shell, +20 MB)
//   bench_results_history [--rounds N] [--records N ...] [--keep FOLDER]
// --keep leaves the databases and the exported files in FOLDER.
// Rounds alternate between the tool and the shell; the figures are medians, wall time and CPU
// time (all threads of the tool, the whole shell process), the ratios of both given: on a
// loaded machine the CPU ratio is the steadier one. The goals are checked on wall time. Fails when
// a goal at 100 000 records is missed. Needs sqlite3 on the PATH (scripts/setup.sh). Last, the
// CPU time of the store thread's parts on their own: the first page, and the chart read from
// every row against the chart from the chart index (the window's way) after its first load.
#include "AsyncResultStore.h"
#include "ChartIndex.h"
#include "RecordExporter.h"
#include "RecordFields.h"
#include "ResultStore.h"
#include "results/RecordTableModel.h"
#include "results/ResultsWindow.h"
#include "support/GuiBench.h"
#include "support/HistoryFill.h"
#include "support/ProcessMeasure.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kOpenGoalMs = 300;
constexpr double kOpenGoalMib = 50;
constexpr double kKeyGoalMs = 100;
constexpr double kExportGoalRatio = 1.5;
constexpr double kExportGoalMib = 20;
constexpr int kGoalRecords = 100000;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString sqlText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The shell's query of the window's filter: the count and the first page of rows.
QString firstPageSql(const RecordFilter &f)
{
    QString where =
        QStringLiteral(" WHERE start_time >= %1 AND start_time < %2")
            .arg(sqlText(RecordFields::timeText(f.from)), sqlText(RecordFields::timeText(f.to)));
    if (!f.mac.isEmpty()) {
        where += QStringLiteral(" AND instr(upper(mac), upper(%1)) > 0").arg(sqlText(f.mac));
    }
    return QStringLiteral("SELECT COUNT(*) FROM results%1; SELECT %2 FROM results%1 ORDER BY "
                          "start_time, rowid LIMIT 200;")
        .arg(where, RecordFields::names().join(QStringLiteral(", ")));
}

QString allRowsSql(const RecordFilter &f)
{
    return QStringLiteral("SELECT * FROM results WHERE start_time >= %1 AND start_time < %2 "
                          "ORDER BY start_time, rowid;")
        .arg(sqlText(RecordFields::timeText(f.from)), sqlText(RecordFields::timeText(f.to)));
}

struct Figures
{
    std::vector<double> table_ms, open_ms, open_cpu, open_mib, shell_open_ms, shell_open_cpu;
    std::vector<double> key_table_ms, key_ms, key_cpu, shell_key_ms, shell_key_cpu;
    std::vector<double> export_ms, export_cpu, export_mib, shell_export_ms, shell_export_cpu,
        shell_export_mib;
};

void shell(const QStringList &argv, std::vector<double> &wall, std::vector<double> &cpu,
           const QString &out = QStringLiteral("/dev/null"))
{
    const ProcessMeasure::Child child = ProcessMeasure::run(argv, out);
    wall.push_back(child.wall_ms);
    cpu.push_back(child.cpu_ms);
}

// Counts the window's recordsShown() and waits for the next one.
class ShownWaiter
{
public:
    explicit ShownWaiter(ResultsWindow &window)
    {
        QObject::connect(&window, &ResultsWindow::recordsShown, [this] { ++shown; });
    }
    void clear() { shown = 0; }
    bool wait()
    {
        QElapsedTimer timer;
        timer.start();
        while (shown == 0 && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return shown > 0;
    }

private:
    int shown = 0;
};

void measureWindow(const QString &db, Figures &fig)
{
    ProcessMeasure::resetPeak();
    const long before = ProcessMeasure::rssKib();
    QElapsedTimer timer;
    timer.start();
    double cpu = ProcessMeasure::cpuMs();
    AsyncResultStore store(db);
    ResultsWindow window(store);
    ShownWaiter shown(window);
    double table_ms = 0; // when the table's first page was last shown
    QObject::connect(&window.records(), &RecordTableModel::loaded,
                     [&table_ms, &timer] { table_ms = timer.nsecsElapsed() / 1e6; });
    window.show();
    if (!shown.wait()) {
        return;
    }
    window.repaint();
    fig.open_ms.push_back(timer.nsecsElapsed() / 1e6);
    fig.table_ms.push_back(table_ms);
    fig.open_cpu.push_back(ProcessMeasure::cpuMs() - cpu);
    fig.open_mib.push_back((ProcessMeasure::peakKib() - before) / 1024.0);
    shell({QStringLiteral("sqlite3"), db, firstPageSql(window.filter())}, fig.shell_open_ms,
          fig.shell_open_cpu);

    auto *mac = window.findChild<QLineEdit *>();
    // Timed from the end of the typing pause: the window's pause timer firing.
    QTimer *pause = nullptr;
    for (QTimer *t : window.findChildren<QTimer *>()) {
        if (t->isSingleShot() && t->interval() == ResultsWindow::kFilterPauseMs) {
            pause = t;
        }
    }
    if (pause == nullptr) {
        std::fprintf(stderr, "the window's typing pause was not found\n");
        return;
    }
    QObject::connect(pause, &QTimer::timeout, [&timer, &cpu] {
        timer.restart();
        cpu = ProcessMeasure::cpuMs();
    });
    for (const QString &typed : {QStringLiteral("5"), QString()}) {
        shown.clear();
        mac->setText(typed);
        if (!shown.wait()) {
            return;
        }
        window.repaint();
        fig.key_table_ms.push_back(table_ms);
        fig.key_ms.push_back(timer.nsecsElapsed() / 1e6);
        fig.key_cpu.push_back(ProcessMeasure::cpuMs() - cpu);
        shell({QStringLiteral("sqlite3"), db, firstPageSql(window.filter())}, fig.shell_key_ms,
              fig.shell_key_cpu);
    }
}

// The filter a window opens with: the last 30 days. Its store is gone, with what it read.
RecordFilter windowFilter(const QString &db)
{
    AsyncResultStore store(db);
    return ResultsWindow(store).filter();
}

void measureExport(const QString &db, const QString &dir, Figures &fig)
{
    const RecordFilter filter = windowFilter(db);
    {
        ResultStore store(db);
        store.open();
        ProcessMeasure::resetPeak();
        const long before = ProcessMeasure::rssKib();
        QElapsedTimer timer;
        timer.start();
        const double cpu = ProcessMeasure::cpuMs();
        RecordExporter::exportTo(dir + QStringLiteral("/tool.csv"), RecordExporter::Format::Csv,
                                 store, filter);
        fig.export_ms.push_back(timer.nsecsElapsed() / 1e6);
        fig.export_cpu.push_back(ProcessMeasure::cpuMs() - cpu);
        fig.export_mib.push_back((ProcessMeasure::peakKib() - before) / 1024.0);
    }
    const ProcessMeasure::Child child =
        ProcessMeasure::run({QStringLiteral("sqlite3"), QStringLiteral("-header"),
                             QStringLiteral("-csv"), db, allRowsSql(filter)},
                            dir + QStringLiteral("/shell.csv"));
    fig.shell_export_ms.push_back(child.wall_ms);
    fig.shell_export_cpu.push_back(child.cpu_ms);
    fig.shell_export_mib.push_back(child.max_rss_kib / 1024.0);
}

// Where the window's open goes on the store's thread: the CPU time of each query it makes.
void printStoreBreakdown(const QString &db, const RecordFilter &filter)
{
    ResultStore store(db);
    store.open();
    const auto cpuOf = [](const auto &work) {
        const double start = ProcessMeasure::cpuMs();
        work();
        return ProcessMeasure::cpuMs() - start;
    };
    const double page = cpuOf([&] { store.records(filter, 0, 200); });
    const double chart = cpuOf([&] { RecordChart::read(store, filter); });
    ChartIndex index(db);
    const double load = cpuOf([&] { index.update(); });
    const double indexed = cpuOf([&] { index.chart(filter); });
    std::printf("  store thread: first page %.1f ms, chart (which counts) read from every row "
                "%.1f ms, from the chart index %.1f ms after its first load %.1f ms (CPU)\n",
                page, chart, indexed, load);
}

} // namespace

int main(int argc, char **argv)
{
    GuiBench bench(argc, argv);
    int rounds = 5;
    std::vector<int> sizes;
    QString keep;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") {
            rounds = std::max(1, atoi(argv[++i]));
        } else if (QByteArray(argv[i]) == "--records") {
            sizes.push_back(atoi(argv[++i]));
        } else if (QByteArray(argv[i]) == "--keep") {
            keep = QString::fromLocal8Bit(argv[++i]);
        }
    }
    if (sizes.empty()) {
        sizes = {10000, kGoalRecords};
    }
    QTemporaryDir work;
    const QString folder = keep.isEmpty() ? work.path() : keep;
    int failures = 0;
    for (int n : sizes) {
        const QString db = HistoryFill::fill(folder, n);
        if (db.isEmpty()) {
            std::fprintf(stderr, "could not make the database of %d records\n", n);
            return 1;
        }
        Figures fig;
        measureWindow(db, fig); // warm-up: fonts, charts and the file in the page cache
        fig = Figures();
        for (int r = 0; r < rounds; ++r) {
            measureWindow(db, fig);
            measureExport(db, folder, fig);
        }
        const double open = median(fig.open_ms), shell_open = median(fig.shell_open_ms);
        const double key = median(fig.key_ms), shell_key = median(fig.shell_key_ms);
        const double exp = median(fig.export_ms), shell_exp = median(fig.shell_export_ms);
        const double export_ratio = exp / shell_exp;
        std::printf("%d records (tool | sqlite3 shell | ratio; wall, then CPU):\n", n);
        std::printf("  open:       %7.1f | %6.1f | %5.2f ms;  %7.1f | %6.1f | %5.2f ms CPU; "
                    "+%.1f MiB peak\n",
                    open, shell_open, open / shell_open, median(fig.open_cpu),
                    median(fig.shell_open_cpu), median(fig.open_cpu) / median(fig.shell_open_cpu),
                    median(fig.open_mib));
        std::printf("  open, the table's first page alone: %.1f ms\n", median(fig.table_ms));
        std::printf("  keystroke:  %7.1f | %6.1f | %5.2f ms;  %7.1f | %6.1f | %5.2f ms CPU "
                    "(after the pause)\n",
                    key, shell_key, key / shell_key, median(fig.key_cpu), median(fig.shell_key_cpu),
                    median(fig.key_cpu) / median(fig.shell_key_cpu));
        std::printf("  keystroke, the table's first page alone: %.1f ms\n",
                    median(fig.key_table_ms));
        std::printf("  CSV export: %7.1f | %6.1f | %5.2f ms;  %7.1f | %6.1f | %5.2f ms CPU; "
                    "+%.1f MiB peak (shell %.1f MiB max RSS)\n",
                    exp, shell_exp, export_ratio, median(fig.export_cpu),
                    median(fig.shell_export_cpu),
                    median(fig.export_cpu) / median(fig.shell_export_cpu), median(fig.export_mib),
                    median(fig.shell_export_mib));
        printStoreBreakdown(db, windowFilter(db));
        if (n == kGoalRecords) {
            const bool open_ok = open <= kOpenGoalMs && median(fig.open_mib) <= kOpenGoalMib;
            const bool key_ok = key <= kKeyGoalMs;
            const bool export_ok =
                export_ratio <= kExportGoalRatio && median(fig.export_mib) <= kExportGoalMib;
            std::printf("  goals: open %s, keystroke %s, export %s\n", open_ok ? "met" : "MISSED",
                        key_ok ? "met" : "MISSED", export_ok ? "met" : "MISSED");
            failures += !open_ok + !key_ok + !export_ok;
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}

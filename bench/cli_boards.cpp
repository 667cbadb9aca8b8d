#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Wall time of the command-line runner testing N simulated boards at once, each answering
// every command 4 ms late (a USB full-speed interrupt endpoint polled every few ms): per board
// three counted Bluetooth transmissions of 1000 packets (0.38 s of air time each) after the
// board's information is read. "vs_1" is the time against one board: flat means the boards
// run in parallel.
namespace {

double one_board_seconds = 0;

void BM_CliBoards(benchmark::State &state)
{
    const int boards = static_cast<int>(state.range(0));
    const QStringList arguments{"--demo",         "--all", "--demo-boards", QString::number(boards),
                                "--demo-latency", "4",     "--mode",        "bt-tx",
                                "--count",        "1000",  "--repeat",      "3"};
    double total = 0;
    const QTemporaryDir work;
    for (auto _ : state) {
        QProcess cli;
        // Its records go to a results database of its own, not the user's.
        cli.setWorkingDirectory(work.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), work.path());
        cli.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        cli.start(QStringLiteral(RFTOOL_CLI_EXE), arguments);
        if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
            state.SkipWithError("the runner failed");
            return;
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double seconds = total / static_cast<double>(state.iterations());
    if (boards == 1) {
        one_board_seconds = seconds;
    }
    if (one_board_seconds > 0) {
        state.counters["vs_1"] = seconds / one_board_seconds;
    }
}

} // namespace

BENCHMARK(BM_CliBoards)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

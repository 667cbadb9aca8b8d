#include "RfEngine.h"
#include "SimBackend.h"
#include "SimBoard.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// HCI opcode bytes (low, high) of a frame 0A 30 01 lo hi ...
bool hasOpcode(const SimBoard &board, int lo, int hi)
{
    for (const ByteList &frame : board.receivedFrames()) {
        if (frame.size() >= 5 && frame[1] == 0x30 && frame[3] == lo && frame[4] == hi) {
            return true;
        }
    }
    return false;
}

bool waitForOpcode(const SimBoard &board, int lo, int hi)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (!hasOpcode(board, lo, hi)) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// A keep-sending Bluetooth transmit test with the product's log pauses, stopped as soon as its
// first command (Reset) reached the board: the time from the stop request to the LE Test End
// frame arriving at the board, what a user's Stop click during a run's set-up waits for.
void BM_StopDuringSetUp(benchmark::State &state)
{
    auto backend = std::make_shared<SimBackend>();
    const std::shared_ptr<SimBoard> board = backend->addBoard();
    RfEngine engine(backend);
    if (!engine.openDevice(board->identity().path).ok) {
        state.SkipWithError("no simulated board");
        return;
    }
    EngineSettings settings;
    settings.family = EngineSettings::Family::Bluetooth;
    settings.bluetooth.rf_mode = BluetoothSettings::TX_MODE;
    settings.bluetooth.tx_pk_num = 0;
    for (auto _ : state) {
        board->clearRecords();
        if (!engine.start(settings) || !waitForOpcode(*board, 0x03, 0x0C)) {
            state.SkipWithError("the run did not start");
            break;
        }
        const Clock::time_point stop_requested = Clock::now();
        std::thread stopper([&engine] { engine.stop(); });
        const bool ended = waitForOpcode(*board, 0x1F, 0x20);
        const Clock::time_point arrived = Clock::now();
        stopper.join();
        while (engine.threadsRunning()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QCoreApplication::processEvents();
        if (!ended) {
            state.SkipWithError("no LE Test End");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(arrived - stop_requested).count());
    }
}
BENCHMARK(BM_StopDuringSetUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RfEngine::registerTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

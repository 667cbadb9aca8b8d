#include "SimBackend.h"
#include "SimBoard.h"
#include "rf_test/DeviceCommand.h"
#include "usb_hid/HidDeviceControl.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// HCI Reset in the vendor frame, and the Command Complete event it must bring back.
const ByteList reset_frame = DeviceCommand::buildPackData({0x01, 0x03, 0x0C, 0x00});
const ByteList reset_complete = {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00};

// One whole exchange as the test runs make it: take the channel, drop waiting reports,
// send, read the reply, cut out and compare the event.
void BM_ChannelExchange(benchmark::State &state)
{
    auto backend = std::make_shared<SimBackend>();
    const std::shared_ptr<SimBoard> board = backend->addBoard();
    board->setRecording(false);
    board->setReplyLatencyMicros(0); // the host side alone
    HidDeviceControl channel(backend);
    channel.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
    channel.findUsbDevice();
    if (!channel.open_index_device(0)) {
        state.SkipWithError("no simulated board");
        return;
    }
    for (auto _ : state) {
        HidExchangeLock lock = channel.lockExchange();
        const bool sent = channel.send(reset_frame);
        const std::pair<bool, ByteList> reply = channel.read(100);
        const bool ok = sent && reply.first &&
                        DeviceCommand::checkGetPackData(reply.second, 7) == reset_complete;
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ChannelExchange);

// Baseline: the board alone, one padded report in and its reply out.
void BM_BareBoard(benchmark::State &state)
{
    SimBoard board;
    board.setRecording(false);
    board.setReplyLatencyMicros(0);
    const std::uint64_t session = *board.connect();
    ByteList report(reset_frame);
    report.resize(HidBackend::REPORT_SIZE, 0);
    ByteList reply;
    for (auto _ : state) {
        board.write(session, report);
        const int got = board.read(session, reply, 0);
        if (got <= 0) {
            state.SkipWithError("no reply");
            break;
        }
        benchmark::DoNotOptimize(reply.data());
    }
}
BENCHMARK(BM_BareBoard);

} // namespace

BENCHMARK_MAIN();

#include "TestExchange.h"
#include "EngineLogger.h"
#include "SimBackend.h"
#include "SimBoard.h"
#include "TestRunToken.h"
#include "rf_test/DeviceCommand.h"
#include "usb_hid/HidDeviceControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// HCI Reset and LE Test End in the vendor frame.
const ByteList reset_frame = DeviceCommand::buildPackData({0x01, 0x03, 0x0C, 0x00});
const ByteList le_end_frame = DeviceCommand::buildPackData({0x01, 0x1F, 0x20, 0x00});

ExchangeRequest request(const ByteList &frame, const QString &title)
{
    ExchangeRequest r;
    r.frame = frame;
    r.log_bytes = frame;
    r.title = title;
    return r;
}

// A run's exchange on its thread, then a stop's exchange on this one once the run has logged
// its result. Log pauses long enough that the stop would have to wait for them if the run
// still held the channel: the stop's frame must reach the board while the run is pausing, and
// the shared logs must still show the run's lines before the stop's.
TEST(TestExchange, StopGoesOutWhileTheRunPausesAfterItsLines)
{
    auto backend = std::make_shared<SimBackend>();
    const std::shared_ptr<SimBoard> board = backend->addBoard();
    HidDeviceControl channel(backend);
    channel.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
    channel.findUsbDevice();
    ASSERT_TRUE(channel.open_index_device(0));

    std::mutex mutex;
    std::vector<QString> lines; // test log titles and result codes, in order
    std::atomic<bool> run_result_logged{false};
    EngineLogger log(
        [&](const TestLogEntry &entry) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (entry.kind == TestLogEntry::Kind::Result) {
                lines.push_back(QStringLiteral("result %1").arg(entry.code));
                run_result_logged = true;
            } else {
                lines.push_back(entry.title);
            }
        },
        [](const CommLogEntry &) {});
    log.setPauseMs(250);
    TestExchange exchanger(channel, log);
    const auto accept = [](const ByteList &report) { return ReplyCheck{true, report}; };
    const auto log_result = [&log](int code) { log.result(code); };

    std::atomic<bool> run_returned{false};
    std::thread run([&] {
        exchanger.exchange(
            TestRunToken(), [] { return request(reset_frame, QStringLiteral("run")); }, accept,
            log_result);
        run_returned = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!run_result_logged && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(run_result_logged);
    bool stop_sent_during_run = false;
    exchanger.exchange(
        TestRunToken(),
        [&] {
            stop_sent_during_run = !run_returned;
            return request(le_end_frame, QStringLiteral("stop"));
        },
        accept, log_result);
    run.join();

    EXPECT_TRUE(stop_sent_during_run);
    EXPECT_EQ(board->receivedFrames().size(), 2u);
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(lines, (std::vector<QString>{QStringLiteral("run"), QStringLiteral("result 1"),
                                           QStringLiteral("stop"), QStringLiteral("result 1")}));
}

} // namespace

#pragma once

#include "HciOpcodes.h"

#include "RfEngine.h"
#include "SimBackend.h"
#include "SimBoard.h"
#include "fun/ByteList.h"
#include "usb_hid/HidBackend.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// 2.4G sub-commands (byte 2 of a 0A 31 frame); start and end share 0x1A (byte 3 tells).
inline constexpr int RF_START = 0x1A01;
inline constexpr int RF_END = 0x1A00;
inline constexpr int RF_CARRIER = 0x1B;
inline constexpr int RF_HOP = 0x1C;
inline constexpr int RF_RX = 0x1D;
inline constexpr int RF_TX = 0x1E;

// Everything one engine reported, collected on the test's thread.
struct EngineEvents
{
    // Every signal in the order it came: 't' test log, 'c' communication log, 'r' record,
    // 'e' run ended, 'd' count-down figure, 'x' count-down cleared.
    std::string order;
    std::vector<TestLogEntry> test_log;
    std::vector<CommLogEntry> comm_log;
    std::vector<RunResult> ended;
    std::vector<RunResult> results;
    std::vector<int> closed;
    int opened = 0;
    int open_failed = 0;
    std::vector<int> count_down;

    void listen(RfEngine &engine, QObject *context);
    // Whether any log entry, record or count-down came after the (first) end of the run.
    bool eventsAfterTheEnd() const;
};

// A HidBackend over SimBackend that refuses to open the paths it is told to, and counts every
// open asked for, by path.
class RefusingBackend final : public HidBackend
{
public:
    explicit RefusingBackend(std::shared_ptr<SimBackend> sim) : sim(std::move(sim)) {}

    void refuse(const QByteArray &path);
    int opens(const QByteArray &path) const;

    std::unique_ptr<ChangeWatch> watchChanges(std::function<void()> on_change) override;
    std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) override;
    std::unique_ptr<Device> open(const QByteArray &path) override;

private:
    const std::shared_ptr<SimBackend> sim;
    mutable std::mutex mutex;
    std::vector<QByteArray> refused;
    std::map<QByteArray, int> open_count;
};

// One engine on one simulated board that answers fast, pads its reports like the hardware
// and runs its tests at a hundredth of their time.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<SimBoard> addBoard();
    // A new engine on the backend, its events collected in events.
    std::unique_ptr<RfEngine> makeEngine(EngineEvents &events);
    void openBoard(RfEngine &engine, const SimBoard &sim_board);

    static EngineSettings bluetooth(int mode);
    static EngineSettings rf24g(int mode);
    static std::vector<int> hciOpcodes(const SimBoard &sim_board);
    static std::vector<int> rf24gCommands(const SimBoard &sim_board);
    static bool waitFor(const std::function<bool()> &condition, int timeout_ms = 5000);

    std::shared_ptr<SimBackend> sim = std::make_shared<SimBackend>();
    std::shared_ptr<SimBoard> board;
    QObject context;
    EngineEvents events;
    std::unique_ptr<RfEngine> engine;
};

#include "SimBackend.h"
#include "SimBoard.h"
#include "usb_hid/HidDeviceList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Every change a searching user must hear of brings news through the device list, and news
// stops once the watch is dropped, also for a board that outlives its backend.
TEST(SimBackendWatch, EveryPlugChangeIsNewsUntilTheWatchIsDropped)
{
    auto backend = std::make_shared<SimBackend>();
    HidDeviceList list(backend);
    std::atomic<int> news{0};
    auto watch = list.watchChanges([&news] { ++news; });
    ASSERT_NE(watch, nullptr);

    std::shared_ptr<SimBoard> board;
    struct Step
    {
        const char *name;
        std::function<void()> act;
        int news_after;
    };
    const Step steps[] = {
        {"board added", [&] { board = backend->addBoard(); }, 1},
        {"unplugged", [&] { board->unplug(); }, 2},
        {"unplugged again: no change", [&] { board->unplug(); }, 2},
        {"plugged", [&] { board->plug(); }, 3},
        {"removed", [&] { backend->removeBoard(board->identity().path); }, 4},
        {"watch dropped", [&] { watch.reset(); }, 4},
        {"a new board after the watch", [&] { backend->addBoard(); }, 4},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(news, step.news_after);
    }
    backend.reset();
    board->plug();
    EXPECT_EQ(news, 4);
}

} // namespace

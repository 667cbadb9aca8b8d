/*
 * Runs the hidapi backend, and a channel built on it, where no matching device exists, and checks
 * that enumerating, opening, sending and reading all fail.
 */
#include "usb_hid/HidapiBackend.h"
#include "usb_hid/HidDeviceControl.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// No board is needed: these pin what the product backend does when there is none.

TEST(HidapiBackendTest, AbsentIdsEnumerateNothing)
{
    HidapiBackend backend;
    // -1 and 0x10000 do not fit a 16-bit USB id.
    EXPECT_TRUE(backend.enumerate(-1, 0x10000).empty());
    EXPECT_TRUE(backend.enumerate(0xFFFF, 0xFFFE).empty());
}

TEST(HidapiBackendTest, BadPathsDoNotOpen)
{
    HidapiBackend backend;
    for (const char *path : {"", "/nonexistent/hidraw0", "/dev/hidraw-none"}) {
        EXPECT_EQ(backend.open(path), nullptr) << path;
    }
}

TEST(HidapiBackendTest, ChannelWithoutDeviceFailsCleanly)
{
    HidDeviceControl channel(std::make_shared<HidapiBackend>());
    channel.list_ctrl.setHidDeviceId(0xFFFF, 0xFFFE, QStringLiteral("&MI_02"));
    EXPECT_TRUE(channel.findUsbDevice().isEmpty());
    EXPECT_FALSE(channel.open_index_device(0));
    EXPECT_FALSE(channel.dev_ctrl.open("/nonexistent/hidraw0"));
    EXPECT_FALSE(channel.send({0x0A, 0x00, 0x01}));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(channel.read(100).first);
    // With no open device the read fails at once instead of waiting out its 100 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
    // close_device is called with nothing open and must simply return.
    channel.close_device();
}

} // namespace

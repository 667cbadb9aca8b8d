#pragma once

#include "SimBackend.h"
#include "SimBoard.h"
#include "fun/ByteList.h"
#include "usb_hid/HidDeviceControl.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Bytes written as "0A 30 01": how the tables of these tests spell frames.
inline ByteList hexBytes(const QString &text)
{
    ByteList bytes;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bytes.push_back(static_cast<std::uint8_t>(part.toUInt(nullptr, 16)));
    }
    return bytes;
}

inline QString hexText(const ByteList &bytes)
{
    QStringList parts;
    for (const std::uint8_t byte : bytes) {
        parts << QString::asprintf("%02X", byte);
    }
    return parts.join(QLatin1Char(' '));
}

inline std::int64_t msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// One simulated board with the default identity, found and opened through the channel.
class SimChannelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        channel.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
        ASSERT_EQ(channel.findUsbDevice().size(), 1);
        ASSERT_TRUE(channel.open_index_device(0));
    }

    // The reply to one frame as hex text; empty when none came within timeout_ms.
    QString ask(const QString &frame, int timeout_ms = 100)
    {
        const HidExchangeResult result = channel.exchange(hexBytes(frame), timeout_ms);
        EXPECT_TRUE(result.sent) << frame.toStdString();
        return result.replied ? hexText(result.report) : QString();
    }

    std::shared_ptr<SimBackend> backend = std::make_shared<SimBackend>();
    std::shared_ptr<SimBoard> board = backend->addBoard();
    HidDeviceControl channel{backend};
};

#pragma once

#include <QByteArray>
#include <QString>

// One entry of the communication log as bytes: a Bluetooth HCI packet (H4 packet type byte
// first, as the log shows it) or a vendor frame (0x0A, group byte, ...) such as a 2.4G command
// or its reply.
struct CaptureFrame
{
    enum class Direction
    {
        Sent = 0,     // by this host
        Received = 1, // from the board
    };
    enum class Kind
    {
        Hci,
        VendorFrame,
    };

    // When the frame was logged: microseconds since 1970-01-01 UTC, negative before.
    qint64 time_us = 0;
    Direction direction = Direction::Sent;
    Kind kind = Kind::Hci;
    QByteArray bytes;
    // Shown beside the packet by packet analysers (the test log's command title); may be empty.
    QString comment;
};

#pragma once

#include <QByteArray>
#include <QDateTime>

// One entry of the communication log as bytes: a Bluetooth HCI packet (H4 packet type byte
// first, as the log shows it) or a 2.4G command frame or reply.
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
        Rf24g,
    };

    QDateTime time;
    Direction direction = Direction::Sent;
    Kind kind = Kind::Hci;
    QByteArray bytes;
};

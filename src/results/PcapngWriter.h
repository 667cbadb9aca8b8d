#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

// Writes a pcapng stream (the PCAP Next Generation capture file format): one section header,
// interface descriptions, then enhanced packet blocks, little-endian. Times are microseconds,
// the format's default resolution. Blocks go to the device as they are made; one thread.
class PcapngWriter
{
public:
    // The direction bits of a packet's flags.
    enum class Direction : quint32
    {
        Inbound = 1,
        Outbound = 2,
    };

    explicit PcapngWriter(QIODevice &out);

    bool writeSectionHeader(const QString &application);
    // Interfaces are numbered from 0 in the order written. ts_offset_s is added to every time
    // of the interface's packets (negative for packets before 1970); 0 writes no offset.
    bool writeInterface(quint16 link_type, const QString &name, qint64 ts_offset_s);
    // time_us counts from the interface's offset. An empty comment is left out.
    bool writePacket(quint32 interface_id, quint64 time_us, const QByteArray &data,
                     Direction direction, const QString &comment);

private:
    bool writeBlock(quint32 type, const QByteArray &body);

    QIODevice &out;
};

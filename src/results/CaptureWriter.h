#pragma once

#include "CaptureFrame.h"
#include "PcapngWriter.h"

#include <QString>

class QIODevice;

// The communication log as one pcapng capture with an interface per kind of frame:
// - interface 0, link type 201 (Bluetooth HCI H4 with a 4-byte direction header: 0 sent by the
//   host, 1 received): the HCI packets, which packet analysers decode as they are;
// - interface 1, link type 147 (the first user link type): the vendor frames as sent and
//   received, decoded by the Lua dissector shipped with the tool (res/wireshark).
// Every packet carries its direction in its flags and the frame's comment; times to the
// microsecond. One thread.
class CaptureWriter
{
public:
    static constexpr quint16 LINK_HCI_H4_WITH_PHDR = 201;
    static constexpr quint16 LINK_VENDOR_FRAMES = 147;

    // earliest_us: no frame to come is earlier. pcapng times count up from an interface's
    // offset, so frames before 1970 are written from the whole second at or before it.
    CaptureWriter(QIODevice &out, qint64 earliest_us);

    // The section header and both interfaces.
    bool writeHeader();
    // A frame without bytes is left out (true).
    bool writeFrame(const CaptureFrame &frame);

    int hciPackets() const { return hci_packets; }
    int vendorFrames() const { return vendor_frames; }

private:
    PcapngWriter pcapng;
    qint64 offset_s;
    int hci_packets = 0;
    int vendor_frames = 0;
};

#pragma once

#include "CaptureFrame.h"

#include <QString>
#include <QVector>

// Saves a communication log as pcap files written with libpcap.
//
// The HCI packets go to the file asked for, link type 201 (Bluetooth HCI H4 with a 4-byte
// direction header: 0 sent by the host, 1 received), which packet analysers decode. A pcap file
// has one link type, so 2.4G frames, which are no HCI packets, go beside it to "<name>-24g.pcap"
// (link type 147, user 0, with the same direction header) rather than as records that would
// break the HCI decode. Empty byte lists (a reply that could not be cut out) are left out.
class CaptureWriter
{
public:
    struct Result
    {
        bool ok = false;
        int hci_packets = 0;
        int rf24g_frames = 0;
        QString rf24g_path; // empty when the log held no 2.4G frame
        QString error;
    };

    static Result write(const QString &path, const QVector<CaptureFrame> &frames);
    static QString rf24gPathFor(const QString &path);
};

#include "CaptureWriter.h"

#include "RfToolVersion.h"

#include <QtEndian>

#include <limits>

namespace {

constexpr qint64 US_PER_S = 1000000;
// The most whole seconds whose microseconds, with up to 999999 more, fit the 64-bit time.
constexpr quint64 MAX_SECONDS = (std::numeric_limits<quint64>::max() - (US_PER_S - 1)) / US_PER_S;

// The whole seconds at or before a time (rounded towards minus infinity, so the microseconds
// left are 0..999999), without a multiplication that could overflow.
qint64 wholeSeconds(qint64 time_us)
{
    return time_us / US_PER_S - (time_us % US_PER_S < 0 ? 1 : 0);
}

qint64 microsInSecond(qint64 time_us)
{
    const qint64 remainder = time_us % US_PER_S;
    return remainder < 0 ? remainder + US_PER_S : remainder;
}

} // namespace

CaptureWriter::CaptureWriter(QIODevice &out, qint64 earliest_us)
    : pcapng(out), offset_s(qMin<qint64>(0, wholeSeconds(earliest_us)))
{}

bool CaptureWriter::writeHeader()
{
    return pcapng.writeSectionHeader(QStringLiteral(RFTOOL_NAME " " RFTOOL_VERSION_TEXT)) &&
           pcapng.writeInterface(LINK_HCI_H4_WITH_PHDR, QStringLiteral("hci"), offset_s) &&
           pcapng.writeInterface(LINK_VENDOR_FRAMES, QStringLiteral("vendor frames"), offset_s);
}

bool CaptureWriter::writeFrame(const CaptureFrame &frame)
{
    if (frame.bytes.isEmpty()) {
        return true;
    }
    // The seconds since the offset fit 45 bits for any two qint64 times; only a file spanning
    // more than 584,000 years ends at the largest time the format holds.
    Q_ASSERT(wholeSeconds(frame.time_us) >= offset_s);
    const quint64 seconds = quint64(qMax<qint64>(0, wholeSeconds(frame.time_us) - offset_s));
    const quint64 time_us = seconds > MAX_SECONDS
                                ? std::numeric_limits<quint64>::max()
                                : seconds * US_PER_S + quint64(microsInSecond(frame.time_us));

    const bool sent = frame.direction == CaptureFrame::Direction::Sent;
    const PcapngWriter::Direction direction =
        sent ? PcapngWriter::Direction::Outbound : PcapngWriter::Direction::Inbound;
    if (frame.kind == CaptureFrame::Kind::Hci) {
        QByteArray record(4, '\0');
        qToBigEndian<quint32>(sent ? 0 : 1, record.data());
        record += frame.bytes;
        ++hci_packets;
        return pcapng.writePacket(0, time_us, record, direction, frame.comment);
    }
    ++vendor_frames;
    return pcapng.writePacket(1, time_us, frame.bytes, direction, frame.comment);
}

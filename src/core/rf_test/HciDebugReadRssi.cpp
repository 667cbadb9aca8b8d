/*
 * Sends vendor read RSSI and, when a reply passes the head check, stores its parameters in
 * report_data, so the getters read the latest reply's words from fixed offsets of that packet.
 * Before any reply they read the template given to the constructor.
 */
#include "rf_test/HciDebugReadRssi.h"

namespace {
constexpr int OCF_READ_RSSI = 0x3CA;
// Offsets in the event packet: 7 head bytes, then the values.
constexpr std::size_t VALUE_OFFSET = 7;
constexpr std::size_t RSSI_OUT_OFFSET = 7;
constexpr std::size_t RSSI_RAW_OFFSET = 9;
constexpr std::size_t RSSI_SEG_OFFSET = 11;
constexpr int RSSI_OUT_DEFAULT = 0x0248;
constexpr int RSSI_OUT_ZERO_DBM = 0x4000;
constexpr std::size_t EVENT_HEAD_LEN = 3;

int readWord(const ByteList &packet, std::size_t offset)
{
    // Little-endian word; 0 when the packet is too short to hold both bytes.
    return offset + 1 < packet.size() ? packet[offset] + 256 * packet[offset + 1] : 0;
}
} // namespace

// Before any reply this template makes the getters return 0x0000, 0x00D9 and 0x3E40.
HciDebugReadRssi::HciDebugReadRssi()
    : HciCommand(BT_OGF_VS, OCF_READ_RSSI, {}, {0x00, 0x00, 0xD9, 0x00, 0x40, 0x3E, 0x06})
{}

bool HciDebugReadRssi::checkCmdReport(const ByteList &report)
{
    // A head of 7 compares type, event code, length, opcode and status (skipping byte 3); the
    // value bytes after it may be anything.
    if (!checkReportHead(report, VALUE_OFFSET)) {
        return false;
    }
    // Drops the three head bytes so setParameter gets only the event parameters and the stored
    // packet matches the reply.
    return report_data.setParameter(ByteList(report.begin() + EVENT_HEAD_LEN, report.end()));
}

int HciDebugReadRssi::getReportRssiOut() const
{
    return readWord(report_data.getCommandData(), RSSI_OUT_OFFSET);
}

int HciDebugReadRssi::getReportRssiRaw() const
{
    return readWord(report_data.getCommandData(), RSSI_RAW_OFFSET);
}

int HciDebugReadRssi::getReportRssiSeg() const
{
    return readWord(report_data.getCommandData(), RSSI_SEG_OFFSET);
}

QString HciDebugReadRssi::getReportRssiOutStr() const
{
    const int value = getReportRssiOut();
    // The named default is shown as raw hex instead of being converted to dBm.
    if (value == RSSI_OUT_DEFAULT) {
        return QString::asprintf("RSSI OUT: default value 0x%.4X", static_cast<unsigned>(value));
    }
    // Quarter-dB steps around 0x4000: 0x3E40 gives (15936 - 16384) / 4 = -112.00 dBm.
    return QString::asprintf("RSSI OUT: %.2f dBm", (value - RSSI_OUT_ZERO_DBM) / 4.0);
}

QString HciDebugReadRssi::getReportRssiRawStr() const
{
    return QString::asprintf("RSSI RAW: 0x%.4X", static_cast<unsigned>(getReportRssiRaw()));
}

QString HciDebugReadRssi::getReportRssiSegStr() const
{
    return QString::asprintf("RSSI SEG: 0x%.4X", static_cast<unsigned>(getReportRssiSeg()));
}

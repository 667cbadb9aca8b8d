/*
 * Builds and checks the board's vendor frames: each get...Cmd makes a request beginning with
 * FRAME_HEAD and a group byte, and the matching check... compares the start of the reply and takes
 * fields from fixed offsets. The display functions turn those fields into hex text and return an
 * empty string for a missing or too wide field, which getDeviceInfoStrs uses to blank all three
 * texts together. buildPackData and checkGetPackData wrap and unwrap HCI packets in the HCI group.
 */
#include "rf_test/DeviceCommand.h"

#include <algorithm>

namespace {

constexpr int VERSION_REPLY_LEN = 11;
constexpr int MAC_REPLY_LEN = 8;
constexpr int MAC_LEN = 6;

// Reads width bytes from offset, least significant first: bytes 34 12 with width 2 give 0x1234.
// The caller must make sure offset + width bytes exist.
std::uint32_t littleEndian(const ByteList &bytes, int offset, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | bytes[static_cast<std::size_t>(offset + i)];
    }
    return value;
}

} // namespace

ByteList DeviceCommand::getDeviceVersionCmd()
{
    return {FRAME_HEAD, GROUP_VERSION, 0x01};
}

DeviceVersionReport DeviceCommand::checkDeviceVersionReport(const ByteList &report)
{
    DeviceVersionReport result;
    const ByteList request = getDeviceVersionCmd();
    // The whole request 0A 00 01 must prefix the reply; the length test runs first, which keeps
    // std::equal inside the report.
    if (report.size() < VERSION_REPLY_LEN ||
        !std::equal(request.begin(), request.end(), report.begin())) {
        return result;
    }
    result.ok = true;
    // Bytes 3 and 4 are the two 8-bit fields, 5-6 the 16-bit field and 7-10 the 32-bit field,
    // hence the 11-byte minimum.
    result.fields = {report[3], report[4], littleEndian(report, 5, 2), littleEndian(report, 7, 4)};
    return result;
}

ByteList DeviceCommand::getDeviceMacCmd()
{
    return {FRAME_HEAD, GROUP_MAC};
}

DeviceMacReport DeviceCommand::checkDeviceMacReport(const ByteList &report)
{
    return checkMacReport(report, GROUP_MAC);
}

ByteList DeviceCommand::getReplyPairMacCmd()
{
    return {FRAME_HEAD, GROUP_PAIR_MAC};
}

DeviceMacReport DeviceCommand::checkReplyPairMacReport(const ByteList &report)
{
    return checkMacReport(report, GROUP_PAIR_MAC);
}

DeviceMacReport DeviceCommand::checkMacReport(const ByteList &report, std::uint8_t group)
{
    DeviceMacReport result;
    // A MAC reply is head, group and six address bytes: 2 + 6 = 8.
    if (report.size() < MAC_REPLY_LEN || report[0] != FRAME_HEAD || report[1] != group) {
        return result;
    }
    result.ok = true;
    result.mac.assign(report.begin() + 2, report.begin() + 2 + MAC_LEN);
    return result;
}

QString DeviceCommand::getDeviceVersionStr(const std::vector<std::uint32_t> &fields)
{
    // Any count other than four, an empty vector included, gives empty text.
    if (fields.size() != 4) {
        return {};
    }
    return getDeviceVersionStr(
        std::array<std::uint32_t, 4>{fields[0], fields[1], fields[2], fields[3]});
}

QString DeviceCommand::getDeviceVersionStr(const std::array<std::uint32_t, 4> &fields)
{
    // A wider value would print more digits than the layout has room for.
    if (fields[0] > 0xFF || fields[1] > 0xFF || fields[2] > 0xFFFF) {
        return {};
    }
    // Example: fields 1, 2, 0x0304, 5 print "01-02-0304-00000005".
    return QString::asprintf("%.2X-%.2X-%.4X-%.8X", fields[0], fields[1], fields[2], fields[3]);
}

QString DeviceCommand::getMacStr(const ByteList &mac)
{
    if (mac.size() != MAC_LEN) {
        return {};
    }
    QString text;
    for (const std::uint8_t byte : mac) {
        // Each byte adds two hex digits and a blank, so six bytes give 18 characters.
        text += QString::asprintf("%.2X ", byte);
    }
    return text;
}

DeviceInfoTexts DeviceCommand::getDeviceInfoStrs(const std::vector<std::uint32_t> &version,
                                                 const ByteList &mac, const ByteList &pair_mac)
{
    DeviceInfoTexts texts{getDeviceVersionStr(version), getMacStr(mac), getMacStr(pair_mac)};
    // One empty part blanks all three, so a half-filled set is never shown.
    if (texts.version.isEmpty() || texts.mac.isEmpty() || texts.pair_mac.isEmpty()) {
        return {};
    }
    return texts;
}

ByteList DeviceCommand::buildPackData(const ByteList &hci_packet)
{
    // The frame is sized first so the copy can write the packet behind the two header bytes.
    ByteList frame(hci_packet.size() + 2);
    frame[0] = FRAME_HEAD;
    frame[1] = GROUP_HCI;
    std::copy(hci_packet.begin(), hci_packet.end(), frame.begin() + 2);
    return frame;
}

ByteList DeviceCommand::checkGetPackData(const ByteList &report, int n)
{
    // n counts only the bytes after the header, so the report must hold n + 2; bytes beyond those
    // are dropped.
    if (n < 1 || report.size() < static_cast<std::size_t>(n) + 2 || report[0] != FRAME_HEAD ||
        report[1] != GROUP_HCI) {
        return {};
    }
    return ByteList(report.begin() + 2, report.begin() + 2 + n);
}

#pragma once

#include "fun/ByteList.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Result of the device version check: the four version fields (8, 8, 16 and 32 bits),
// all 0 when ok is false.
struct DeviceVersionReport
{
    bool ok = false;
    std::array<std::uint32_t, 4> fields{};
};

// Result of the MAC or paired MAC check: six address bytes in the order received,
// six zeros when ok is false.
struct DeviceMacReport
{
    bool ok = false;
    ByteList mac = ByteList(6, 0);
};

// Display texts of the device information; all three are empty when any part is missing.
struct DeviceInfoTexts
{
    QString version;
    QString mac;
    QString pair_mac;
};

// The board's vendor frame (header 0x0A, a command group, group bytes): the three
// device-information requests with their checks and display forms, and the wrapping
// of HCI packets in the 0x30 group. Stateless; every member is safe on any thread.
class DeviceCommand
{
public:
    static constexpr std::uint8_t FRAME_HEAD = 0x0A;
    static constexpr std::uint8_t GROUP_VERSION = 0x00;
    static constexpr std::uint8_t GROUP_HCI = 0x30;
    static constexpr std::uint8_t GROUP_RF_24G = 0x31;
    static constexpr std::uint8_t GROUP_MAC = 0x35;
    static constexpr std::uint8_t GROUP_PAIR_MAC = 0x36;

    static ByteList getDeviceVersionCmd();
    // Needs at least 11 bytes beginning 0A 00 01; later bytes are ignored.
    static DeviceVersionReport checkDeviceVersionReport(const ByteList &report);

    static ByteList getDeviceMacCmd();
    // Needs at least 8 bytes beginning 0A 35.
    static DeviceMacReport checkDeviceMacReport(const ByteList &report);

    static ByteList getReplyPairMacCmd();
    // Needs at least 8 bytes beginning 0A 36.
    static DeviceMacReport checkReplyPairMacReport(const ByteList &report);

    // "%.2X-%.2X-%.4X-%.8X"; empty unless there are four fields that fit 8, 8, 16, 32 bits.
    static QString getDeviceVersionStr(const std::vector<std::uint32_t> &fields);
    static QString getDeviceVersionStr(const std::array<std::uint32_t, 4> &fields);
    // "%.2X " per byte (so the text ends with a blank); empty unless there are six bytes.
    static QString getMacStr(const ByteList &mac);
    // The three texts together: all empty when any part is missing or incomplete.
    static DeviceInfoTexts getDeviceInfoStrs(const std::vector<std::uint32_t> &version,
                                             const ByteList &mac, const ByteList &pair_mac);

    // 0A 30 followed by the HCI command packet.
    static ByteList buildPackData(const ByteList &hci_packet);
    // The n bytes after 0A 30 when the report begins 0A 30 and holds at least n + 2 bytes;
    // otherwise (n below 1 included) an empty list.
    static ByteList checkGetPackData(const ByteList &report, int n);

private:
    static DeviceMacReport checkMacReport(const ByteList &report, std::uint8_t group);
};

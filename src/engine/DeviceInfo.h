#pragma once

#include "fun/ByteList.h"

#include <QMetaType>

#include <cstdint>
#include <vector>

class HidDeviceControl;

// What proves a board: its version fields, MAC and paired MAC. All empty: not read.
struct DeviceVersionDatas
{
    std::vector<std::uint32_t> version;
    ByteList mac;
    ByteList pair_mac;
};
Q_DECLARE_METATYPE(DeviceVersionDatas)

// Outcome of the device information query: ok, and what was read up to the first failure
// (a list stays empty until its command succeeded).
struct DeviceInfoDatas
{
    bool ok = false;
    DeviceVersionDatas datas;
};

// The three device-information exchanges (version, MAC, paired MAC) on the open device of a
// channel, each answered within 100 ms; stops at the first failure. Any thread.
DeviceInfoDatas readDeviceInfo(HidDeviceControl &channel);

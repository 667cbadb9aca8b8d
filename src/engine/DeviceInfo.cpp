/*
 * Asks a board for its version, then its MAC, then its paired MAC over one channel, filling the
 * result one field at a time. ok is set only after all three replies arrived and passed their
 * checks.
 */
#include "DeviceInfo.h"

#include "TestExchange.h"
#include "rf_test/DeviceCommand.h"
#include "usb_hid/HidDeviceControl.h"

DeviceInfoDatas readDeviceInfo(HidDeviceControl &channel)
{
    DeviceInfoDatas result;
    const HidExchangeResult version_reply =
        channel.exchange(DeviceCommand::getDeviceVersionCmd(), TestExchange::CMD_RPT_TIMEOUT_MS);
    const DeviceVersionReport version =
        DeviceCommand::checkDeviceVersionReport(version_reply.report);
    // A missing or failed reply ends the query here, so the later fields stay empty and ok stays
    // false.
    if (!version_reply.replied || !version.ok) {
        return result;
    }
    result.datas.version.assign(version.fields.begin(), version.fields.end());

    const HidExchangeResult mac_reply =
        channel.exchange(DeviceCommand::getDeviceMacCmd(), TestExchange::CMD_RPT_TIMEOUT_MS);
    const DeviceMacReport mac = DeviceCommand::checkDeviceMacReport(mac_reply.report);
    if (!mac_reply.replied || !mac.ok) {
        return result;
    }
    result.datas.mac = mac.mac;

    const HidExchangeResult pair_reply =
        channel.exchange(DeviceCommand::getReplyPairMacCmd(), TestExchange::CMD_RPT_TIMEOUT_MS);
    const DeviceMacReport pair_mac = DeviceCommand::checkReplyPairMacReport(pair_reply.report);
    if (!pair_reply.replied || !pair_mac.ok) {
        return result;
    }
    result.datas.pair_mac = pair_mac.mac;
    result.ok = true;
    return result;
}

#pragma once

#include "fun/ByteList.h"
#include "usb_hid/HidBackend.h"
#include "usb_hid/HidChannelLock.h"
#include "usb_hid/HidDeviceList.h"
#include "usb_hid/HidOpenDevice.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <utility>

// The device channel to the board: finds the matching HID interfaces (list_ctrl), keeps one
// of them open (dev_ctrl) and carries frames to it and reports from it. The RF test dialog
// owns the one instance; the GUI thread and one test thread use it, and every call is
// thread-safe. Opening a device while another is open replaces it. After the board is
// unplugged, sends fail and reads return false; nothing else happens until it is closed.
//
// How to exchange (see HidOpenDevice for the details):
//   HidExchangeLock exchange_lock = channel.lockExchange();
//   if (channel.send(frame)) { log the frame; auto reply = channel.read(100); ... }
// or, with nothing to do between the two, channel.exchange(frame, 100). Waiting for a report
// the board sends by itself is a read() without the lock.
class HidDeviceControl
{
public:
    explicit HidDeviceControl(std::shared_ptr<HidBackend> backend);
    HidDeviceControl(const HidDeviceControl &) = delete;
    HidDeviceControl &operator=(const HidDeviceControl &) = delete;

    HidDeviceList list_ctrl;
    HidOpenDevice dev_ctrl;

    // Searches now; the names of the matching devices in index order.
    QStringList findUsbDevice();
    void setSelectIndexDevice(int i);
    int getSelectIndexDevice() const;
    // Opens the i-th device of the last search (an index outside it closes the open device
    // and fails). True when it is open.
    bool open_index_device(int i);
    void close_device();
    bool isOpen() const;

    bool send(const ByteList &frame);
    std::pair<bool, ByteList> read(int timeout_ms);
    HidExchangeLock lockExchange();
    HidExchangeResult exchange(const ByteList &frame, int timeout_ms);

private:
    std::atomic<int> select_index_{-1};
};

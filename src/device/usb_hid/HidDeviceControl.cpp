/*
 * Forwards each call of the channel to one of its two parts. Searches and names go to list_ctrl;
 * opening, closing and frame I/O go to dev_ctrl. Both parts were built on the one backend handed
 * to the constructor.
 */
#include "usb_hid/HidDeviceControl.h"

HidDeviceControl::HidDeviceControl(std::shared_ptr<HidBackend> backend)
    : list_ctrl(backend), dev_ctrl(backend)
{}

QStringList HidDeviceControl::findUsbDevice()
{
    list_ctrl.findDevice();
    return list_ctrl.getDeviceNames();
}

void HidDeviceControl::setSelectIndexDevice(int i)
{
    // Only stored here; no member in this file opens a device by this index.
    select_index_ = i;
}

int HidDeviceControl::getSelectIndexDevice() const
{
    return select_index_;
}

bool HidDeviceControl::open_index_device(int i)
{
    // An index outside the last search gives an empty path, and dev_ctrl.open then closes the open
    // device and returns false.
    return dev_ctrl.open(list_ctrl.getIndexDevicePath(i));
}

void HidDeviceControl::close_device()
{
    dev_ctrl.close_device();
}

bool HidDeviceControl::isOpen() const
{
    return dev_ctrl.isOpen();
}

bool HidDeviceControl::send(const ByteList &frame)
{
    return dev_ctrl.send(frame);
}

std::pair<bool, ByteList> HidDeviceControl::read(int timeout_ms)
{
    return dev_ctrl.read(timeout_ms);
}

HidExchangeLock HidDeviceControl::lockExchange()
{
    return dev_ctrl.lockExchange();
}

HidExchangeResult HidDeviceControl::exchange(const ByteList &frame, int timeout_ms)
{
    return dev_ctrl.exchange(frame, timeout_ms);
}

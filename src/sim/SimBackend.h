#pragma once

#include "SimBoard.h"
#include "usb_hid/HidBackend.h"
#include "usb_hid/HidChangeNotice.h"

#include <memory>
#include <mutex>
#include <vector>

// A HidBackend over simulated boards: what tests and the demo program hand to
// HidDeviceControl instead of the hidapi backend. Every member is thread-safe.
//
//   auto backend = std::make_shared<SimBackend>();
//   std::shared_ptr<SimBoard> board = backend->addBoard();   // plugged, default identity
//   HidDeviceControl channel(backend);
//   channel.list_ctrl.setHidDeviceId(0x046D, 0xC077, "&MI_02");
//   channel.open_index_device(...);  ...  board->receivedFrames();
//
// enumerate() lists the plugged boards in the order they were added (an id of 0 matches any
// id, as hidapi does); open() connects to a plugged board by its path. A device handle keeps
// working until its board is unplugged or removed; after that its writes fail and its reads
// return -1, and a new open() is needed once the board is plugged again. Watchers
// (watchChanges) hear of every board added or removed and of every plug and unplug.
class SimBackend final : public HidBackend
{
public:
    // Makes a board with this identity and adds it, plugged. Null when another board already
    // has its path.
    std::shared_ptr<SimBoard> addBoard(SimBoard::Identity identity = SimBoard::Identity());
    // Adds a board made elsewhere; false for null or a path already present.
    bool insertBoard(const std::shared_ptr<SimBoard> &board);
    // Unplugs the board with that path and forgets it.
    void removeBoard(const QByteArray &path);
    std::vector<std::shared_ptr<SimBoard>> boards() const;
    std::shared_ptr<SimBoard> findBoard(const QByteArray &path) const;

    // Every later open() fails with this error, as a system refuses a device (kind
    // permission_denied with EACCES: no access rule for the user); kind none lets opens work
    // again.
    void setOpenError(const HidOpenError &error);

    std::unique_ptr<ChangeWatch> watchChanges(std::function<void()> on_change) override;
    std::vector<HidDeviceInfo> enumerate(int vendor_id, int product_id) override;
    std::unique_ptr<Device> open(const QByteArray &path) override;
    OpenResult openWithError(const QByteArray &path) override;

private:
    HidChangeNotice notice_;
    mutable std::mutex mutex_;
    HidOpenError open_error_;
    std::vector<std::shared_ptr<SimBoard>> boards_;
};

/*
 * Serves simulated boards through the HidBackend interface from a list guarded by mutex_.
 * enumerate() snapshots the list and keeps the plugged boards whose ids match. openWithError()
 * first applies the injected open error, then the board's access denial, then asks the board for
 * its session, and wraps the session in a SimDevice. Each SimDevice passes its session with every
 * read and write, so a handle opened before an unplug stops working. Adding a board hooks the
 * change notice to the board's plugging, and removing one unplugs it, which also reaches the
 * watchers.
 */
#include "SimBackend.h"

#include <cerrno>

#include <algorithm>

namespace {

class SimDevice final : public HidBackend::Device
{
public:
    // The shared pointer keeps the board alive while a handle exists, even after removeBoard() has
    // dropped it from the list.
    SimDevice(std::shared_ptr<SimBoard> board, std::uint64_t session)
        : board_(std::move(board)), session_(session)
    {}

    bool write(const ByteList &report) override { return board_->write(session_, report); }

    int read(ByteList &report, int timeout_ms) override
    {
        return board_->read(session_, report, timeout_ms);
    }

private:
    const std::shared_ptr<SimBoard> board_;
    const std::uint64_t session_;
};

} // namespace

std::shared_ptr<SimBoard> SimBackend::addBoard(SimBoard::Identity identity)
{
    auto board = std::make_shared<SimBoard>(std::move(identity));
    return insertBoard(board) ? board : nullptr;
}

bool SimBackend::insertBoard(const std::shared_ptr<SimBoard> &board)
{
    if (!board) {
        return false;
    }
    // Read before taking mutex_; identity() takes the board's own lock.
    const QByteArray path = board->identity().path;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A linear search; a duplicate path leaves the list unchanged and notifies nobody.
        for (const auto &present : boards_) {
            if (present->identity().path == path) {
                return false;
            }
        }
        boards_.push_back(board);
    }
    // Done after mutex_ is released, so the backend lock is not held while the notice runs.
    board->watchPlugging(notice_.notifier());
    notice_.notify();
    return true;
}

std::unique_ptr<HidBackend::ChangeWatch> SimBackend::watchChanges(std::function<void()> on_change)
{
    return notice_.subscribe(std::move(on_change));
}

void SimBackend::removeBoard(const QByteArray &path)
{
    std::shared_ptr<SimBoard> removed;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto it = std::find_if(boards_.begin(), boards_.end(), [&](const auto &board) {
            return board->identity().path == path;
        });
        if (it == boards_.end()) {
            return;
        }
        // The board is kept alive so unplug() can run outside mutex_; its plug watchers include
        // this backend's notice, which is how removal gets announced.
        removed = *it;
        boards_.erase(it);
    }
    removed->unplug();
}

std::vector<std::shared_ptr<SimBoard>> SimBackend::boards() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return boards_;
}

std::shared_ptr<SimBoard> SimBackend::findBoard(const QByteArray &path) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto &board : boards_) {
        if (board->identity().path == path) {
            return board;
        }
    }
    return nullptr;
}

std::vector<HidDeviceInfo> SimBackend::enumerate(int vendor_id, int product_id)
{
    std::vector<HidDeviceInfo> devices;
    // Works on a copy of the list, so the per-board calls below run without mutex_.
    for (const auto &board : boards()) {
        const SimBoard::Identity identity = board->identity();
        // An id of 0 matches any id, and unplugged boards are never listed.
        if (!board->isPlugged() || (vendor_id != 0 && identity.vendor_id != vendor_id) ||
            (product_id != 0 && identity.product_id != product_id)) {
            continue;
        }
        HidDeviceInfo info;
        info.path = identity.path;
        info.vendor_id = identity.vendor_id;
        info.product_id = identity.product_id;
        info.interface_number = identity.interface_number;
        info.product = identity.product;
        info.manufacturer = identity.manufacturer;
        info.serial_number = identity.serial_number;
        devices.push_back(std::move(info));
    }
    return devices;
}

void SimBackend::setOpenError(const HidOpenError &error)
{
    std::lock_guard<std::mutex> guard(mutex_);
    open_error_ = error;
}

std::unique_ptr<HidBackend::Device> SimBackend::open(const QByteArray &path)
{
    return openWithError(path).device;
}

HidBackend::OpenResult SimBackend::openWithError(const QByteArray &path)
{
    OpenResult result;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Copied under the lock so that a concurrent setOpenError() cannot tear it.
        result.error = open_error_;
    }
    if (result.error.kind != HidOpenError::Kind::none) {
        return result;
    }
    const std::shared_ptr<SimBoard> board = findBoard(path);
    if (board && board->accessDenied()) {
        // What hidapi says when the system refuses the device node.
        result.error.kind = HidOpenError::Kind::permission_denied;
        result.error.system_error = EACCES;
        result.error.detail =
            QStringLiteral("Failed to open a device with path '%1': Permission denied")
                .arg(QString::fromUtf8(path));
        return result;
    }
    // An unknown path and an unplugged board both end here with kind other and no detail.
    const std::optional<std::uint64_t> session =
        board ? board->connect() : std::optional<std::uint64_t>();
    if (!session) {
        result.error.kind = HidOpenError::Kind::other;
        return result;
    }
    result.device = std::make_unique<SimDevice>(board, *session);
    return result;
}

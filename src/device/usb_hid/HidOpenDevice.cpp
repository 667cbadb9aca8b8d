/*
 * Keeps at most one open backend device behind the channel lock and carries frames and reports
 * through it. open, close and the accessors hold the lock for their whole body. send drops stale
 * input before writing a zero-padded report. read retakes the lock for each slice, so other
 * threads get in between slices. exchange holds the lock across its own send and read, and relies
 * on the lock being recursive for that.
 */
#include "usb_hid/HidOpenDevice.h"

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Reports to drop before a send; a board that keeps sending must not hold a send forever.
constexpr int MAX_DROPPED_REPORTS = 256;

} // namespace

HidOpenDevice::HidOpenDevice(std::shared_ptr<HidBackend> backend) : backend_(std::move(backend)) {}

bool HidOpenDevice::open(const QByteArray &path)
{
    HidExchangeLock lock(lock_);
    // Cleared before the attempt, so a failed open leaves no device open and no stale path.
    device_.reset();
    path_.clear();
    open_error_ = HidOpenError();
    if (path.isEmpty() || !backend_) {
        open_error_.kind = HidOpenError::Kind::other;
        return false;
    }
    HidBackend::OpenResult opened = backend_->openWithError(path);
    if (!opened.device) {
        open_error_ = opened.error;
        open_error_.path = path;
        return false;
    }
    device_ = std::move(opened.device);
    path_ = path;
    return true;
}

HidOpenError HidOpenDevice::openError() const
{
    HidExchangeLock lock(lock_);
    return open_error_;
}

void HidOpenDevice::close_device()
{
    HidExchangeLock lock(lock_);
    device_.reset();
    path_.clear();
}

bool HidOpenDevice::isOpen() const
{
    HidExchangeLock lock(lock_);
    return device_ != nullptr;
}

QByteArray HidOpenDevice::openPath() const
{
    HidExchangeLock lock(lock_);
    return path_;
}

bool HidOpenDevice::send(const ByteList &frame)
{
    HidExchangeLock lock(lock_);
    if (!device_ || frame.empty() || frame.size() > HidBackend::REPORT_SIZE) {
        return false;
    }
    // Runs under the same lock as the write, so no reader can take a report between the drop and
    // the send.
    dropWaitingReports(*device_);
    ByteList report(frame);
    // Example: a 5-byte frame goes out as those 5 bytes followed by REPORT_SIZE - 5 zero bytes.
    report.resize(HidBackend::REPORT_SIZE, 0);
    return device_->write(report);
}

void HidOpenDevice::dropWaitingReports(HidBackend::Device &device)
{
    ByteList stale;
    // Polls with timeout 0 until nothing is waiting, the device reports an error, or
    // MAX_DROPPED_REPORTS reports are gone.
    for (int i = 0; i < MAX_DROPPED_REPORTS && device.read(stale, 0) > 0; ++i) {
    }
}

std::pair<bool, ByteList> HidOpenDevice::read(int timeout_ms)
{
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
    std::shared_ptr<HidBackend::Device> started_on;
    ByteList report;
    for (bool first = true;; first = false) {
        lock_.lockYielding();
        // The guard adopts the lock taken just above and releases it at the end of each pass,
        // which opens the gap between slices.
        HidExchangeLock lock(lock_, std::adopt_lock);
        if (first) {
            // Captured only on the first pass; a later pass that finds a different or null device_
            // means a close or reopen happened between slices.
            started_on = device_;
        }
        if (!started_on || device_ != started_on) {
            return {false, {}};
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // Example: 250 ms left gives a 100 ms slice, 30 ms left gives 30, and past the deadline
        // gives 0, a single poll.
        const int slice = static_cast<int>(std::clamp<long long>(left.count(), 0, READ_SLICE_MS));
        const int got = started_on->read(report, slice);
        if (got > 0) {
            return {true, std::move(report)};
        }
        // A negative count is a device failure and ends the read at once instead of waiting out
        // the deadline.
        if (got < 0 || Clock::now() >= deadline) {
            return {false, {}};
        }
    }
}

HidExchangeLock HidOpenDevice::lockExchange()
{
    return HidExchangeLock(lock_);
}

HidExchangeResult HidOpenDevice::exchange(const ByteList &frame, int timeout_ms)
{
    HidExchangeLock lock(lock_);
    HidExchangeResult result;
    // send and read lock again inside; this works only because the lock is recursive, and the
    // outer hold keeps other threads out between them.
    result.sent = send(frame);
    if (result.sent) {
        std::tie(result.replied, result.report) = read(timeout_ms);
    }
    return result;
}

/*
 * Simulates the firmware of one board. write() cuts a report to the frame the firmware parses,
 * answers version, MAC, HCI and 2.4G frames, and queues replies that read() hands out once their
 * ready time has come. One mutex guards all board state, and a condition variable wakes readers
 * when a reply is queued or the board is unplugged. Counted transmit tests set an end timer that
 * advance() fires on the next write, read or radioState() call. Every reply passes through
 * emitReport(), where one-shot, frame-triggered and random faults can drop, corrupt, shorten,
 * extend or delay it.
 */
#include "SimBoard.h"

#include "rf_test/LeTestTiming.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr std::uint8_t FRAME_HEAD = 0x0A;
constexpr std::uint8_t GROUP_VERSION = 0x00;
constexpr std::uint8_t GROUP_HCI = 0x30;
constexpr std::uint8_t GROUP_RF_24G = 0x31;
constexpr std::uint8_t GROUP_MAC = 0x35;
constexpr std::uint8_t GROUP_PAIR_MAC = 0x36;

constexpr std::uint8_t HCI_COMMAND_PACKET = 0x01;
constexpr std::uint8_t HCI_EVENT_PACKET = 0x04;
constexpr std::uint8_t HCI_COMMAND_COMPLETE = 0x0E;

constexpr std::uint16_t OP_RESET = 0x0C03;
constexpr std::uint16_t OP_LE_TEST_END = 0x201F;
constexpr std::uint16_t OP_LE_RX_V2 = 0x2033;
constexpr std::uint16_t OP_LE_TX_V2 = 0x2034;
constexpr std::uint16_t OP_VS_TX_POWER = 0xFFC3;
constexpr std::uint16_t OP_VS_READ_RSSI = 0xFFCA;
constexpr std::uint16_t OP_VS_CONSTANT_TONE = 0xFFCB;
constexpr std::uint16_t OP_VS_TX_PACKET_COUNT = 0xFFD1;

constexpr std::uint8_t STATUS_OK = 0x00;
constexpr std::uint8_t STATUS_UNKNOWN_COMMAND = 0x01;
constexpr std::uint8_t STATUS_COMMAND_DISALLOWED = 0x0C;
constexpr std::uint8_t STATUS_INVALID_PARAMETERS = 0x12;

constexpr int LE_MAX_CHANNEL = 39;
constexpr int MIN_POWER_DBM = -45;
constexpr int MAX_POWER_DBM = 7;
constexpr int MAX_COUNT = 0xFFFF;
constexpr int MAX_REPORT = 64;
constexpr std::uint8_t EXTRA_BYTE = 0x5A;

constexpr std::uint8_t RF_START_END = 0x1A;
constexpr std::uint8_t RF_CARRIER = 0x1B;
constexpr std::uint8_t RF_HOP = 0x1C;
constexpr std::uint8_t RF_RX = 0x1D;
constexpr std::uint8_t RF_TX = 0x1E;

std::uint8_t byteAt(const ByteList &bytes, std::size_t i)
{
    // Bytes past the end read as 0, so a short report parses as if it were zero-padded.
    return i < bytes.size() ? bytes[i] : 0;
}

int signedByte(std::uint8_t byte)
{
    // For example, 0xF9 gives -7.
    return byte >= 0x80 ? byte - 0x100 : byte;
}

int u16(const ByteList &bytes, std::size_t offset)
{
    // Little-endian: the bytes 0x03 0x0C give 0x0C03.
    return byteAt(bytes, offset) | (byteAt(bytes, offset + 1) << 8);
}

void appendU16(ByteList &bytes, int value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

int rf24gLength(std::uint8_t sub_command)
{
    switch (sub_command) {
    case RF_START_END:
        return 5;
    case RF_CARRIER:
    case RF_RX:
        return 7;
    case RF_HOP:
        return 13;
    case RF_TX:
        return 10;
    default:
        return 0;
    }
}

// Length of the frame the firmware reads from a report; 0 when it does not know the frame.
int frameLength(const ByteList &report)
{
    if (byteAt(report, 0) != FRAME_HEAD) {
        return 0;
    }
    switch (byteAt(report, 1)) {
    case GROUP_VERSION:
        // A version request is a frame only when byte 2 is 0x01.
        return byteAt(report, 2) == 0x01 ? 3 : 0;
    case GROUP_MAC:
    case GROUP_PAIR_MAC:
        return 2;
    // An HCI command frame is six header bytes plus the parameter length in byte 5, capped at 64
    // or at the report size if that is larger: a length of 200 in a 64-byte report gives min(206,
    // 64) = 64.
    case GROUP_HCI:
        if (byteAt(report, 2) != HCI_COMMAND_PACKET) {
            return 0;
        }
        // A parameter length running past the report leaves a frame cut at its end.
        return std::min<int>(6 + byteAt(report, 5),
                             std::max<int>(MAX_REPORT, static_cast<int>(report.size())));
    case GROUP_RF_24G:
        return rf24gLength(byteAt(report, 2));
    default:
        return 0;
    }
}

ByteList leadingBytes(const ByteList &report, int length)
{
    // Zero-fills the frame when the report is shorter than the length.
    ByteList frame(static_cast<std::size_t>(length), 0);
    std::copy_n(report.begin(), std::min(report.size(), frame.size()), frame.begin());
    return frame;
}

ByteList withoutTrailingZeros(const ByteList &report)
{
    auto end = report.end();
    // An all-zero report becomes empty.
    while (end != report.begin() && *(end - 1) == 0) {
        --end;
    }
    return ByteList(report.begin(), end);
}

// The frame a report carries, cut to the length the firmware parses (a frame it does not know:
// the report without its trailing zeros).
ByteList parsedFrame(const ByteList &report, int length)
{
    return length > 0 ? leadingBytes(report, length) : withoutTrailingZeros(report);
}

// Shared by all boards and atomic, so boards built on different threads still get distinct paths
// sim-hidraw1, sim-hidraw2 and so on.
std::atomic<int> next_board_number{1};

} // namespace

SimBoard::SimBoard(Identity identity) : identity_(std::move(identity))
{
    // A path given in the identity is kept as it is.
    if (identity_.path.isEmpty()) {
        identity_.path = QByteArrayLiteral("sim-hidraw") + QByteArray::number(next_board_number++);
    }
    setDeviceVersion({0x01, 0x02, 0x1234, 0x12345678});
    mac_ = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    pair_mac_ = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
    // RSSI OUT 0x3F48 (-46 dBm), RSSI RAW 0x00D9, RSSI SEG 0x3E40, gain 6.
    rssi_ = {0x48, 0x3F, 0xD9, 0x00, 0x40, 0x3E, 0x06};
}

SimBoard::Identity SimBoard::identity() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return identity_;
}

void SimBoard::setDeviceVersion(const std::array<std::uint32_t, 4> &fields)
{
    // Two single bytes, then 16 and 32 bits little-endian: {1, 2, 0x1234, 0x12345678} gives 01 02
    // 34 12 78 56 34 12.
    ByteList bytes{static_cast<std::uint8_t>(fields[0] & 0xFF),
                   static_cast<std::uint8_t>(fields[1] & 0xFF)};
    appendU16(bytes, static_cast<int>(fields[2] & 0xFFFF));
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>((fields[3] >> shift) & 0xFF));
    }
    std::lock_guard<std::mutex> guard(mutex_);
    version_bytes_ = std::move(bytes);
}

void SimBoard::setMac(const std::array<std::uint8_t, 6> &mac)
{
    std::lock_guard<std::mutex> guard(mutex_);
    mac_ = mac;
}

void SimBoard::setPairMac(const std::array<std::uint8_t, 6> &mac)
{
    std::lock_guard<std::mutex> guard(mutex_);
    pair_mac_ = mac;
}

void SimBoard::setRssiBytes(const std::array<std::uint8_t, 7> &bytes)
{
    std::lock_guard<std::mutex> guard(mutex_);
    rssi_ = bytes;
}

void SimBoard::setReceiveModel(double packets_per_second, double loss)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // A negative rate becomes 0, and the loss is held within 0 to 1.
    rx_packets_per_second_ = std::max(0.0, packets_per_second);
    rx_loss_ = std::clamp(loss, 0.0, 1.0);
}

void SimBoard::setReceiveCount(int count)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Any negative count stores -1, which means the rate model is used; larger counts are capped
    // at 0xFFFF.
    rx_fixed_count_ = count < 0 ? -1 : std::min(count, MAX_COUNT);
}

void SimBoard::setTimeScale(double scale)
{
    // Rejects zero, negative values and NaN, since NaN > 0 is false.
    if (!(scale > 0.0)) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    time_scale_ = scale;
}

void SimBoard::setRf24gPacketTime(int micros)
{
    std::lock_guard<std::mutex> guard(mutex_);
    rf24g_packet_us_ = std::max(0, micros);
}

void SimBoard::setReportSize(int bytes)
{
    std::lock_guard<std::mutex> guard(mutex_);
    report_size_ = std::max(0, bytes);
}

void SimBoard::setNumHciCommandPackets(std::uint8_t packets)
{
    std::lock_guard<std::mutex> guard(mutex_);
    num_hci_command_packets_ = packets;
}

void SimBoard::setReplyLatencyMicros(int micros)
{
    std::lock_guard<std::mutex> guard(mutex_);
    reply_latency_us_ = std::max(0, micros);
}

void SimBoard::dropNextReport()
{
    std::lock_guard<std::mutex> guard(mutex_);
    next_faults_.drop = true;
}

void SimBoard::corruptNextReport()
{
    std::lock_guard<std::mutex> guard(mutex_);
    next_faults_.corrupt = true;
}

void SimBoard::shortenNextReport(int bytes)
{
    std::lock_guard<std::mutex> guard(mutex_);
    next_faults_.shorten = std::max(0, bytes);
}

void SimBoard::delayNextReport(int ms)
{
    std::lock_guard<std::mutex> guard(mutex_);
    next_faults_.delay_ms = std::max(0, ms);
}

void SimBoard::extendNextReport(int bytes)
{
    std::lock_guard<std::mutex> guard(mutex_);
    next_faults_.extend = std::max(0, bytes);
}

void SimBoard::setDropAllReports(bool drop)
{
    std::lock_guard<std::mutex> guard(mutex_);
    drop_all_ = drop;
}

void SimBoard::setReportDelay(int ms)
{
    std::lock_guard<std::mutex> guard(mutex_);
    delay_all_ms_ = std::max(0, ms);
}

void SimBoard::setSilentGroup(std::uint8_t group, bool silent)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Removing first keeps at most one entry per group, whatever the order of calls.
    silent_groups_.erase(std::remove(silent_groups_.begin(), silent_groups_.end(), group),
                         silent_groups_.end());
    if (silent) {
        silent_groups_.push_back(group);
    }
}

void SimBoard::setRandomFaults(const RandomFaults &faults)
{
    std::lock_guard<std::mutex> guard(mutex_);
    random_faults_ = faults;
    // Reseeding restarts the sequence, so the same seed gives the same faults on the same traffic.
    random_.seed(faults.seed);
    random_fault_count_ = 0;
}

int SimBoard::randomFaultCount() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return random_fault_count_;
}

void SimBoard::drawRandomFault(OneShotFaults &faults)
{
    if (!random_faults_) {
        return;
    }
    const RandomFaults &chances = *random_faults_;
    // One draw picks at most one fault: the chances are subtracted in turn, so with drop 0.1 and
    // late 0.2 a draw of 0.25 leaves 0.15 and then -0.05, which means late.
    double draw = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    const auto hit = [&draw](double chance) {
        draw -= chance;
        return draw < 0;
    };
    if (hit(chances.drop)) {
        faults.drop = true;
    } else if (hit(chances.late)) {
        faults.delay_ms += chances.late_ms;
    } else if (hit(chances.corrupt)) {
        faults.corrupt = true;
    } else if (hit(chances.shorten)) {
        // Cuts 1 to 3 bytes, added to any shortening already asked for.
        faults.shorten += std::uniform_int_distribution<int>(1, 3)(random_);
    } else {
        // No fault was drawn, so the count stays unchanged.
        return;
    }
    ++random_fault_count_;
}

void SimBoard::clearFaults()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Only injected faults are cleared; the receive model, report size, reply latency, time scale
    // and access denial stay as they were.
    frame_fault_.reset();
    random_faults_.reset();
    next_faults_ = OneShotFaults();
    drop_all_ = false;
    delay_all_ms_ = 0;
    silent_groups_.clear();
}

void SimBoard::plug()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (plugged_) {
            return;
        }
        plugged_ = true;
        // The new session makes handles from before fail, and powerOn() drops queued replies and
        // stops any test.
        ++session_;
        powerOn();
    }
    // Watchers run after mutex_ is released, so they may call back into this board.
    tellPlugging();
}

void SimBoard::unplug()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!plugged_) {
            return;
        }
        plugged_ = false;
        // After an unplug the session also moves on, so an old handle stays dead even once the
        // board is plugged again.
        ++session_;
        powerOn();
    }
    // Wakes reads blocked in wait_until so they see the unplug and return -1.
    changed_.notify_all();
    tellPlugging();
}

void SimBoard::watchPlugging(std::function<void()> on_change)
{
    std::lock_guard<std::mutex> guard(plug_watch_mutex_);
    plug_watchers_.push_back(std::move(on_change));
}

void SimBoard::tellPlugging() const
{
    std::lock_guard<std::mutex> guard(plug_watch_mutex_);
    for (const auto &on_change : plug_watchers_) {
        on_change();
    }
}

bool SimBoard::isPlugged() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return plugged_;
}

void SimBoard::setAccessDenied(bool denied)
{
    std::lock_guard<std::mutex> guard(mutex_);
    access_denied_ = denied;
}

bool SimBoard::accessDenied() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return access_denied_;
}

SimBoard::RadioState SimBoard::radioState()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Fires a due end timer first, so a counted transmit that has ended reads as idle.
    advance(Clock::now());
    return radio_;
}

std::vector<ByteList> SimBoard::receivedFrames() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return received_frames_;
}

std::vector<ByteList> SimBoard::receivedReports() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return received_reports_;
}

std::vector<ByteList> SimBoard::sentReports() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return sent_reports_;
}

void SimBoard::clearRecords()
{
    std::lock_guard<std::mutex> guard(mutex_);
    received_frames_.clear();
    received_reports_.clear();
    sent_reports_.clear();
}

void SimBoard::setRecording(bool on)
{
    std::lock_guard<std::mutex> guard(mutex_);
    recording_ = on;
}

std::optional<std::uint64_t> SimBoard::connect()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Every open while plugged gets the same session; it changes only on plug or unplug.
    if (!plugged_) {
        return std::nullopt;
    }
    return session_;
}

bool SimBoard::write(std::uint64_t session, const ByteList &report)
{
    bool unplug_now = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A stale or unplugged handle fails without the report being recorded.
        if (!plugged_ || session != session_) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        // A due end report is queued before the reply to this write, keeping the order the board
        // would send.
        advance(now);
        // When the matching frame fault asks for an unplug, the report is recorded but not
        // answered, and unplug() runs after the guard is gone because it takes mutex_ itself.
        unplug_now = applyFrameFault(report);
        if (!unplug_now) {
            handleReport(report, now);
        } else {
            recordReport(report, parsedFrame(report, frameLength(report)));
        }
    }
    if (unplug_now) {
        unplug();
    }
    return true;
}

void SimBoard::recordReport(const ByteList &report, const ByteList &frame)
{
    // With recording off, nothing is kept; the two lists always grow together.
    if (recording_) {
        received_reports_.push_back(report);
        received_frames_.push_back(frame);
    }
}

void SimBoard::faultOnFrame(const ByteList &prefix, int nth, const ReplyFault &fault)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // nth is at least 1: the fault fires on the nth matching report.
    frame_fault_ = FrameFault{prefix, std::max(1, nth), fault};
}

bool SimBoard::applyFrameFault(const ByteList &report)
{
    // left drops only on reports that start with the prefix, so nth 3 fires on the third match.
    // The fault then clears itself, and its reply faults are merged into next_faults_, which hit
    // the next report emitted, normally the reply to this write.
    if (!frame_fault_ || report.size() < frame_fault_->prefix.size() ||
        !std::equal(frame_fault_->prefix.begin(), frame_fault_->prefix.end(), report.begin()) ||
        --frame_fault_->left > 0) {
        return false;
    }
    const ReplyFault fault = frame_fault_->fault;
    frame_fault_.reset();
    next_faults_.drop |= fault.drop;
    next_faults_.corrupt |= fault.corrupt;
    next_faults_.shorten += fault.shorten;
    next_faults_.delay_ms += fault.delay_ms;
    return fault.unplug;
}

int SimBoard::read(std::uint64_t session, ByteList &report, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A negative timeout counts as 0, so the read checks once and returns.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
    for (;;) {
        if (!plugged_ || session != session_) {
            return -1;
        }
        const Clock::time_point now = Clock::now();
        advance(now);
        // Only the front is checked; emitReport() gives non-decreasing ready times, so nothing
        // behind it can be ready earlier.
        if (!out_.empty() && out_.front().ready <= now) {
            report = std::move(out_.front().bytes);
            out_.pop_front();
            return static_cast<int>(report.size());
        }
        if (now >= deadline) {
            return 0;
        }
        Clock::time_point wake = deadline;
        if (!out_.empty()) {
            wake = std::min(wake, out_.front().ready);
        }
        if (end_timer_) {
            wake = std::min(wake, end_timer_->due);
        }
        // Sleeps until the deadline, the front reply's ready time or the end timer's due time,
        // whichever is first; a queued reply or an unplug wakes it sooner, and every wake goes
        // round the loop again.
        changed_.wait_until(lock, wake);
    }
}

void SimBoard::powerOn()
{
    // Also runs on unplug, so neither queued replies nor the transmit settings survive a replug.
    stopActivity();
    bt_power_dbm_ = 0;
    bt_packet_count_ = 0;
    out_.clear();
    last_ready_ = Clock::time_point();
}

void SimBoard::stopActivity()
{
    end_timer_.reset();
    radio_ = RadioState();
}

void SimBoard::advance(Clock::time_point now)
{
    // At most one timer exists, and it fires only once it is due.
    if (!end_timer_ || end_timer_->due > now) {
        return;
    }
    // Moved out first because stopActivity() resets end_timer_.
    Timer timer = std::move(*end_timer_);
    stopActivity();
    // Stamped with the due time rather than now, so reply latency counts from when the test ended.
    emitReport(std::move(timer.bytes), timer.due);
}

void SimBoard::emitReport(ByteList bytes, Clock::time_point at)
{
    // The one-shot faults are used up by this report even when it is dropped.
    OneShotFaults faults = next_faults_;
    next_faults_ = OneShotFaults();
    drawRandomFault(faults);
    // A dropped report does not move last_ready_ and is not recorded as sent.
    if (faults.drop || drop_all_) {
        return;
    }
    if (faults.corrupt && bytes.size() > 1) {
        // Flips the low bit of byte 1, the group byte: 0x30 becomes 0x31.
        bytes[1] ^= 0x01;
    }
    if (faults.shorten > 0) {
        // At least one byte is kept: a 5-byte report shortened by 9 keeps 1.
        bytes.resize(std::max<std::size_t>(
            1, bytes.size() - std::min<std::size_t>(bytes.size(), faults.shorten)));
    }
    bytes.insert(bytes.end(), static_cast<std::size_t>(faults.extend), EXTRA_BYTE);
    // Shorter reports are zero-padded to report_size_; longer ones are left as they are.
    if (bytes.size() < static_cast<std::size_t>(report_size_)) {
        bytes.resize(static_cast<std::size_t>(report_size_), 0);
    }
    // Replies leave in order: a late one holds back those behind it.
    const Clock::time_point ready =
        std::max(at + std::chrono::microseconds(reply_latency_us_) +
                     std::chrono::milliseconds(faults.delay_ms + delay_all_ms_),
                 last_ready_);
    last_ready_ = ready;
    if (recording_) {
        sent_reports_.push_back(bytes);
    }
    out_.push_back({ready, std::move(bytes)});
    changed_.notify_all();
}

SimBoard::Clock::duration SimBoard::boardTime(double micros) const
{
    // The scale stretches board time: at 2, a 100 µs board interval takes 200 µs.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::micro>(micros * time_scale_));
}

int SimBoard::receivedCount(Clock::time_point now) const
{
    // A fixed count replaces the rate model.
    if (rx_fixed_count_ >= 0) {
        return rx_fixed_count_;
    }
    // For example, 2 s at scale 1, 1000 packets per second and loss 0.1 give floor(2 × 1000 × 0.9)
    // = 1800.
    const double seconds = std::chrono::duration<double>(now - rx_start_).count() / time_scale_;
    const double packets = std::floor(seconds * rx_packets_per_second_ * (1.0 - rx_loss_));
    return static_cast<int>(std::clamp(packets, 0.0, static_cast<double>(MAX_COUNT)));
}

void SimBoard::handleReport(const ByteList &report, Clock::time_point now)
{
    const int length = frameLength(report);
    const ByteList frame = parsedFrame(report, length);
    recordReport(report, frame);
    // An unknown frame is recorded but not answered, and so is a frame of a silent group. frame[1]
    // is read only once length is nonzero, which ensures at least two bytes.
    if (length == 0 ||
        std::find(silent_groups_.begin(), silent_groups_.end(), frame[1]) != silent_groups_.end()) {
        return;
    }
    switch (frame[1]) {
    case GROUP_VERSION: {
        // The reply echoes the request and then adds the data.
        ByteList reply(frame);
        reply.insert(reply.end(), version_bytes_.begin(), version_bytes_.end());
        emitReport(std::move(reply), now);
        break;
    }
    case GROUP_MAC:
    case GROUP_PAIR_MAC: {
        const auto &address = frame[1] == GROUP_MAC ? mac_ : pair_mac_;
        ByteList reply(frame);
        reply.insert(reply.end(), address.begin(), address.end());
        emitReport(std::move(reply), now);
        break;
    }
    case GROUP_HCI:
        handleHci(frame, now);
        break;
    case GROUP_RF_24G:
        handleRf24g(frame, length, now);
        break;
    default:
        break;
    }
}

std::uint8_t SimBoard::startBtTest(Activity activity, Clock::time_point now)
{
    // A test starts only from idle; while another runs, the command is refused with Command
    // Disallowed.
    if (radio_.activity != Activity::Idle) {
        return STATUS_COMMAND_DISALLOWED;
    }
    radio_ = RadioState();
    radio_.activity = activity;
    radio_.power_dbm = bt_power_dbm_;
    radio_.packet_count = bt_packet_count_;
    // Set for every test, but only a receive count reads it.
    rx_start_ = now;
    return STATUS_OK;
}

void SimBoard::handleHci(const ByteList &frame, Clock::time_point now)
{
    const auto opcode = static_cast<std::uint16_t>(u16(frame, 3));
    const ByteList params(frame.begin() + 6, frame.end());
    const auto has = [&](std::size_t count) {
        // Both the actual parameter count and the declared length in byte 5 must equal count.
        return params.size() == count && byteAt(frame, 5) == count;
    };
    // Channels run from 0 to 39; a byte cannot be negative.
    const auto channelOk = [](int channel) { return channel <= LE_MAX_CHANNEL; };
    std::uint8_t status = STATUS_OK;
    ByteList values;

    switch (opcode) {
    case OP_RESET:
        if (!has(0)) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        stopActivity();
        bt_power_dbm_ = 0;
        bt_packet_count_ = 0;
        break;
    case OP_LE_TEST_END: {
        if (!has(0)) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        // Only a receive test reports a count; the others report 0.
        const int count = radio_.activity == Activity::BtReceive ? receivedCount(now) : 0;
        stopActivity();
        appendU16(values, count);
        break;
    }
    case OP_LE_TX_V2:
        // Checks the channel, a payload byte of at most 7 and a PHY from 1 to 4.
        if (!has(4) || !channelOk(params[0]) || params[2] > 7 || params[3] < 1 || params[3] > 4) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        status = startBtTest(Activity::BtTransmit, now);
        if (status == STATUS_OK) {
            // Channel 0 gives 2402 MHz and channel 39 gives 2480 MHz.
            radio_.frequency_mhz = 2402 + 2 * params[0];
            radio_.data_length = params[1];
            radio_.payload = params[2];
            radio_.phy = params[3];
            // With no packet count the transmit runs until a test end command; otherwise it ends
            // by itself.
            if (bt_packet_count_ > 0) {
                // A ready-made Command Complete for the test end opcode carrying the packet count,
                // sent when the timer fires.
                ByteList end{FRAME_HEAD,
                             GROUP_HCI,
                             HCI_EVENT_PACKET,
                             HCI_COMMAND_COMPLETE,
                             0x06,
                             num_hci_command_packets_,
                             0x1F,
                             0x20,
                             STATUS_OK};
                appendU16(end, bt_packet_count_);
                const double interval_us = LeTestTiming::packetIntervalMicros(
                    LeTestTiming::airTimeMicros(params[3], params[1]));
                // The test lasts the count times the packet interval that LeTestTiming gives for
                // this PHY and data length, stretched by the time scale.
                end_timer_ = Timer{now + boardTime(bt_packet_count_ * interval_us), std::move(end)};
            }
        }
        break;
    case OP_LE_RX_V2:
        // Checks the channel, a PHY from 1 to 3 and a modulation index of 0 or 1.
        if (!has(3) || !channelOk(params[0]) || params[1] < 1 || params[1] > 3 || params[2] > 1) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        status = startBtTest(Activity::BtReceive, now);
        if (status == STATUS_OK) {
            radio_.frequency_mhz = 2402 + 2 * params[0];
            radio_.phy = params[1];
            radio_.modulation_index = params[2];
        }
        break;
    case OP_VS_TX_POWER:
        // Byte 0 is read as signed, so 0xF9 is -7 dBm and falls within -45 to 7.
        if (!has(1) || signedByte(params[0]) < MIN_POWER_DBM ||
            signedByte(params[0]) > MAX_POWER_DBM) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        bt_power_dbm_ = signedByte(params[0]);
        break;
    case OP_VS_TX_PACKET_COUNT:
        if (!has(4)) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        // Only bytes 2 and 3 of the four parameters set the count.
        bt_packet_count_ = u16(params, 2);
        break;
    case OP_VS_READ_RSSI:
        if (!has(0)) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        values.assign(rssi_.begin(), rssi_.end());
        break;
    case OP_VS_CONSTANT_TONE:
        if (!has(1) || !channelOk(params[0])) {
            status = STATUS_INVALID_PARAMETERS;
            break;
        }
        status = startBtTest(Activity::BtTone, now);
        if (status == STATUS_OK) {
            radio_.frequency_mhz = 2402 + 2 * params[0];
        }
        break;
    default:
        status = STATUS_UNKNOWN_COMMAND;
        break;
    }
    // A failed command returns only its status, never values.
    replyCommandComplete(opcode, status, status == STATUS_OK ? values : ByteList(), now);
}

void SimBoard::replyCommandComplete(std::uint16_t opcode, std::uint8_t status,
                                    const ByteList &values, Clock::time_point now)
{
    // The length byte covers the packet credit, the two opcode bytes and the status, plus any
    // values.
    ByteList reply{FRAME_HEAD,
                   GROUP_HCI,
                   HCI_EVENT_PACKET,
                   HCI_COMMAND_COMPLETE,
                   static_cast<std::uint8_t>(4 + values.size()),
                   num_hci_command_packets_,
                   static_cast<std::uint8_t>(opcode & 0xFF),
                   static_cast<std::uint8_t>(opcode >> 8),
                   status};
    reply.insert(reply.end(), values.begin(), values.end());
    emitReport(std::move(reply), now);
}

void SimBoard::handleRf24g(const ByteList &frame, int length, Clock::time_point now)
{
    // A 2.4G frame is answered only when its last byte is 0x01; the reply echoes it with that byte
    // set to 0x00.
    if (frame[static_cast<std::size_t>(length - 1)] != 0x01) {
        return;
    }
    ByteList reply(frame);
    reply[static_cast<std::size_t>(length - 1)] = 0x00;
    switch (frame[2]) {
    case RF_START_END:
        // 0x01 starts and 0x00 ends; any other value is ignored with no reply.
        if (frame[3] == 0x01) {
            stopActivity();
            radio_.activity = Activity::Rf24gStarted;
        } else if (frame[3] == 0x00) {
            if (radio_.activity == Activity::Rf24gReceive) {
                // Only an end that follows a receive carries the count.
                appendU16(reply, receivedCount(now));
            }
            stopActivity();
        } else {
            return;
        }
        break;
    case RF_CARRIER:
        stopActivity();
        radio_.activity = Activity::Rf24gCarrier;
        radio_.frequency_mhz = u16(frame, 3);
        radio_.power_dbm = signedByte(frame[5]);
        break;
    case RF_HOP:
        stopActivity();
        radio_.activity = Activity::Rf24gHop;
        radio_.max_frequency_mhz = u16(frame, 3);
        radio_.frequency_mhz = u16(frame, 5);
        radio_.power_dbm = signedByte(frame[7]);
        radio_.phy = frame[8];
        radio_.hop_time_s = frame[9];
        radio_.packet_count = u16(frame, 10);
        break;
    case RF_RX:
        stopActivity();
        radio_.activity = Activity::Rf24gReceive;
        radio_.frequency_mhz = u16(frame, 3);
        radio_.phy = frame[5];
        rx_start_ = now;
        break;
    case RF_TX: {
        stopActivity();
        radio_.activity = Activity::Rf24gTransmit;
        radio_.frequency_mhz = u16(frame, 3);
        radio_.packet_count = u16(frame, 5);
        radio_.power_dbm = signedByte(frame[7]);
        radio_.phy = frame[8];
        if (radio_.packet_count > 0) {
            ByteList end{FRAME_HEAD, GROUP_RF_24G, RF_START_END, 0x00, 0x00};
            appendU16(end, radio_.packet_count);
            // PHY 2 halves the packet time: 400 µs becomes 200 µs, so 1000 packets take 200 ms at
            // scale 1.
            const double packet_us = rf24g_packet_us_ / (radio_.phy == 2 ? 2.0 : 1.0);
            end_timer_ = Timer{now + boardTime(radio_.packet_count * packet_us), std::move(end)};
        }
        break;
    }
    default:
        return;
    }
    // Sent now, so the acknowledgement leaves ahead of the end report the timer sends later.
    emitReport(std::move(reply), now);
}

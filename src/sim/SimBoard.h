#pragma once

#include "fun/ByteList.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

// How the board appears in the device list. A board made with an empty path gets a
// unique "sim-hidraw<n>". The default ids are the tool's default search ids.
struct SimBoardIdentity
{
    int vendor_id = 0x046D;
    int product_id = 0xC077;
    int interface_number = 2;
    QString product = QStringLiteral("RF Test Board");
    QString manufacturer = QStringLiteral("Simulated Radio");
    QString serial_number;
    QByteArray path;
};

// A software model of the radio board's firmware, for tests and the demo program. It takes
// the host's output reports, answers them as the board does, runs the radio tests with their
// timers, and can be plugged, unplugged and made to misbehave. Every member is thread-safe.
// A SimBackend lists and opens boards; tests may also call write()/read() directly.
//
// What it answers (request frame -> report):
// - 0A 00 01 -> 0A 00 01 v0 v1 v2(2 bytes LE) v3(4 bytes LE)           (setDeviceVersion)
// - 0A 35 -> 0A 35 + MAC (6 bytes); 0A 36 -> 0A 36 + paired MAC         (setMac, setPairMac)
// - 0A 30 + HCI command packet (01 op_lo op_hi len params) -> 0A 30 + HCI Command Complete
//   (04 0E len n op_lo op_hi status [return values]), n being Num_HCI_Command_Packets
//   (setNumHciCommandPackets):
//     0x0C03 Reset: ends any test; the vendor transmit power and packet count return to
//            0 dBm and 0.
//     0x2034 LE Transmitter Test v2 (channel 0..39, length 0..255, payload 0..7, PHY 1..4):
//            with a packet count above 0 (vendor command 0xFFD1) the board sends the packets
//            as a standard controller does, one every I(L) = ceil((L + 249) / 625) x 625 us
//            for an air time of L us (LeTestTiming), and after count x I(L) it sends by
//            itself the report 0A 30 04 0E 06 n 1F 20 00 + count (2 bytes LE); the test ends.
//     0x2033 LE Receiver Test v2 (channel 0..39, PHY 1..3, modulation index 0..1): counts
//            packets (setReceiveModel, setReceiveCount).
//     0x201F LE Test End: ends the test; returns 2 bytes LE Num_Packets: the received count
//            after a receive test, 0 otherwise.
//     0xFFC3 transmit power (one signed byte, -45..7 dBm), 0xFFD1 packet count
//            (00 00 count-LE), 0xFFCA read RSSI (returns the 7 bytes of setRssiBytes),
//            0xFFCB constant tone (channel 0..39).
//     Status 0x12 for a parameter outside its range or a wrong parameter length, 0x0C for a
//     test start while a test runs (end it first with LE Test End or Reset), 0x01 for an
//     unknown opcode. A packet whose first byte is not 01 gets no answer.
// - 0A 31 + 2.4G command (sub-command 1A start/end, 1B carrier, 1C hop, 1D receive,
//   1E transmit, fixed lengths, last byte 01) -> the command echoed with its last byte 00.
//   The end command after a receive test adds the received count (2 bytes LE). A transmit
//   with a count above 0 sends by itself, after count x (setRf24gPacketTime / PHY code), the
//   report 0A 31 1A 00 00 + count (2 bytes LE). Each command replaces the running activity;
//   end stops it.
// - Anything else (other header, unknown group or sub-command, a 2.4G command whose last
//   byte is not 01) gets no answer.
// Only one test runs at a time (radioState()). Replies leave in order: a delayed reply holds
// back the ones behind it; the spontaneous end reports come at their own time.
//
// Time: setTimeScale(s) makes a board duration d take d x s of wall-clock time (0.01: a 5 s
// counted transmission ends after 50 ms) and makes a receive test count as if wall time / s
// had passed. Every report, a spontaneous one included, reaches the host the reply latency
// after the board made it (setReplyLatencyMicros, default 2 ms: a full-speed HID interrupt
// endpoint is polled once per 1 ms frame, so a request waits up to one frame to go out and
// its reply up to one more to come in). The latency and fault delays are wall-clock, unscaled.
//
// Typical use in an end-to-end test: board->setTimeScale(0.01) so counted transmissions end
// quickly; board->setReceiveCount(950) for a receive count that does not depend on timing;
// a fault before the action under test (board->setSilentGroup(0x35, true) for a board that
// does not answer the MAC request); then assert on board->receivedFrames() and
// board->radioState(). Unplug and plug from any thread to model the cable.
class SimBoard
{
public:
    using Clock = std::chrono::steady_clock;

    using Identity = SimBoardIdentity;

    enum class Activity
    {
        Idle,
        BtTransmit,
        BtReceive,
        BtTone,
        Rf24gStarted, // 2.4G start received, no test yet
        Rf24gCarrier,
        Rf24gHop,
        Rf24gTransmit,
        Rf24gReceive,
    };

    // What the radio is doing, with the parameters of the command that started it.
    struct RadioState
    {
        Activity activity = Activity::Idle;
        int frequency_mhz = 0;     // Bluetooth: 2402 + 2 x channel; hop: the lowest frequency
        int max_frequency_mhz = 0; // hop only
        int power_dbm = 0;         // Bluetooth: the vendor transmit power
        int phy = 0;
        int data_length = 0;
        int payload = 0;
        int modulation_index = 0;
        int packet_count = 0; // requested; Bluetooth: the vendor packet count
        int hop_time_s = 0;
    };

    explicit SimBoard(Identity identity = Identity());
    SimBoard(const SimBoard &) = delete;
    SimBoard &operator=(const SimBoard &) = delete;

    Identity identity() const;

    // Device information. Version fields are 8, 8, 16 and 32 bits wide; wider values are cut.
    void setDeviceVersion(const std::array<std::uint32_t, 4> &fields);
    void setMac(const std::array<std::uint8_t, 6> &mac);
    void setPairMac(const std::array<std::uint8_t, 6> &mac);
    // RSSI OUT, RSSI RAW, RSSI SEG (2 bytes LE each) and gain, as the read-RSSI reply carries.
    void setRssiBytes(const std::array<std::uint8_t, 7> &bytes);

    // Receive tests count packets_per_second x (1 - loss) packets per second of board time
    // (default 200 and 0), at most 65535.
    void setReceiveModel(double packets_per_second, double loss);
    // A fixed received count instead of the model (-1: back to the model).
    void setReceiveCount(int count);
    void setTimeScale(double scale);     // > 0; default 1
    void setRf24gPacketTime(int micros); // air time of one 2.4G packet on 1M PHY; default 500
    // Num_HCI_Command_Packets, the first parameter byte of every Command Complete event the
    // board sends (the LE Test End report included); default 1.
    void setNumHciCommandPackets(std::uint8_t packets);
    // Wall-clock time from a request (or a spontaneous event) to its report being readable;
    // default 2000 us (see Time above). 0 answers at once, as for benchmarks of the host side.
    void setReplyLatencyMicros(int micros);
    // Input reports padded with zeros to this size (0, the default: exactly the reply).
    void setReportSize(int bytes);

    // Faults. The one-shot ones apply to the next report the board sends, a spontaneous one
    // included, and may be combined.
    void dropNextReport();
    void corruptNextReport();              // its group byte (byte 1) XOR 0x01
    void shortenNextReport(int bytes = 1); // its last bytes cut off (at least one byte stays)
    void delayNextReport(int ms);          // wall-clock
    void extendNextReport(int bytes = 8);  // 0x5A bytes appended: a report longer than its reply
    void setDropAllReports(bool drop);
    void setReportDelay(int ms); // every report, wall-clock
    // Frames of this group (e.g. 0x35, the MAC request) get no answer.
    void setSilentGroup(std::uint8_t group, bool silent);
    // What the board does to its reply to one frame (faultOnFrame).
    struct ReplyFault
    {
        bool drop = false;
        bool corrupt = false;
        int shorten = 0;
        int delay_ms = 0;
        // The board takes the frame, then is unplugged before it answers.
        bool unplug = false;
    };
    // The nth frame from now that begins with prefix gets fault on its reply (matched as the
    // board parsed it, e.g. {0x0A, 0x31, 0x1D} for the 2.4G receive command). One at a time;
    // clearFaults forgets it.
    void faultOnFrame(const ByteList &prefix, int nth, const ReplyFault &fault);
    // Faults drawn for every report the board sends, a spontaneous one included, from a
    // generator seeded with seed: each report is dropped, made late by late_ms (wall-clock),
    // corrupted as corruptNextReport does or cut short by one to three bytes, with these
    // chances; the others go out as they are. For fault campaigns, reproducible from the seed.
    struct RandomFaults
    {
        std::uint32_t seed = 0;
        double drop = 0;
        double late = 0;
        double corrupt = 0;
        double shorten = 0;
        int late_ms = 150;
    };
    void setRandomFaults(const RandomFaults &faults);
    // The reports the random faults changed since they were set.
    int randomFaultCount() const;
    void clearFaults();

    // Plugging: unplug ends every open session (their writes fail, their reads return -1)
    // and powers the radio down; plug powers it up again with the radio idle. Settings,
    // faults and records stay. A board starts plugged.
    void plug();
    void unplug();
    bool isPlugged() const;
    // The system refuses this board to the user, as it does without an access rule:
    // SimBackend's open of it fails with a permission error (EACCES) while this is set.
    void setAccessDenied(bool denied);
    bool accessDenied() const;
    // Calls on_change after every plug and unplug, on the thread that made it and outside the
    // board's lock, for as long as the board lives (SimBackend passes it on to its watchers).
    void watchPlugging(std::function<void()> on_change);

    RadioState radioState();
    // Every frame received, in order, cut to the length the firmware parsed (a frame it does
    // not know: the report without its trailing zeros).
    std::vector<ByteList> receivedFrames() const;
    // Every output report received, as it came (64 bytes from the channel).
    std::vector<ByteList> receivedReports() const;
    // Every input report sent, in the order sent, after the faults (dropped ones are absent).
    std::vector<ByteList> sentReports() const;
    void clearRecords();
    // Recording on (the default) or off, for long runs such as the demo or a benchmark.
    void setRecording(bool on);

    // The wire, as SimBackend's device handles use it. connect() gives a session while the
    // board is plugged; write() and read() fail once that session ended. read() waits up to
    // timeout_ms and returns the byte count, 0 on time-out, -1 when the session ended.
    std::optional<std::uint64_t> connect();
    bool write(std::uint64_t session, const ByteList &report);
    int read(std::uint64_t session, ByteList &report, int timeout_ms);

private:
    void tellPlugging() const;

    mutable std::mutex plug_watch_mutex_;
    std::vector<std::function<void()>> plug_watchers_;

    static constexpr int DEFAULT_REPLY_LATENCY_US = 2000;

    struct Pending
    {
        Clock::time_point ready;
        ByteList bytes;
    };
    struct Timer
    {
        Clock::time_point due;
        ByteList bytes;
    };
    struct OneShotFaults
    {
        bool drop = false;
        bool corrupt = false;
        int shorten = 0;
        int delay_ms = 0;
        int extend = 0;
    };

    void advance(Clock::time_point now);
    void emitReport(ByteList bytes, Clock::time_point at);
    void stopActivity();
    void powerOn();
    Clock::duration boardTime(double micros) const;
    int receivedCount(Clock::time_point now) const;

    void handleReport(const ByteList &report, Clock::time_point now);
    void recordReport(const ByteList &report, const ByteList &frame);
    void handleHci(const ByteList &frame, Clock::time_point now);
    void handleRf24g(const ByteList &frame, int length, Clock::time_point now);
    std::uint8_t startBtTest(Activity activity, Clock::time_point now);
    void replyCommandComplete(std::uint16_t opcode, std::uint8_t status, const ByteList &values,
                              Clock::time_point now);

    mutable std::mutex mutex_;
    std::condition_variable changed_;

    Identity identity_;
    ByteList version_bytes_;
    std::array<std::uint8_t, 6> mac_{};
    std::array<std::uint8_t, 6> pair_mac_{};
    std::array<std::uint8_t, 7> rssi_{};
    double rx_packets_per_second_ = 200.0;
    double rx_loss_ = 0.0;
    int rx_fixed_count_ = -1;
    double time_scale_ = 1.0;
    int rf24g_packet_us_ = 500;
    int report_size_ = 0;
    std::uint8_t num_hci_command_packets_ = 1;
    int reply_latency_us_ = DEFAULT_REPLY_LATENCY_US;

    // Adds the next random fault, if one is drawn, to faults.
    void drawRandomFault(OneShotFaults &faults);
    // The frame fault, when frame is the one it waits for: true when the board is to be
    // unplugged once the frame is handled.
    bool applyFrameFault(const ByteList &frame);

    struct FrameFault
    {
        ByteList prefix;
        int left = 0;
        ReplyFault fault;
    };
    std::optional<FrameFault> frame_fault_;
    OneShotFaults next_faults_;
    std::optional<RandomFaults> random_faults_;
    std::mt19937 random_;
    int random_fault_count_ = 0;
    bool drop_all_ = false;
    int delay_all_ms_ = 0;
    std::vector<std::uint8_t> silent_groups_;

    bool plugged_ = true;
    bool access_denied_ = false;
    std::uint64_t session_ = 1;

    RadioState radio_;
    Clock::time_point rx_start_;
    int bt_power_dbm_ = 0;
    int bt_packet_count_ = 0;
    std::optional<Timer> end_timer_;
    std::deque<Pending> out_;
    Clock::time_point last_ready_;

    bool recording_ = true;
    std::vector<ByteList> received_frames_;
    std::vector<ByteList> received_reports_;
    std::vector<ByteList> sent_reports_;
};

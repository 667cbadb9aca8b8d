#pragma once

#include "fun/ByteList.h"

#include <QString>
#include <QStringList>

#include <tuple>
#include <utility>

// Codec of the board's 2.4G test commands (vendor frame 0x0A 0x31): builds each command from
// the panel's indices, checks the replies and gives the texts of the panel and the test log.
// Stateless: every operation is static and safe on any thread.
//
// Indices: channel 0..78 (2402 + index MHz), power 0..52 (index - 45 dBm), PHY 0..1 (1M, 2M),
// hop time 0..10 s, count 0..65535. Builders return (false, empty) for any index out of range.
class Rf24gCommand
{
public:
    static constexpr int CHANNEL_NUM = 79;
    static constexpr int FREQ_MIN = 2402;
    static constexpr int POWER_NUM = 53;
    static constexpr int POWER_MIN_DBM = -45;
    static constexpr int PHY_NUM = 2;
    static constexpr int HOP_TIME_MAX = 10;
    static constexpr int COUNT_MAX = 65535;

    static std::pair<bool, ByteList> getStartCmd();
    static std::pair<bool, ByteList> getTestEndCmd();
    static std::pair<bool, ByteList> getCarrierCmd(int channel, int power);
    // The max channel's frequency goes before the min channel's; their order is not checked.
    static std::pair<bool, ByteList> getHopCmd(int min_channel, int max_channel, int power, int phy,
                                               int hop_time, int count);
    static std::pair<bool, ByteList> getRxCmd(int channel, int phy);
    static std::pair<bool, ByteList> getTxCmd(int channel, int power, int phy, int count);

    // The reply to a command repeats it with its last byte 0x01 replaced by 0x00 (the prefix);
    // bytes behind the prefix are not compared. An empty command has no prefix and no match.
    static bool checkReportResult(const ByteList &cmd, const ByteList &reply);
    // (match, shown bytes): the shown bytes are the reply cut to the command's length.
    static std::pair<bool, ByteList> checkAndGetReportResult(const ByteList &cmd,
                                                             const ByteList &reply);
    // (match, shown bytes, count) for a reply carrying a 16-bit count behind the prefix.
    static std::tuple<bool, ByteList, int> checkAndGetCountReportResult(const ByteList &cmd,
                                                                        const ByteList &reply);
    // checkAndGetReportResult against the end command (prefix 0A 31 1A 00 00).
    static std::pair<bool, ByteList> checkNormalTestEndReport(const ByteList &reply);

    // Per-command checks: rebuild the command, then checkReportResult; false when the
    // parameters are out of range.
    static bool checkStartCmdReport(const ByteList &reply);
    static bool checkCarrierCmdReport(const ByteList &reply, int channel, int power);
    static bool checkHopCmdReport(const ByteList &reply, int min_channel, int max_channel,
                                  int power, int phy, int hop_time, int count);
    static bool checkRxCmdReport(const ByteList &reply, int channel, int phy);
    static bool checkTxCmdReport(const ByteList &reply, int channel, int power, int phy, int count);
    // (match, count): the count is read only for a match of a receive test's end reply that
    // carries it.
    static std::pair<bool, int> checkTestEndCmdReport(const ByteList &reply, bool rx);

    // Combo box items; the position is the index.
    static QStringList getChannelItems(); // "2402 MHz" ... "2480 MHz"
    static QStringList getPowItems();     // "-45 dbm" ... "7 dbm"
    static QStringList getPhyItems();     // "1M PHY", "2M PHY"
    static QStringList getHopTimeItems(); // "1 s" ... "10 s"

    // Log lines; an empty text for a value out of range.
    static QString getFreqInfoStr(int channel);     // "Frequency: 2402 MHz"
    static QString getPowInfoStr(int power);        // "Power: -45 dbm"
    static QString GetPhyInfoStr(int phy);          // "PHY: 1M"
    static QString getHopTimeInfoStr(int hop_time); // "Hop Time: 5 s" (above 0 only)
    static QString getTxCountInfoStr(int count);    // "Tx Count: 1000" (1..65535 only)
};

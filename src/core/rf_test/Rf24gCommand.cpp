/*
 * Builds the 2.4G test frames from panel indices and checks the board's replies against them.
 * Every frame is 0x0A 0x31, a sub-command byte, its parameters with 16-bit values low byte first,
 * and a trailing 0x01. The reply echoes the frame with 0x00 in that last place. The reply checkers
 * rebuild the expected command from the same indices and compare, so a caller passes the values it
 * sent; receive replies may carry a 16-bit count behind the echoed part. Index ranges are checked
 * before any byte is written.
 */
#include "rf_test/Rf24gCommand.h"

#include <algorithm>

namespace {
constexpr std::uint8_t FRAME_HEAD = 0x0A;
constexpr std::uint8_t GROUP_24G = 0x31;
constexpr std::uint8_t SUB_START_END = 0x1A;
constexpr std::uint8_t SUB_CARRIER = 0x1B;
constexpr std::uint8_t SUB_HOP = 0x1C;
constexpr std::uint8_t SUB_RX = 0x1D;
constexpr std::uint8_t SUB_TX = 0x1E;
constexpr std::uint8_t TEST_START = 0x01;
constexpr std::uint8_t TEST_END = 0x00;
constexpr std::uint8_t CMD_TAIL = 0x01;
constexpr std::uint8_t REPLY_TAIL = 0x00;
// Offset of the received count in the end reply of a receive test.
constexpr std::size_t END_COUNT_OFFSET = 5;

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

bool channelOk(int channel)
{
    return inRange(channel, 0, Rf24gCommand::CHANNEL_NUM - 1);
}

bool powerOk(int power)
{
    return inRange(power, 0, Rf24gCommand::POWER_NUM - 1);
}

bool phyOk(int phy)
{
    return inRange(phy, 0, Rf24gCommand::PHY_NUM - 1);
}

bool countOk(int count)
{
    return inRange(count, 0, Rf24gCommand::COUNT_MAX);
}

void appendWord(ByteList &data, int value)
{
    // Low byte first: 2402 (0x0962) is appended as 0x62, 0x09.
    data.push_back(static_cast<std::uint8_t>(value & 0xFF));
    data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void appendFreq(ByteList &data, int channel)
{
    // Channel 78 gives 2480 MHz.
    appendWord(data, Rf24gCommand::FREQ_MIN + channel);
}

// The power in dBm as a two's-complement byte.
std::uint8_t powerByte(int power)
{
    // The index counts up from -45 dBm: index 0 gives -45, stored as 0xD3; index 52 gives 7,
    // stored as 0x07.
    return static_cast<std::uint8_t>((power + Rf24gCommand::POWER_MIN_DBM) & 0xFF);
}

std::uint8_t phyByte(int phy)
{
    // PHY index 0 (1M) is sent as 1, and index 1 (2M) as 2.
    return static_cast<std::uint8_t>(phy + 1);
}

ByteList commandHead(std::uint8_t sub)
{
    return {FRAME_HEAD, GROUP_24G, sub};
}

std::pair<bool, ByteList> built(ByteList data)
{
    // Every command ends in 0x01; headMatches expects 0x00 in the reply at that place.
    data.push_back(CMD_TAIL);
    return {true, std::move(data)};
}

std::pair<bool, ByteList> refused()
{
    return {false, {}};
}

// The reply's first cmd.size() bytes equal the command with its last byte set to 0x00.
bool headMatches(const ByteList &cmd, const ByteList &reply)
{
    // An empty command has no last byte to swap, and a reply shorter than the command cannot hold
    // the echo.
    if (cmd.empty() || reply.size() < cmd.size()) {
        return false;
    }
    // Every command byte but the last must match; bytes past the command's length are ignored
    // here.
    return std::equal(cmd.begin(), cmd.end() - 1, reply.begin()) &&
           reply[cmd.size() - 1] == REPLY_TAIL;
}

ByteList shownBytes(const ByteList &cmd, const ByteList &reply)
{
    // A reply shorter than the command is returned whole; otherwise it is cut to the command's
    // length, dropping any count behind it.
    if (reply.size() < cmd.size()) {
        return reply;
    }
    return ByteList(reply.begin(), reply.begin() + cmd.size());
}

// Callers make sure that offset + 1 is inside data.
int readWord(const ByteList &data, std::size_t offset)
{
    return data[offset] + 256 * data[offset + 1];
}

// A command that could not be built matches nothing.
bool checkBuilt(const std::pair<bool, ByteList> &cmd, const ByteList &reply)
{
    return cmd.first && headMatches(cmd.second, reply);
}
} // namespace

std::pair<bool, ByteList> Rf24gCommand::getStartCmd()
{
    ByteList data = commandHead(SUB_START_END);
    data.push_back(TEST_START);
    return built(data);
}

std::pair<bool, ByteList> Rf24gCommand::getTestEndCmd()
{
    ByteList data = commandHead(SUB_START_END);
    data.push_back(TEST_END);
    return built(data);
}

std::pair<bool, ByteList> Rf24gCommand::getCarrierCmd(int channel, int power)
{
    if (!channelOk(channel) || !powerOk(power)) {
        return refused();
    }
    // Example: channel 0 with power 52 gives 0A 31 1B 62 09 07 01.
    ByteList data = commandHead(SUB_CARRIER);
    appendFreq(data, channel);
    data.push_back(powerByte(power));
    return built(data);
}

std::pair<bool, ByteList> Rf24gCommand::getHopCmd(int min_channel, int max_channel, int power,
                                                  int phy, int hop_time, int count)
{
    if (!channelOk(min_channel) || !channelOk(max_channel) || !powerOk(power) || !phyOk(phy) ||
        !inRange(hop_time, 0, HOP_TIME_MAX) || !countOk(count)) {
        return refused();
    }
    // Frame order: max then min frequency, power, PHY, hop time in one byte, then the count low
    // byte first; hop time 0 and count 0 pass the range check.
    ByteList data = commandHead(SUB_HOP);
    appendFreq(data, max_channel);
    appendFreq(data, min_channel);
    data.push_back(powerByte(power));
    data.push_back(phyByte(phy));
    data.push_back(static_cast<std::uint8_t>(hop_time));
    appendWord(data, count);
    return built(data);
}

std::pair<bool, ByteList> Rf24gCommand::getRxCmd(int channel, int phy)
{
    if (!channelOk(channel) || !phyOk(phy)) {
        return refused();
    }
    ByteList data = commandHead(SUB_RX);
    appendFreq(data, channel);
    data.push_back(phyByte(phy));
    return built(data);
}

std::pair<bool, ByteList> Rf24gCommand::getTxCmd(int channel, int power, int phy, int count)
{
    if (!channelOk(channel) || !powerOk(power) || !phyOk(phy) || !countOk(count)) {
        return refused();
    }
    // Here the count sits before power and PHY, unlike in the hop command.
    ByteList data = commandHead(SUB_TX);
    appendFreq(data, channel);
    appendWord(data, count);
    data.push_back(powerByte(power));
    data.push_back(phyByte(phy));
    return built(data);
}

bool Rf24gCommand::checkReportResult(const ByteList &cmd, const ByteList &reply)
{
    return headMatches(cmd, reply);
}

std::pair<bool, ByteList> Rf24gCommand::checkAndGetReportResult(const ByteList &cmd,
                                                                const ByteList &reply)
{
    return {headMatches(cmd, reply), shownBytes(cmd, reply)};
}

std::tuple<bool, ByteList, int> Rf24gCommand::checkAndGetCountReportResult(const ByteList &cmd,
                                                                           const ByteList &reply)
{
    // The count needs two bytes beyond the command's length; a shorter reply fails and is returned
    // whole.
    if (reply.size() < cmd.size() + 2) {
        return {false, reply, 0};
    }
    if (!headMatches(cmd, reply)) {
        return {false, shownBytes(cmd, reply), 0};
    }
    // Example: the receive command 0A 31 1D 62 09 01 01 answered by 0A 31 1D 62 09 01 00 E8 03
    // matches, with count 0xE8 + 256 × 0x03 = 1000.
    return {true, shownBytes(cmd, reply), readWord(reply, cmd.size())};
}

std::pair<bool, ByteList> Rf24gCommand::checkNormalTestEndReport(const ByteList &reply)
{
    // The end command is always built, so its bytes serve as the expected prefix.
    return checkAndGetReportResult(getTestEndCmd().second, reply);
}

bool Rf24gCommand::checkStartCmdReport(const ByteList &reply)
{
    return checkBuilt(getStartCmd(), reply);
}

bool Rf24gCommand::checkCarrierCmdReport(const ByteList &reply, int channel, int power)
{
    return checkBuilt(getCarrierCmd(channel, power), reply);
}

bool Rf24gCommand::checkHopCmdReport(const ByteList &reply, int min_channel, int max_channel,
                                     int power, int phy, int hop_time, int count)
{
    return checkBuilt(getHopCmd(min_channel, max_channel, power, phy, hop_time, count), reply);
}

bool Rf24gCommand::checkRxCmdReport(const ByteList &reply, int channel, int phy)
{
    return checkBuilt(getRxCmd(channel, phy), reply);
}

bool Rf24gCommand::checkTxCmdReport(const ByteList &reply, int channel, int power, int phy,
                                    int count)
{
    return checkBuilt(getTxCmd(channel, power, phy, count), reply);
}

std::pair<bool, int> Rf24gCommand::checkTestEndCmdReport(const ByteList &reply, bool rx)
{
    // The end command is five bytes, so END_COUNT_OFFSET points just past its echo.
    if (!checkBuilt(getTestEndCmd(), reply)) {
        return {false, 0};
    }
    // A transmit test's end reply, or a receive reply without two more bytes, yields count 0.
    const bool has_count = rx && reply.size() >= END_COUNT_OFFSET + 2;
    return {true, has_count ? readWord(reply, END_COUNT_OFFSET) : 0};
}

QStringList Rf24gCommand::getChannelItems()
{
    QStringList items;
    for (int channel = 0; channel < CHANNEL_NUM; ++channel) {
        items << QStringLiteral("%1 MHz").arg(FREQ_MIN + channel);
    }
    return items;
}

QStringList Rf24gCommand::getPowItems()
{
    QStringList items;
    for (int power = 0; power < POWER_NUM; ++power) {
        items << QStringLiteral("%1 dbm").arg(power + POWER_MIN_DBM);
    }
    return items;
}

QStringList Rf24gCommand::getPhyItems()
{
    return {QStringLiteral("1M PHY"), QStringLiteral("2M PHY")};
}

QStringList Rf24gCommand::getHopTimeItems()
{
    QStringList items;
    // The list starts at 1 s, so an item's position is its seconds minus 1, while getHopCmd takes
    // the seconds themselves.
    for (int seconds = 1; seconds <= HOP_TIME_MAX; ++seconds) {
        items << QStringLiteral("%1 s").arg(seconds);
    }
    return items;
}

QString Rf24gCommand::getFreqInfoStr(int channel)
{
    return channelOk(channel) ? QStringLiteral("Frequency: %1 MHz").arg(FREQ_MIN + channel)
                              : QString();
}

QString Rf24gCommand::getPowInfoStr(int power)
{
    return powerOk(power) ? QStringLiteral("Power: %1 dbm").arg(power + POWER_MIN_DBM) : QString();
}

QString Rf24gCommand::GetPhyInfoStr(int phy)
{
    // Index 1 reads "PHY: 2M".
    return phyOk(phy) ? QStringLiteral("PHY: %1M").arg(phy + 1) : QString();
}

QString Rf24gCommand::getHopTimeInfoStr(int hop_time)
{
    // Hop time 0, which getHopCmd accepts, gives an empty text.
    return hop_time > 0 ? QStringLiteral("Hop Time: %1 s").arg(hop_time) : QString();
}

QString Rf24gCommand::getTxCountInfoStr(int count)
{
    // Count 0, which the builders accept, gives an empty text.
    return inRange(count, 1, COUNT_MAX) ? QStringLiteral("Tx Count: %1").arg(count) : QString();
}

/*
 * Tests the HCI command classes used for RF testing. The tests cover the bytes each command
 * builds, the reply it expects and how strictly it checks one, the range checks of its setters,
 * its display lists and texts, the air time of one LE test packet, and how LE end and read-RSSI
 * take values out of a reply. A packet is 0x01, the opcode low byte, the opcode high byte, the
 * parameter length and then the parameters. A reply is 0x04, 0x0E, a length, a command-packet
 * count, the opcode low and high bytes, a status and any return values. Setters return false and
 * leave the parameter bytes as they were when a value is out of range.
 */
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "rf_test/HciDebugConstantToneV1.h"
#include "rf_test/HciDebugReadRssi.h"
#include "rf_test/HciLeEnd.h"
#include "rf_test/HciLeRxV2.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciResetCommand.h"
#include "rf_test/HciTxPacketCount.h"
#include "rf_test/HciTxPower.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

// Builds a fresh command, applies f and returns what f gives together with the parameters.
template <class Command, class F> auto applied(F f)
{
    // The parameters are read after f runs, so the pair shows the bytes that f's call left behind.
    Command cmd;
    auto result = f(cmd);
    return std::make_pair(result, cmd.getParameter());
}

TEST(HciCommands, InitialPacketsOpcodesAndExpectedReplies)
{
    // make builds each command fresh, so every case sees constructor defaults. packet and reply
    // are the full bytes expected before any setter runs.
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<HciCommand>()> make;
        int opcode;
        ByteList packet;
        ByteList reply;
    } cases[] = {
        {"reset",
         [] { return std::make_unique<HciResetCommand>(); },
         0x0C03,
         {0x01, 0x03, 0x0C, 0x00},
         {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00}},
        {"le end",
         [] { return std::make_unique<HciLeEnd>(); },
         0x201F,
         {0x01, 0x1F, 0x20, 0x00},
         {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00, 0x00, 0x00}},
        {"le tx",
         [] { return std::make_unique<HciLeTxV2>(); },
         0x2034,
         {0x01, 0x34, 0x20, 0x04, 0x00, 0x10, 0x00, 0x01},
         {0x04, 0x0E, 0x04, 0x01, 0x34, 0x20, 0x00}},
        {"le rx",
         [] { return std::make_unique<HciLeRxV2>(); },
         0x2033,
         {0x01, 0x33, 0x20, 0x03, 0x00, 0x00, 0x00},
         {0x04, 0x0E, 0x04, 0x01, 0x33, 0x20, 0x00}},
        {"tx power",
         [] { return std::make_unique<HciTxPower>(); },
         0xFFC3,
         {0x01, 0xC3, 0xFF, 0x01, 0x07},
         {0x04, 0x0E, 0x04, 0x01, 0xC3, 0xFF, 0x00}},
        {"packet count",
         [] { return std::make_unique<HciTxPacketCount>(); },
         0xFFD1,
         {0x01, 0xD1, 0xFF, 0x04, 0x00, 0x00, 0x00, 0x00},
         {0x04, 0x0E, 0x04, 0x01, 0xD1, 0xFF, 0x00}},
        {"read rssi",
         [] { return std::make_unique<HciDebugReadRssi>(); },
         0xFFCA,
         {0x01, 0xCA, 0xFF, 0x00},
         {0x04, 0x0E, 0x0B, 0x01, 0xCA, 0xFF, 0x00, 0x00, 0x00, 0xD9, 0x00, 0x40, 0x3E, 0x06}},
        {"constant tone",
         [] { return std::make_unique<HciDebugConstantToneV1>(); },
         0xFFCB,
         {0x01, 0xCB, 0xFF, 0x01, 0x00},
         {0x04, 0x0E, 0x04, 0x01, 0xCB, 0xFF, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cmd = c.make();
        // The opcode value is a single number, while the packet carries it low byte first: 0x0C03
        // becomes 0x03, 0x0C.
        EXPECT_EQ(cmd->getOpCode().getOpCodeValue(), c.opcode);
        EXPECT_EQ(cmd->getCommandData(), c.packet);
        // The length getters must agree with the byte lists, not just the contents.
        EXPECT_EQ(cmd->getCommandDataLen(), static_cast<int>(c.packet.size()));
        EXPECT_EQ(cmd->getReportData().getCommandData(), c.reply);
        EXPECT_EQ(cmd->getReportData().getCommandDataLen(), static_cast<int>(c.reply.size()));
    }
}

TEST(HciCommands, ExactReplyCheckRefusesAnyDifference)
{
    const HciLeTxV2 cmd;
    const ByteList good{0x04, 0x0E, 0x04, 0x01, 0x34, 0x20, 0x00};
    EXPECT_TRUE(cmd.checkCmdReport(good));

    ByteList longer = good;
    longer.push_back(0x00);
    ByteList failed = good;
    failed[6] = 0x0C;
    ByteList other_opcode = good;
    other_opcode[4] = 0x33;
    // Refused cases: an empty reply, one byte short, one byte extra, a non-zero status, the LE RX
    // opcode in place of LE TX, and a reply moved two bytes later and cut short.
    const ByteList refused[] = {{},           {0x04, 0x0E, 0x04, 0x01, 0x34, 0x20},
                                longer,       failed,
                                other_opcode, {0x0A, 0x30, 0x04, 0x0E, 0x04, 0x01, 0x34}};
    for (const auto &reply : refused) {
        // The size is streamed so a failure message shows which case failed.
        EXPECT_FALSE(cmd.checkCmdReport(reply)) << reply.size();
    }
}

TEST(HciCommands, CommandCompleteTakesAnyNumberOfCommandPacketsButChecksOpcodeAndStatus)
{
    const HciResetCommand reset;
    const HciLeTxV2 tx;
    const HciLeEnd end;
    // rssi is the one command here that keeps values read from an accepted reply, and it is
    // declared without const.
    HciDebugReadRssi rssi;
    const struct
    {
        const char *name;
        // check hides the differing return types: LE end gives a pair, and only its acceptance
        // flag is used.
        std::function<bool(const ByteList &)> check;
        ByteList reply;
    } commands[] = {
        {"reset",
         [&](const ByteList &r) { return reset.checkCmdReport(r); },
         {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00}},
        {"le tx",
         [&](const ByteList &r) { return tx.checkCmdReport(r); },
         {0x04, 0x0E, 0x04, 0x01, 0x34, 0x20, 0x00}},
        {"le end",
         [&](const ByteList &r) { return end.checkCmdReport(r).first; },
         {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00, 0xE8, 0x03}},
        {"read rssi",
         [&](const ByteList &r) { return rssi.checkCmdReport(r); },
         {0x04, 0x0E, 0x0B, 0x01, 0xCA, 0xFF, 0x00, 0x48, 0x3F, 0xD9, 0x00, 0x40, 0x3E, 0x06}},
    };
    // Num_HCI_Command_Packets: 0 (the controller takes no command now), 1, several, the most.
    const std::uint8_t first_bytes[] = {0x00, 0x01, 0x02, 0x05, 0x80, 0xFF};
    for (const auto &c : commands) {
        for (const std::uint8_t first : first_bytes) {
            SCOPED_TRACE(testing::Message() << c.name << " first byte " << int(first));
            ByteList reply = c.reply;
            // Byte 3 is the command-packet count, and every value in first_bytes must be accepted.
            reply[3] = first;
            EXPECT_TRUE(c.check(reply));
            ByteList other_opcode = reply;
            // Flipping the low bit of the opcode low byte must be refused; for reset, 0x03 becomes
            // 0x02. A non-zero status must also be refused, and so must event code 0x0F in place
            // of 0x0E.
            other_opcode[4] ^= 0x01;
            EXPECT_FALSE(c.check(other_opcode));
            ByteList failed = reply;
            failed[6] = 0x0C;
            EXPECT_FALSE(c.check(failed));
            ByteList other_event = reply;
            other_event[1] = 0x0F; // Command Status
            EXPECT_FALSE(c.check(other_event));
        }
    }
}

// result holds the setter's return value and the parameter bytes after the call; accepted and
// parameter are what they must be.
struct SetterCase
{
    const char *name;
    std::pair<bool, ByteList> result;
    bool accepted;
    ByteList parameter;
};

TEST(HciCommands, SettersChangeOneByteInRangeAndNothingOutside)
{
    using Tx = HciLeTxV2;
    using Rx = HciLeRxV2;
    using Pow = HciTxPower;
    using Cnt = HciTxPacketCount;
    using Tone = HciDebugConstantToneV1;
    // Default parameter bytes. For TX they are channel, data length 0x10, payload pattern and PHY
    // value 1; for RX they are channel, PHY and modulation index. Refused cases must leave these
    // bytes unchanged.
    const ByteList tx0{0x00, 0x10, 0x00, 0x01};
    const ByteList rx0{0x00, 0x00, 0x00};
    // Frequency 2441 gives channel (2441-2402)/2 = 19 = 0x13. Frequency 2403 rounds down to
    // channel 0, so it is accepted yet leaves the bytes as they were. The stored PHY value is the
    // index plus one: TX index 3 stores 4, and RX index 2 stores 3. Power is stored as a signed
    // byte, so -45 is 0xD3. Power index i means i - 45 dBm: index 44 is -1 dBm (0xFF), and index
    // 52 is the default 7 dBm. Packet count fills the last two bytes low byte first, so 1000 is
    // 0xE8, 0x03, and the count tops out at 65535.
    const SetterCase cases[] = {
        {"tx channel 39",
         applied<Tx>([](auto &c) { return c.setChannelValue(39); }),
         true,
         {0x27, 0x10, 0x00, 0x01}},
        {"tx channel 40", applied<Tx>([](auto &c) { return c.setChannelValue(40); }), false, tx0},
        {"tx channel -1", applied<Tx>([](auto &c) { return c.setChannelValue(-1); }), false, tx0},
        {"tx freq 2403", applied<Tx>([](auto &c) { return c.setChannelFreq(2403); }), true, tx0},
        {"tx freq 2480",
         applied<Tx>([](auto &c) { return c.setChannelFreq(2480); }),
         true,
         {0x27, 0x10, 0x00, 0x01}},
        {"tx freq 2441",
         applied<Tx>([](auto &c) { return c.setChannelFreq(2441); }),
         true,
         {0x13, 0x10, 0x00, 0x01}},
        {"tx freq 2401", applied<Tx>([](auto &c) { return c.setChannelFreq(2401); }), false, tx0},
        {"tx freq 2481", applied<Tx>([](auto &c) { return c.setChannelFreq(2481); }), false, tx0},
        {"tx data len 255",
         applied<Tx>([](auto &c) { return c.setDataLen(255); }),
         true,
         {0x00, 0xFF, 0x00, 0x01}},
        {"tx data len 0",
         applied<Tx>([](auto &c) { return c.setDataLen(0); }),
         true,
         {0x00, 0x00, 0x00, 0x01}},
        {"tx data len 256", applied<Tx>([](auto &c) { return c.setDataLen(256); }), false, tx0},
        {"tx data len -1", applied<Tx>([](auto &c) { return c.setDataLen(-1); }), false, tx0},
        {"tx payload 7",
         applied<Tx>([](auto &c) { return c.setPacketPaload(7); }),
         true,
         {0x00, 0x10, 0x07, 0x01}},
        {"tx payload 8", applied<Tx>([](auto &c) { return c.setPacketPaload(8); }), false, tx0},
        {"tx phy idx 3",
         applied<Tx>([](auto &c) { return c.setPhyIdx(3); }),
         true,
         {0x00, 0x10, 0x00, 0x04}},
        {"tx phy idx 4", applied<Tx>([](auto &c) { return c.setPhyIdx(4); }), false, tx0},
        {"tx phy idx -1", applied<Tx>([](auto &c) { return c.setPhyIdx(-1); }), false, tx0},
        {"tx phy val 4",
         applied<Tx>([](auto &c) { return c.setPhyVal(4); }),
         true,
         {0x00, 0x10, 0x00, 0x04}},
        {"tx phy val 5", applied<Tx>([](auto &c) { return c.setPhyVal(5); }), false, tx0},
        {"tx phy val 0", applied<Tx>([](auto &c) { return c.setPhyVal(0); }), false, tx0},
        {"rx channel 39",
         applied<Rx>([](auto &c) { return c.setChannelValue(39); }),
         true,
         {0x27, 0x00, 0x00}},
        {"rx phy idx 2",
         applied<Rx>([](auto &c) { return c.setPhyIdx(2); }),
         true,
         {0x00, 0x03, 0x00}},
        {"rx phy idx 3", applied<Rx>([](auto &c) { return c.setPhyIdx(3); }), false, rx0},
        {"rx phy val 1",
         applied<Rx>([](auto &c) { return c.setPhyVal(1); }),
         true,
         {0x00, 0x01, 0x00}},
        {"rx phy val 4", applied<Rx>([](auto &c) { return c.setPhyVal(4); }), false, rx0},
        {"rx modulation 1",
         applied<Rx>([](auto &c) { return c.setModulationIndex(1); }),
         true,
         {0x00, 0x00, 0x01}},
        {"rx modulation 2", applied<Rx>([](auto &c) { return c.setModulationIndex(2); }), false,
         rx0},
        {"power -1", applied<Pow>([](auto &c) { return c.setPower(-1); }), true, {0xFF}},
        {"power -45", applied<Pow>([](auto &c) { return c.setPower(-45); }), true, {0xD3}},
        {"power 0", applied<Pow>([](auto &c) { return c.setPower(0); }), true, {0x00}},
        {"power 8", applied<Pow>([](auto &c) { return c.setPower(8); }), false, {0x07}},
        {"power -46", applied<Pow>([](auto &c) { return c.setPower(-46); }), false, {0x07}},
        {"power idx 0", applied<Pow>([](auto &c) { return c.setPowerIdx(0); }), true, {0xD3}},
        {"power idx 44", applied<Pow>([](auto &c) { return c.setPowerIdx(44); }), true, {0xFF}},
        {"power idx 52", applied<Pow>([](auto &c) { return c.setPowerIdx(52); }), true, {0x07}},
        {"power idx 53", applied<Pow>([](auto &c) { return c.setPowerIdx(53); }), false, {0x07}},
        {"power idx -1", applied<Pow>([](auto &c) { return c.setPowerIdx(-1); }), false, {0x07}},
        {"count 1000",
         applied<Cnt>([](auto &c) { return c.setPacketCount(1000); }),
         true,
         {0x00, 0x00, 0xE8, 0x03}},
        {"count 65535",
         applied<Cnt>([](auto &c) { return c.setPacketCount(65535); }),
         true,
         {0x00, 0x00, 0xFF, 0xFF}},
        {"count 65536",
         applied<Cnt>([](auto &c) { return c.setPacketCount(65536); }),
         false,
         {0x00, 0x00, 0x00, 0x00}},
        {"count -1",
         applied<Cnt>([](auto &c) { return c.setPacketCount(-1); }),
         false,
         {0x00, 0x00, 0x00, 0x00}},
        {"tone channel 39",
         applied<Tone>([](auto &c) { return c.setChannelValue(39); }),
         true,
         {0x27}},
        {"tone freq 2482",
         applied<Tone>([](auto &c) { return c.setChannelFreq(2482); }),
         false,
         {0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.first, c.accepted);
        EXPECT_EQ(c.result.second, c.parameter);
    }
}

TEST(HciCommands, RefusedValueKeepsThePreviousOne)
{
    // The getters read back the stored value, so a refused 300 or 65536 must not have changed it.
    HciLeTxV2 tx;
    ASSERT_TRUE(tx.setDataLen(37));
    EXPECT_FALSE(tx.setDataLen(300));
    EXPECT_EQ(tx.getDataLen(), 37);

    HciTxPacketCount count;
    ASSERT_TRUE(count.setPacketCount(1000));
    EXPECT_FALSE(count.setPacketCount(65536));
    EXPECT_EQ(count.getPacketCount(), 1000);
}

TEST(HciCommands, DisplayListsHaveTheirCountsAndEnds)
{
    // The item lists are public members read straight from default-built commands.
    const HciLeTxV2 tx;
    const HciLeRxV2 rx;
    const HciTxPower pow;
    const HciDebugConstantToneV1 tone;
    const struct
    {
        const char *name;
        QStringList items;
        int count;
        QString first;
        QString last;
    } cases[] = {
        {"tx channel", tx.channel_items, 40, "2402 MHz", "2480 MHz"},
        {"rx channel", rx.channel_items, 40, "2402 MHz", "2480 MHz"},
        {"tone channel", tone.channel_items, 40, "2402 MHz", "2480 MHz"},
        {"data length", tx.data_len_items, 256, "0 Bytes", "255 Bytes"},
        {"payload", tx.payload_items, 8, "PRBS9", "01010101"},
        {"tx phy", tx.phy_items, 4, "1M PHY", "Coded PHY(S=2)"},
        {"rx phy", rx.phy_items, 3, "1M PHY", "Coded PHY"},
        {"modulation", rx.modu_items, 2, "Standard Modulation Index", "Stable Modulation Index"},
        {"power", pow.power_items, 53, "-45 dBm", "7 dBm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.items.size(), c.count);
        EXPECT_EQ(c.items.first(), c.first);
        EXPECT_EQ(c.items.last(), c.last);
    }
    // Channel item 19 is 2402 + 2 x 19 = 2440 MHz, data length item i is i bytes, and power item i
    // is i - 45 dBm, so item 45 is 0 dBm. PHY item 2 is the S=8 coded PHY, which comes before S=2.
    EXPECT_EQ(tx.channel_items.at(19), "2440 MHz");
    EXPECT_EQ(tx.data_len_items.at(37), "37 Bytes");
    EXPECT_EQ(tx.payload_items, (QStringList{"PRBS9", "11110000", "10101010", "PRBS15", "11111111",
                                             "00000000", "00001111", "01010101"}));
    EXPECT_EQ(tx.phy_items.at(2), "Coded PHY(S=8)");
    EXPECT_EQ(pow.power_items.at(45), "0 dBm");
    EXPECT_EQ(pow.power_items.at(44), "-1 dBm");
}

TEST(HciCommands, ParameterTexts)
{
    // Each lambda builds and sets its own command, so cases share no state. A text shows the
    // stored value: frequency 2403 becomes channel 0 and is shown as 2402 MHz. An RX PHY of 0, the
    // default, has no item, so its text shows the bare number.
    const struct
    {
        const char *name;
        QString text;
        QString expected;
    } cases[] = {
        {"tx channel 19",
         [] {
             HciLeTxV2 c;
             c.setChannelValue(19);
             return c.getChannelFreqStr();
         }(),
         "Frequency: 2440 MHz"},
        {"tone freq 2403",
         [] {
             HciDebugConstantToneV1 c;
             c.setChannelFreq(2403);
             return c.getChannelFreqStr();
         }(),
         "Frequency: 2402 MHz"},
        {"rx channel 39",
         [] {
             HciLeRxV2 c;
             // Frequency 2480 gives channel (2480-2402)/2 = 39.
             c.setChannelFreq(2480);
             return c.getChannelFreqStr();
         }(),
         "Frequency: 2480 MHz"},
        {"data length 37",
         [] {
             HciLeTxV2 c;
             c.setDataLen(37);
             return c.getDataLenStr();
         }(),
         "Payload Length: 37 Bytes"},
        {"payload 3",
         [] {
             HciLeTxV2 c;
             c.setPacketPaload(3);
             return c.getPacketPaloadStr();
         }(),
         "Payload Pattern: PRBS15"},
        {"tx phy initial", HciLeTxV2().getPhyStr(), "PHY: 1M PHY"},
        {"tx phy idx 3",
         [] {
             HciLeTxV2 c;
             c.setPhyIdx(3);
             return c.getPhyStr();
         }(),
         "PHY: Coded PHY(S=2)"},
        {"rx phy idx 2",
         [] {
             HciLeRxV2 c;
             c.setPhyIdx(2);
             return c.getPhyStr();
         }(),
         "PHY: Coded PHY"},
        {"rx phy initial 0", HciLeRxV2().getPhyStr(), "PHY: 0"},
        {"modulation 1",
         [] {
             HciLeRxV2 c;
             c.setModulationIndex(1);
             return c.getModulationIndexStr();
         }(),
         "Modulation Index: Stable Modulation Index"},
        {"modulation initial", HciLeRxV2().getModulationIndexStr(),
         "Modulation Index: Standard Modulation Index"},
        {"power initial", HciTxPower().getPowerStr(), "Power: 7 dBm"},
        {"power -1",
         [] {
             HciTxPower c;
             c.setPower(-1);
             return c.getPowerStr();
         }(),
         "Power: -1 dBm"},
        {"power idx 0",
         [] {
             HciTxPower c;
             c.setPowerIdx(0);
             return c.getPowerStr();
         }(),
         "Power: -45 dBm"},
        {"count 1000",
         [] {
             HciTxPacketCount c;
             c.setPacketCount(1000);
             return c.getPacketCountStr();
         }(),
         "Packet Count: 1000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// The keep-sending text comes from the language table of the current model.
TEST(HciCommands, PacketCountZeroShowsKeepSendingInCurrentLanguage)
{
    // A local English LanguageControl replaces the global one for this test, and the saved pointer
    // is put back at the end.
    LanguageControl language(LGM_EN);
    LanguageControl *const saved = gol::language;
    gol::language = &language;

    HciTxPacketCount count;
    ASSERT_TRUE(count.setPacketCount(5));
    // Going from 5 to 0 shows that 0 is accepted as its own setting and is displayed with a
    // keep-sending text rather than as a number.
    ASSERT_TRUE(count.setPacketCount(0));
    EXPECT_EQ(count.getPacketCountStr(), "0: Keep Sending");
    // count is not rebuilt, so its text is looked up at each call and follows the switch to the
    // Chinese model.
    ASSERT_TRUE(language.setModel(LGM_CN));
    EXPECT_EQ(count.getPacketCountStr(), QString::fromUtf8("0: 一直发射"));

    gol::language = saved;
}

TEST(HciLeTxV2, AirTimeOfOnePacket)
{
    // Air time in seconds for PHY values 1 to 4 and data lengths 0 to 255. On 1M, the data length
    // plus 10 more bytes is sent at 8 us per byte, so length 37 gives 47 x 8 = 376 us. On 2M, one
    // more byte is added at 4 us per byte, so length 255 gives 266 x 4 = 1064 us. The coded values
    // take a fixed 376 us, then 8 x (length + 5) + 3 bits at 8 us per bit for value 3 and 2 us for
    // value 4. For length 0 on value 3 that is 376 + 43 x 8 = 720 us.
    const struct
    {
        int phy;
        int len;
        double seconds;
    } cases[] = {
        {1, 0, 0.00008},   {1, 37, 0.000376},  {1, 255, 0.00212},
        {2, 0, 0.000044},  {2, 255, 0.001064}, {3, 0, 0.00072}, // LE 2M: 2-byte preamble
        {3, 255, 0.01704}, {4, 0, 0.000462},   {4, 255, 0.004542},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "phy " << c.phy << " len " << c.len);
        HciLeTxV2 tx;
        ASSERT_TRUE(tx.setPhyVal(c.phy));
        ASSERT_TRUE(tx.setDataLen(c.len));
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so the computed sum need not
        // equal the literal exactly.
        EXPECT_DOUBLE_EQ(tx.getSendUsedTimes(), c.seconds);
    }
}

TEST(HciLeEnd, ReplyCarriesTheReceivedCount)
{
    // The LE end reply is nine bytes: the usual head and status, then the received count low byte
    // first in bytes 7 and 8, so 0xE8, 0x03 is 1000.
    const HciLeEnd end;
    const struct
    {
        const char *name;
        ByteList reply;
        bool accepted;
        int count;
    } cases[] = {
        {"count 1000", {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00, 0xE8, 0x03}, true, 1000},
        {"count 0", {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00, 0x00, 0x00}, true, 0},
        {"count 65535", {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00, 0xFF, 0xFF}, true, 65535},
        {"status 0x0C", {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x0C, 0xE8, 0x03}, false, 0},
        {"8 bytes", {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00, 0xE8}, false, 0},
        {"10 bytes", {0x04, 0x0E, 0x06, 0x01, 0x1F, 0x20, 0x00, 0xE8, 0x03, 0x00}, false, 0},
        {"other opcode", {0x04, 0x0E, 0x06, 0x01, 0x03, 0x0C, 0x00, 0xE8, 0x03}, false, 0},
        {"empty", {}, false, 0},
        {"head only", {0x04, 0x0E, 0x06}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is 0 whenever the reply is refused, even when only the status is wrong and
        // count bytes are present.
        const auto [accepted, count] = end.checkCmdReport(c.reply);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(count, c.count);
    }
}

// Builds a 14-byte RSSI reply with out, raw and seg as 16-bit values, low byte first, followed by
// the gain byte. With the defaults and out = 0 it equals the template reply.
ByteList rssiReply(int out, int raw = 0x00D9, int seg = 0x3E40, std::uint8_t gain = 0x06)
{
    return {0x04,
            0x0E,
            0x0B,
            0x01,
            0xCA,
            0xFF,
            0x00,
            static_cast<std::uint8_t>(out & 0xFF),
            static_cast<std::uint8_t>(out >> 8),
            static_cast<std::uint8_t>(raw & 0xFF),
            static_cast<std::uint8_t>(raw >> 8),
            static_cast<std::uint8_t>(seg & 0xFF),
            static_cast<std::uint8_t>(seg >> 8),
            gain};
}

TEST(HciDebugReadRssi, AcceptsOnlyFourteenBytesWithTheFixedHead)
{
    ByteList short_reply = rssiReply(0x4000);
    short_reply.pop_back();
    ByteList long_reply = rssiReply(0x4000);
    long_reply.push_back(0x00);
    ByteList failed = rssiReply(0x4000);
    failed[6] = 0x01;
    const ByteList refused[] = {{},          {0x04, 0x0E},
                                short_reply, long_reply,
                                failed,      {0x04, 0x0E, 0x04, 0x01, 0xCA, 0xFF, 0x00}};

    HciDebugReadRssi rssi;
    // This accepted reply sets out to 0x3E40, raw to 0x1234 and seg to 0xABCD. The texts checked
    // below must still show these values after all the refused replies.
    ASSERT_TRUE(rssi.checkCmdReport(rssiReply(0x3E40, 0x1234, 0xABCD)));
    for (const auto &reply : refused) {
        EXPECT_FALSE(rssi.checkCmdReport(reply)) << reply.size();
    }
    // Values of a refused reply are not taken; the last accepted ones stay.
    EXPECT_EQ(rssi.getReportRssiOutStr(), "RSSI OUT: -112.00 dBm");
    EXPECT_EQ(rssi.getReportRssiRawStr(), "RSSI RAW: 0x1234");
    EXPECT_EQ(rssi.getReportRssiSegStr(), "RSSI SEG: 0xABCD");

    // raw and seg are read as unsigned 16-bit values, so 0xFFFF stays 65535, and a gain byte of
    // 0xFF does not stop acceptance.
    EXPECT_TRUE(rssi.checkCmdReport(rssiReply(0xFFFF, 0xFFFF, 0x0000, 0xFF)));
    EXPECT_EQ(rssi.getReportRssiRaw(), 0xFFFF);
    EXPECT_EQ(rssi.getReportRssiSeg(), 0);
}

TEST(HciDebugReadRssi, RssiOutText)
{
    // The out text is (out - 0x4000) / 4 dBm with two decimals: 0x3E40 = 15936 gives (15936 -
    // 16384) / 4 = -112.00, and 0xFFFF gives 12287.75. Only 0x0248 is shown as a default value;
    // 0x0249 next to it goes through the formula.
    const struct
    {
        int out;
        QString text;
    } cases[] = {
        {0x0248, "RSSI OUT: default value 0x0248"},
        {0x4000, "RSSI OUT: 0.00 dBm"},
        {0x4001, "RSSI OUT: 0.25 dBm"},
        {0x3FFF, "RSSI OUT: -0.25 dBm"},
        {0x3E40, "RSSI OUT: -112.00 dBm"},
        {0x0249, "RSSI OUT: -3949.75 dBm"},
        {0x0000, "RSSI OUT: -4096.00 dBm"},
        {0xFFFF, "RSSI OUT: 12287.75 dBm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.out);
        HciDebugReadRssi rssi;
        ASSERT_TRUE(rssi.checkCmdReport(rssiReply(c.out)));
        EXPECT_EQ(rssi.getReportRssiOut(), c.out);
        EXPECT_EQ(rssi.getReportRssiOutStr(), c.text);
    }
}

TEST(HciDebugReadRssi, TemplateValuesBeforeTheFirstReply)
{
    // Before any reply, the texts match the template reply's values. An out of 0 gives -4096.00
    // dBm, and raw and seg show 0x00D9 and 0x3E40.
    const HciDebugReadRssi rssi;
    EXPECT_EQ(rssi.getReportRssiOutStr(), "RSSI OUT: -4096.00 dBm");
    EXPECT_EQ(rssi.getReportRssiRawStr(), "RSSI RAW: 0x00D9");
    EXPECT_EQ(rssi.getReportRssiSegStr(), "RSSI SEG: 0x3E40");
}

} // namespace

/*
 * Tests the HCI packet classes. It covers the opcode's OGF/OCF split and its two-byte
 * low-byte-first wire form, command packets with their type byte, opcode, length byte and
 * parameters, and event packets parsed from raw bytes. Each table-driven test first puts the
 * object in a known state, so a refused setter or parse shows up as a value that did not change.
 * Frames are read whole through getCommandData, which checks the header layout byte by byte.
 */
#include "rf_test/HciCommand.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Fills with a non-zero byte so a test can check that the last parameter byte really arrived.
ByteList filled(std::size_t size, std::uint8_t value = 0x5A)
{
    return ByteList(size, value);
}

// One setter call, whether it must be accepted, and the OGF and OCF expected afterwards.
struct OpCodeCase
{
    const char *name;
    // Applied to an opcode that already holds OGF 0x08 / OCF 0x034.
    std::function<bool(HciCommandPacketOpCode &)> set;
    bool accepted;
    int ogf;
    int ocf;
};

// Every case starts from OGF 0x08 / OCF 0x034, so a refusal shows as "unchanged".
TEST(HciCommandPacketOpCode, SettersStoreInRangeAndRefuseTheRest)
{
    // The accepted ranges are OGF 0..63 (6 bits), OCF 0..1023 (10 bits) and a whole opcode of
    // 0..65535. The opcode splits as OGF = value >> 10 and OCF = value & 0x3FF. For example,
    // 0xFFCB gives 0x3F and 0x3CB.
    const OpCodeCase cases[] = {
        {"ogf 63", [](auto &o) { return o.setOgf(63); }, true, 63, 0x034},
        {"ogf 0", [](auto &o) { return o.setOgf(0); }, true, 0, 0x034},
        {"ogf 64", [](auto &o) { return o.setOgf(64); }, false, 0x08, 0x034},
        {"ogf -1", [](auto &o) { return o.setOgf(-1); }, false, 0x08, 0x034},
        {"ocf 1023", [](auto &o) { return o.setOcf(1023); }, true, 0x08, 1023},
        {"ocf 1024", [](auto &o) { return o.setOcf(1024); }, false, 0x08, 0x034},
        {"ocf -1", [](auto &o) { return o.setOcf(-1); }, false, 0x08, 0x034},
        {"opcode 65535", [](auto &o) { return o.setOpCode(65535); }, true, 63, 1023},
        {"opcode 0xFFCB", [](auto &o) { return o.setOpCode(0xFFCB); }, true, 0x3F, 0x3CB},
        {"opcode 0", [](auto &o) { return o.setOpCode(0); }, true, 0, 0},
        {"opcode 65536", [](auto &o) { return o.setOpCode(65536); }, false, 0x08, 0x034},
        {"opcode -1", [](auto &o) { return o.setOpCode(-1); }, false, 0x08, 0x034},
        {"list 03 0C",
         [](auto &o) {
             // The list is read low byte first, so {0x03, 0x0C} is 0x0C03, which splits into OGF 3
             // and OCF 3.
             return o.setOpcodeList({0x03, 0x0C});
         },
         true, 3, 3},
        {"list C3 FF",
         [](auto &o) {
             // {0xC3, 0xFF} is 0xFFC3, which splits into OGF 0x3F and OCF 0x3C3.
             return o.setOpcodeList({0xC3, 0xFF});
         },
         true, 0x3F, 0x3C3},
        {"list of one", [](auto &o) { return o.setOpcodeList({0x03}); }, false, 0x08, 0x034},
        {"list of three",
         [](auto &o) {
             // The list must be exactly two bytes long. A third byte is refused even when the
             // first two are valid.
             return o.setOpcodeList({0x03, 0x0C, 0x00});
         },
         false, 0x08, 0x034},
        {"empty list", [](auto &o) { return o.setOpcodeList({}); }, false, 0x08, 0x034},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh opcode for each case, so no case sees the previous case's values.
        HciCommandPacketOpCode op;
        // The table's unchanged values 0x08 and 0x034 assume these two constants set exactly that
        // baseline.
        ASSERT_TRUE(op.setOgf(BT_OGF_LE));
        ASSERT_TRUE(op.setOcf(HCI_LE_TX_V2));
        EXPECT_EQ(c.set(op), c.accepted);
        EXPECT_EQ(op.getOgf(), c.ogf);
        EXPECT_EQ(op.getOcf(), c.ocf);
    }
}

// The value is ogf << 10 | ocf, sent low byte first. For example, OGF 0x08 and OCF 0x01F give
// 0x2000 | 0x1F = 0x201F, which goes on the wire as 1F 20.
TEST(HciCommandPacketOpCode, PacksOgfAboveOcfLowByteFirst)
{
    struct
    {
        int ogf, ocf, value;
        ByteList wire;
    } const cases[] = {
        {0x03, 0x003, 0x0C03, {0x03, 0x0C}}, {0x08, 0x01F, 0x201F, {0x1F, 0x20}},
        {0x08, 0x033, 0x2033, {0x33, 0x20}}, {0x08, 0x034, 0x2034, {0x34, 0x20}},
        {0x3F, 0x3C3, 0xFFC3, {0xC3, 0xFF}}, {0x3F, 0x3CA, 0xFFCA, {0xCA, 0xFF}},
        {0x3F, 0x3CB, 0xFFCB, {0xCB, 0xFF}}, {0x3F, 0x3D1, 0xFFD1, {0xD1, 0xFF}},
        {63, 1023, 0xFFFF, {0xFF, 0xFF}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        HciCommandPacketOpCode op;
        ASSERT_TRUE(op.setOgf(c.ogf));
        ASSERT_TRUE(op.setOcf(c.ocf));
        EXPECT_EQ(op.getOpCodeValue(), c.value);
        EXPECT_EQ(op.getOpCodeList(), c.wire);
    }
}

TEST(HciCommand, FreshCommandIsResetWithEmptyCommandComplete)
{
    // A default command is type 0x01 with opcode 03 0C (OGF 3, OCF 3) and zero parameters. The
    // reply it expects is event packet 0x04, code 0x0E, length 0.
    const HciCommand cmd;
    EXPECT_EQ(cmd.getCommandData(), (ByteList{0x01, 0x03, 0x0C, 0x00}));
    EXPECT_EQ(cmd.getCommandDataLen(), 4);
    EXPECT_EQ(cmd.getReportData().getCommandData(), (ByteList{0x04, 0x0E, 0x00}));
    EXPECT_EQ(cmd.getReportData().getCommandDataLen(), 3);
    // checkCmdReport accepts exactly the three-byte event that getReportData builds.
    EXPECT_TRUE(cmd.checkCmdReport({0x04, 0x0E, 0x00}));
}

TEST(HciCommandPacket, ParameterListHoldsAtMost255Bytes)
{
    HciCommandPacket packet;
    ASSERT_TRUE(packet.setCmdParameter({0x11, 0x22}));

    // A refused list leaves the earlier two parameters in place, as the next check shows.
    EXPECT_FALSE(packet.setCmdParameter(filled(256)));
    EXPECT_EQ(packet.getCommandData(), (ByteList{0x01, 0x03, 0x0C, 0x02, 0x11, 0x22}));

    // An empty list is valid and writes a length byte of 0.
    ASSERT_TRUE(packet.setCmdParameter({}));
    EXPECT_EQ(packet.getCommandData(), (ByteList{0x01, 0x03, 0x0C, 0x00}));

    // 255 bytes gives 1 type + 2 opcode + 1 length + 255 = 259 bytes, with the length byte at
    // index 3 set to 0xFF.
    ASSERT_TRUE(packet.setCmdParameter(filled(255)));
    const ByteList data = packet.getCommandData();
    ASSERT_EQ(data.size(), 259u);
    EXPECT_EQ(packet.getCommandDataLen(), 259);
    EXPECT_EQ(packet.getParameterTotalLen(), 255);
    EXPECT_EQ(data[3], 0xFF);
    EXPECT_EQ(data.back(), 0x5A);
}

TEST(HciCommandPacket, SetCommandTakesOnlyPacketTypes)
{
    const struct
    {
        int type;
        bool accepted;
    } cases[] = {{1, true},  {2, true},  {4, true},   {5, true},     {0, false},
                 {3, false}, {6, false}, {-1, false}, {0x101, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        HciCommandPacket packet;
        // Only types 1, 2, 4 and 5 are taken. A refused type leaves the default command type in
        // the first byte.
        EXPECT_EQ(packet.setCommand(c.type), c.accepted);
        EXPECT_EQ(packet.getCommandData().front(), c.accepted ? c.type : HCI_Command_packet);
    }
}

TEST(HciEventPacket, CheckAndSetToPacketTakesOnlyWellFormedEvents)
{
    // The longest valid event is 3 header bytes plus 255 parameters = 258 bytes.
    ByteList longest{0x04, 0x0E, 0xFF};
    const ByteList params255 = filled(255);
    longest.insert(longest.end(), params255.begin(), params255.end());
    // One trailing byte more gives 259 bytes, which the parser must refuse.
    ByteList too_long = longest;
    too_long.push_back(0x00);

    const struct
    {
        const char *name;
        ByteList data;
        bool accepted;
        ByteList parameter;
    } cases[] = {
        {"empty", {}, false, {0x77}},
        {"two bytes", {0x04, 0x0E}, false, {0x77}},
        {"no parameters", {0x04, 0x0E, 0x00}, true, {}},
        {"length without bytes", {0x04, 0x0E, 0x01}, false, {0x77}},
        {"length one short", {0x04, 0x0E, 0x03, 0x01, 0x02}, false, {0x77}},
        {"length one over", {0x04, 0x0E, 0x01, 0x01, 0x02}, false, {0x77}},
        {"command type", {0x01, 0x0E, 0x00}, false, {0x77}},
        {"other event code", {0x04, 0x3E, 0x02, 0xAB, 0xCD}, true, {0xAB, 0xCD}},
        // A 255-byte parameter list makes a 258-byte packet; it round-trips.
        {"255 parameters", longest, true, params255},
        {"259 bytes", too_long, false, {0x77}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HciEventPacket event;
        // The preset code and the {0x77} parameter make a refused parse visible as unchanged
        // state.
        ASSERT_TRUE(event.setEventCode(0x0E));
        ASSERT_TRUE(event.setParameter({0x77}));
        // A packet is accepted only if it starts with 0x04, has at least three bytes, and its
        // length byte equals the number of bytes that follow.
        EXPECT_EQ(event.checkAndSetToPacket(c.data), c.accepted);
        EXPECT_EQ(event.getParameter(), c.parameter);
        // The code stays 0x0E in every case, including the accepted packet that carries 0x3E.
        EXPECT_EQ(event.getEventCode(), 0x0E);
        if (c.accepted) {
            // An accepted packet is stored whole, so the reported length equals the input size.
            EXPECT_EQ(event.getCommandDataLen(), static_cast<int>(c.data.size()));
        }
    }
}

TEST(HciEventPacket, SettersRefuseOutOfRange)
{
    HciEventPacket event;
    // Event codes range over 0..255. Both refusals below leave 255 in place.
    EXPECT_TRUE(event.setEventCode(255));
    EXPECT_FALSE(event.setEventCode(256));
    EXPECT_FALSE(event.setEventCode(-1));
    EXPECT_EQ(event.getEventCode(), 255);
    EXPECT_TRUE(event.setParameter({0x01, 0x02}));
    EXPECT_FALSE(event.setParameter(filled(256)));
    // The frame is type 0x04, code, length, parameters. The refused 256-byte list did not replace
    // {0x01, 0x02}.
    EXPECT_EQ(event.getCommandData(), (ByteList{0x04, 0xFF, 0x02, 0x01, 0x02}));
}

} // namespace

#include "RfTestFixture.h"

#include "config/FaceConfig.h"
#include "gol/gol.h"
#include "rf_test/BluetoothRfTest.h"

#include <QPushButton>
#include <QTest>

namespace {

struct TimingCase
{
    int phy_index; // 0: LE 1M, 1: LE 2M
    int data_len;
    int packets;
    int num_command_packets; // the board's Num_HCI_Command_Packets
    const char *end_event;   // the LE Test End report as the communication log shows it
};

void PrintTo(const TimingCase &c, std::ostream *out)
{
    *out << "phy index " << c.phy_index << ", " << c.data_len << " bytes, " << c.packets
         << " packets";
}

// Counted transmit runs against a board in real time that spaces its test packets as a
// standard controller does (625 us apart for these short packets) and sets
// Num_HCI_Command_Packets to other values than 1. Five times the air time would be too short
// a wait for each case; the run must still end with the board's end report.
class StandardTimingRun : public RfTestFixture, public ::testing::WithParamInterface<TimingCase>
{
};

TEST_P(StandardTimingRun, CountedTransmitEndsWithTheEndReport)
{
    const TimingCase &c = GetParam();
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_TX_PHY), c.phy_index);
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_TX_D_LEN), c.data_len);
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_TX_PK_N), c.packets);
    board->setTimeScale(1.0);
    board->setNumHciCommandPackets(static_cast<std::uint8_t>(c.num_command_packets));
    startWindow();
    openDevice();
    clickStart();
    ASSERT_TRUE(bt().isBusy());
    ASSERT_TRUE(waitIdle(10000));

    const QString log = testLog();
    const QString wait = QStringLiteral("[Wait LE Test End Command]");
    ASSERT_TRUE(log.contains(wait)) << log.toStdString();
    EXPECT_TRUE(log.mid(log.indexOf(wait)).contains(QStringLiteral("Success!")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("No reply for timeout!"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Reply failed!"))) << log.toStdString();
    EXPECT_TRUE(tranLog().endsWith(QString::fromLatin1(c.end_event))) << tranLog().toStdString();
    EXPECT_EQ(ui().bluetoothStartBt->text(), QStringLiteral("Start"));
}

INSTANTIATE_TEST_SUITE_P(ShortPackets, StandardTimingRun,
                         ::testing::Values(
                             // 625 ms on the board; five air times would be 220 ms.
                             TimingCase{1, 0, 1000, 0x00, "<-: 04 0E 06 00 1F 20 00 E8 03"},
                             // 10.6 ms on the board; five air times would be 10 ms at least.
                             TimingCase{0, 5, 17, 0x05, "<-: 04 0E 06 05 1F 20 00 11 00"},
                             TimingCase{1, 21, 100, 0xFF, "<-: 04 0E 06 FF 1F 20 00 64 00"}));

} // namespace

#include "CaptureWriter.h"
#include "rf_test/HciDebugConstantToneV1.h"
#include "rf_test/HciDebugReadRssi.h"
#include "rf_test/HciLeEnd.h"
#include "rf_test/HciLeRxV2.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciResetCommand.h"
#include "rf_test/HciTxPacketCount.h"
#include "rf_test/HciTxPower.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray bytes(const ByteList &list)
{
    return QByteArray(reinterpret_cast<const char *>(list.data()), int(list.size()));
}

// Every command the test runs send, each followed by the Command Complete event it accepts.
QVector<CaptureFrame> hciExchanges(const QDateTime &start)
{
    std::vector<std::unique_ptr<HciCommand>> commands;
    commands.push_back(std::make_unique<HciResetCommand>());
    commands.push_back(std::make_unique<HciTxPower>());
    commands.push_back(std::make_unique<HciTxPacketCount>());
    commands.push_back(std::make_unique<HciLeTxV2>());
    commands.push_back(std::make_unique<HciLeRxV2>());
    commands.push_back(std::make_unique<HciLeEnd>());
    commands.push_back(std::make_unique<HciDebugReadRssi>());
    commands.push_back(std::make_unique<HciDebugConstantToneV1>());
    QVector<CaptureFrame> frames;
    int ms = 0;
    for (const auto &c : commands) {
        frames.push_back({start.addMSecs(ms += 3), CaptureFrame::Direction::Sent,
                          CaptureFrame::Kind::Hci, bytes(c->getCommandData())});
        frames.push_back({start.addMSecs(ms += 3), CaptureFrame::Direction::Received,
                          CaptureFrame::Kind::Hci, bytes(c->getReportData().getCommandData())});
    }
    return frames;
}

struct Decoded
{
    int direction = -1;
    QString command_opcode;
    QString event_opcode;
};

// tshark's decode of every packet of the file.
QVector<Decoded> decode(const QString &path, QString &error)
{
    QProcess tshark;
    tshark.start(QStringLiteral("tshark"),
                 {QStringLiteral("-r"), path, QStringLiteral("-T"), QStringLiteral("fields"),
                  QStringLiteral("-E"), QStringLiteral("separator=;"), QStringLiteral("-e"),
                  QStringLiteral("hci_h4.direction"), QStringLiteral("-e"),
                  QStringLiteral("bthci_cmd.opcode"), QStringLiteral("-e"),
                  QStringLiteral("bthci_evt.opcode"), QStringLiteral("-e"),
                  QStringLiteral("_ws.malformed")});
    QVector<Decoded> out;
    if (!tshark.waitForFinished(300000) || tshark.exitCode() != 0) {
        error = QString::fromLocal8Bit(tshark.readAllStandardError());
        return out;
    }
    const QString text = QString::fromUtf8(tshark.readAllStandardOutput());
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (f.size() < 4 || !f[3].isEmpty()) {
            error = QStringLiteral("malformed packet: ") + line;
            return {};
        }
        out.push_back({f[0].isEmpty() ? -1 : f[0].toInt(nullptr, 0), f[1], f[2]});
    }
    return out;
}

QString opcodeText(const QByteArray &b, int at)
{
    const int opcode = quint8(b[at]) | quint8(b[at + 1]) << 8;
    return QStringLiteral("0x%1").arg(opcode, 4, 16, QLatin1Char('0'));
}

} // namespace

TEST(CaptureWriter, TsharkDecodesEveryHciPacketWithItsOpcode)
{
    QTemporaryDir dir;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QVector<CaptureFrame> frames = hciExchanges(start);
    // A reply that could not be cut out is logged empty and is no packet.
    frames.insert(4, CaptureFrame{start, CaptureFrame::Direction::Received, CaptureFrame::Kind::Hci,
                                  QByteArray()});
    // 2.4G frames between the HCI packets go to the companion file.
    frames.insert(2, CaptureFrame{start, CaptureFrame::Direction::Sent, CaptureFrame::Kind::Rf24g,
                                  QByteArray::fromHex("0a310100")});
    frames.insert(3, CaptureFrame{start, CaptureFrame::Direction::Received,
                                  CaptureFrame::Kind::Rf24g, QByteArray::fromHex("0a31010000")});
    const QString path = dir.filePath(QStringLiteral("run.pcap"));

    const CaptureWriter::Result result = CaptureWriter::write(path, frames);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.hci_packets, 16);
    EXPECT_EQ(result.rf24g_frames, 2);
    EXPECT_EQ(result.rf24g_path, dir.filePath(QStringLiteral("run-24g.pcap")));

    QString error;
    const QVector<Decoded> decoded = decode(path, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QVector<CaptureFrame> hci = hciExchanges(start);
    ASSERT_EQ(decoded.size(), hci.size());
    for (int i = 0; i < hci.size(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray &b = hci[i].bytes;
        if (hci[i].direction == CaptureFrame::Direction::Sent) {
            EXPECT_EQ(decoded[i].direction, 0);
            EXPECT_EQ(decoded[i].command_opcode, opcodeText(b, 1));
        } else {
            EXPECT_EQ(decoded[i].direction, 1);
            EXPECT_EQ(decoded[i].event_opcode, opcodeText(b, 4));
        }
    }
    EXPECT_EQ(decoded[0].command_opcode, QStringLiteral("0x0c03")) << "HCI Reset";
    EXPECT_EQ(decoded[1].event_opcode, QStringLiteral("0x0c03"));

    const QVector<Decoded> rf24g = decode(result.rf24g_path, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(rf24g.size(), 2);
}

TEST(CaptureWriter, BluetoothOnlyLogWritesNoCompanionFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bt.pcap"));
    const CaptureWriter::Result result = CaptureWriter::write(path, hciExchanges({}));
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.rf24g_path.isEmpty());
    EXPECT_FALSE(QFile::exists(CaptureWriter::rf24gPathFor(path)));
    EXPECT_FALSE(CaptureWriter::write(dir.filePath(QStringLiteral("no/dir/x.pcap")), {}).ok);
}

/*
 * Tests the capture spool that turns logged HCI packets and vendor frames into a pcapng file, most
 * of them by reading the saved file back through tshark with the dissector the build stages.
 * exchanges() builds a sent frame and a reply for each command the test runs use, with rising
 * microsecond times. Each test feeds frames to a CaptureSpool, or to a CaptureRecorder fed by a
 * running engine, then calls saveTo and compares the decoded fields with what went in, frame by
 * frame. Other tests cover times far from the present, whatever already lies at the target name,
 * clearing the spool, and a save with no folder for its temporary file.
 */
#include "CaptureSpool.h"
#include "RfEngine.h"
#include "SimBackend.h"
#include "SimBoard.h"
#include "Tshark.h"
#include "rf_test/CaptureRecorder.h"
#include "rf_test/HciDebugConstantToneV1.h"
#include "rf_test/HciDebugReadRssi.h"
#include "rf_test/HciLeEnd.h"
#include "rf_test/HciLeRxV2.h"
#include "rf_test/HciLeTxV2.h"
#include "rf_test/HciResetCommand.h"
#include "rf_test/HciTxPacketCount.h"
#include "rf_test/HciTxPower.h"
#include "rf_test/Rf24gCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

// Lets gtest print a QString in a failure message as quoted text instead of as an opaque object.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Direction = CaptureFrame::Direction;
using Kind = CaptureFrame::Kind;

// 2023-11-14 22:13:20.123456 UTC.
constexpr qint64 T0_US = 1700000000123456;

// The dissector as the build stages it beside the program.
const Tshark &tshark()
{
    // Built once on first use and shared by every test in this file.
    static const Tshark shipped(
        QStringLiteral(RFTOOL_BINARY_DIR "/res/wireshark/vorlin_frames.lua"));
    return shipped;
}

QByteArray bytes(const ByteList &list)
{
    // Copies the bytes; the size is narrowed to int, the length type QByteArray takes here.
    return QByteArray(reinterpret_cast<const char *>(list.data()), int(list.size()));
}

// tshark's frame.time_epoch of a time after 1970 (nanoseconds).
QString epochText(qint64 time_us)
{
    // Whole seconds, a dot, the microseconds padded to six digits, then three zeros to give
    // tshark's nine-digit fraction: 1700000000123456 becomes "1700000000.123456000" and 5 becomes
    // "0.000005000". The division truncates toward zero, so a negative time would not come out
    // this way.
    return QStringLiteral("%1.%2")
               .arg(time_us / 1000000)
               .arg(time_us % 1000000, 6, 10, QLatin1Char('0')) +
           QStringLiteral("000");
}

// Every command the test runs send, each followed by the reply they accept: the HCI commands
// with their Command Complete events, then the 2.4G commands with the board's replies (the
// command with its last byte 0x00; the end of a receive test adds the count, here 1000).
QVector<CaptureFrame> exchanges()
{
    QVector<CaptureFrame> frames;
    // Each frame is stamped 7 microseconds after the one before, starting at T0_US + 7, so the
    // times strictly increase and each can be matched to its row.
    qint64 time_us = T0_US;
    // Pushes the command as Sent and its reply as Received, both under the same title.
    const auto add = [&](Kind kind, const ByteList &command, const ByteList &reply,
                         const QString &title) {
        frames.push_back({time_us += 7, Direction::Sent, kind, bytes(command), title});
        frames.push_back({time_us += 7, Direction::Received, kind, bytes(reply), title});
    };
    std::vector<std::pair<QString, std::unique_ptr<HciCommand>>> hci;
    hci.emplace_back(QStringLiteral("[Reset Command]"), std::make_unique<HciResetCommand>());
    hci.emplace_back(QStringLiteral("[Tx Power Command]"), std::make_unique<HciTxPower>());
    hci.emplace_back(QStringLiteral("[Tx Count Command]"), std::make_unique<HciTxPacketCount>());
    hci.emplace_back(QStringLiteral("[LE Tx Command]"), std::make_unique<HciLeTxV2>());
    hci.emplace_back(QStringLiteral("[LE Rx Command]"), std::make_unique<HciLeRxV2>());
    hci.emplace_back(QStringLiteral("[LE Test End Command]"), std::make_unique<HciLeEnd>());
    hci.emplace_back(QStringLiteral("[Read RSSI Command]"), std::make_unique<HciDebugReadRssi>());
    hci.emplace_back(QStringLiteral("[Carrier Command]"),
                     std::make_unique<HciDebugConstantToneV1>());
    // The reply is the command bytes of the report each command object expects back. Eight
    // commands give 16 HCI frames.
    for (const auto &[title, command] : hci) {
        add(Kind::Hci, command->getCommandData(), command->getReportData().getCommandData(), title);
    }
    // Takes the command by value and changes only the copy's last byte; the command itself goes
    // into the capture unchanged.
    const auto reply = [](ByteList command) {
        command.back() = 0x00;
        return command;
    };
    // Six commands, two of them carriers with different arguments, plus the end command below give
    // 14 vendor frames.
    const std::pair<QString, ByteList> rf24g[] = {
        {QStringLiteral("[Start Command]"), Rf24gCommand::getStartCmd().second},
        {QStringLiteral("[Carrier Command]"), Rf24gCommand::getCarrierCmd(0, 0).second},
        {QStringLiteral("[Carrier Command]"), Rf24gCommand::getCarrierCmd(78, 52).second},
        {QStringLiteral("[Hop Command]"), Rf24gCommand::getHopCmd(0, 78, 45, 0, 0, 1000).second},
        {QStringLiteral("[Rx Command]"), Rf24gCommand::getRxCmd(0, 1).second},
        {QStringLiteral("[Tx Command]"), Rf24gCommand::getTxCmd(40, 52, 1, 1000).second},
    };
    for (const auto &[title, command] : rf24g) {
        add(Kind::VendorFrame, command, reply(command), title);
    }
    const ByteList end = Rf24gCommand::getTestEndCmd().second;
    ByteList end_reply = reply(end);
    // The count 1000 written low byte first, which the test reads back as the received field of
    // the last row.
    end_reply.insert(end_reply.end(), {0xE8, 0x03});
    add(Kind::VendorFrame, end, end_reply, QStringLiteral("[End Command]"));
    return frames;
}

// Either tshark's problem lines, or its error alone when it could not run, so an empty result
// means the file decoded cleanly.
std::vector<QString> problemsOf(const QString &path)
{
    QStringList lines;
    QString error;
    if (!tshark().problems(path, lines, error)) {
        return {error};
    }
    return {lines.begin(), lines.end()};
}

TEST(CaptureWriter, TsharkDecodesEveryHciPacketAndVendorFrameOfOneFile)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "decoded by tshark, a Linux program here whose output does not reach a test under Wine";
#endif
    QTemporaryDir dir;
    CaptureSpool spool(dir.path());
    const QVector<CaptureFrame> frames = exchanges();
    // The empty reply goes in after the fourth frame, the reply to the Tx Power command, with a
    // time earlier than its neighbours.
    for (int i = 0; i < frames.size(); ++i) {
        spool.append(frames[i]);
        if (i == 3) {
            // A reply that could not be cut out is logged empty and is no packet.
            spool.append({T0_US, Direction::Received, Kind::Hci, QByteArray(), QString()});
        }
    }
    const QString path = dir.filePath(QStringLiteral("run.pcapng"));
    const CaptureSpool::Saved saved = spool.saveTo(path);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    // 16 and not 17: the empty frame is dropped, and rows must still match the 30 frames built by
    // exchanges() one for one.
    EXPECT_EQ(saved.hci_packets, 16);
    EXPECT_EQ(saved.vendor_frames, 14);

    QVector<QStringList> rows;
    QString error;
    ASSERT_TRUE(tshark().fields(
        path,
        {QStringLiteral("frame.interface_id"), QStringLiteral("frame.p2p_dir"),
         QStringLiteral("frame.time_epoch"), QStringLiteral("frame.comment"),
         QStringLiteral("hci_h4.direction"), QStringLiteral("bthci_cmd.opcode"),
         QStringLiteral("bthci_evt.opcode"), QStringLiteral("vorlin.rf24g.command"),
         QStringLiteral("vorlin.rf24g.end"), QStringLiteral("vorlin.rf24g.received")},
        rows, error))
        << error.toStdString();
    ASSERT_EQ(rows.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const CaptureFrame &frame = frames[i];
        const QStringList &row = rows[i];
        ASSERT_EQ(row.size(), 10);
        const bool sent = frame.direction == Direction::Sent;
        // p2p_dir reads 0 for a sent frame and 1 for a received one, on both interfaces.
        EXPECT_EQ(row[1], sent ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(row[2], epochText(frame.time_us));
        EXPECT_EQ(row[3], frame.comment);
        if (frame.kind == Kind::Hci) {
            // HCI packets go on interface 0, vendor frames on interface 1.
            EXPECT_EQ(row[0], QStringLiteral("0"));
            EXPECT_EQ(row[4], sent ? QStringLiteral("0x00") : QStringLiteral("0x01"));
            // The opcode: bytes 1-2 of a command, 4-5 of a Command Complete event.
            const int at = sent ? 1 : 4;
            // Little-endian: the low byte comes first, so the bytes 0x03 0x0C give 0x0c03.
            const int opcode = quint8(frame.bytes[at]) | quint8(frame.bytes[at + 1]) << 8;
            EXPECT_EQ(row[sent ? 5 : 6],
                      QStringLiteral("0x%1").arg(opcode, 4, 16, QLatin1Char('0')));
        } else {
            EXPECT_EQ(row[0], QStringLiteral("1"));
            // The third byte of a vendor frame is what the dissector shows as its command.
            EXPECT_EQ(row[7], QStringLiteral("0x%1").arg(quint8(frame.bytes[2]), 2, 16));
            // The dissector's end field reads 0x01 for each command sent and 0x00 for each reply,
            // whose last byte reply() zeroed.
            EXPECT_EQ(row[8], sent ? QStringLiteral("0x01") : QStringLiteral("0x00"));
        }
    }
    EXPECT_EQ(rows.constFirst()[5], QStringLiteral("0x0c03")) << "HCI Reset";
    EXPECT_EQ(rows.constLast()[9], QStringLiteral("1000")) << "the receive test's count";
    // Any expert warning tshark raises for the file makes this fail and shows the lines it
    // printed.
    EXPECT_EQ(problemsOf(path), std::vector<QString>());
}

// A reply that came back cut short (the log shows what arrived) is decoded as far as it goes and
// flagged, not passed off as a whole frame.
TEST(CaptureWriter, AShortReplyIsFlaggedAsMalformed)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "decoded by tshark, a Linux program here whose output does not reach a test under Wine";
#endif
    QTemporaryDir dir;
    CaptureSpool spool(dir.path());
    const QByteArray carrier = bytes(Rf24gCommand::getCarrierCmd(0, 0).second);
    spool.append({T0_US, Direction::Sent, Kind::VendorFrame, carrier, QString()});
    // The reply keeps only the first four bytes of the carrier command.
    spool.append({T0_US + 1, Direction::Received, Kind::VendorFrame, carrier.left(4), QString()});
    const QString path = dir.filePath(QStringLiteral("short.pcapng"));
    ASSERT_TRUE(spool.saveTo(path).ok);
    const std::vector<QString> problems = problemsOf(path);
    ASSERT_FALSE(problems.empty());
    for (const QString &line : problems) {
        // The reply is the second frame, so every problem must belong to it and none to the whole
        // command before it.
        EXPECT_TRUE(line.startsWith(QStringLiteral("Frame 2:"))) << line.toStdString();
    }
    EXPECT_TRUE(problems.front().contains(QStringLiteral("Malformed")));
}

// pcapng times count up from an interface's offset: a frame before 1970, or at either end of
// the range of a 64-bit microsecond count, keeps its exact time. Wireshark shows a time as its
// whole seconds (rounded down) and the fraction after them.
TEST(CaptureWriter, TimesBefore1970AndAtTheEndsOfTheRangeAreWrittenExactly)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "decoded by tshark, a Linux program here whose output does not reach a test under Wine";
#endif
    struct Case
    {
        qint64 time_us;
        qint64 seconds;
        int micros;
    };
    // A floor-rounded split: MIN is -9223372036854775808 microseconds, i.e. -9223372036855 seconds
    // plus 224192 microseconds; -1500000 gives -2 seconds plus 500000.
    constexpr qint64 MIN = std::numeric_limits<qint64>::min();
    constexpr qint64 MAX = std::numeric_limits<qint64>::max();
    // One file spans at most 2^64 microseconds: the two ends go into files of their own.
    const std::vector<std::vector<Case>> files = {
        {
            {T0_US, 1700000000, 123456},
            {MIN, -9223372036855, 224192},
            {-2208988800000000, -2208988800, 0}, // 1900-01-01
            {-1500000, -2, 500000},
            {-1, -1, 999999},
            {0, 0, 0},
            {4102444800000001, 4102444800, 1},          // 2100-01-01
            {253402300799999999, 253402300799, 999999}, // 9999-12-31 23:59:59.999999
        },
        {
            {-1, -1, 999999},
            {MAX, 9223372036854, 775807},
        },
    };
    QTemporaryDir dir;
    for (const std::vector<Case> &cases : files) {
        // A fresh spool for each file, saved each time to the same name, which the next save
        // replaces.
        CaptureSpool spool(dir.path());
        for (const Case &c : cases) {
            spool.append({c.time_us, Direction::Sent, Kind::VendorFrame,
                          bytes(Rf24gCommand::getStartCmd().second), QString()});
        }
        const QString path = dir.filePath(QStringLiteral("times.pcapng"));
        const CaptureSpool::Saved saved = spool.saveTo(path);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        QVector<QStringList> rows;
        QString error;
        ASSERT_TRUE(tshark().fields(path, {QStringLiteral("frame.time_epoch")}, rows, error))
            << error.toStdString();
        ASSERT_EQ(rows.size(), int(cases.size()));
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].time_us);
            const QString epoch = rows[int(i)].value(0);
            // Seconds are the text before the dot, micros the first six of the nine fraction
            // digits.
            EXPECT_EQ(epoch.section(QLatin1Char('.'), 0, 0).toLongLong(), cases[i].seconds);
            EXPECT_EQ(epoch.section(QLatin1Char('.'), 1).left(6).toInt(), cases[i].micros);
        }
    }
}

// The capture is written to a new file renamed over the name: whatever was there is replaced,
// a link's target is never written, and a failed save leaves nothing behind.
TEST(CaptureWriter, WhatLiesAtTheNameIsReplacedNeverWrittenThrough)
{
    struct Case
    {
        const char *what;
        std::function<void(const QDir &dir)> plant;
        bool saves;
    };
    // Content planted in a link's target, which must survive every save.
    const QByteArray precious("not to be touched");
    const auto write = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    // Only the folder case fails: a file cannot be renamed over a directory.
    const Case cases[] = {
        {"nothing", [](const QDir &) {}, true},
        {"an older capture",
         [&](const QDir &dir) { ASSERT_TRUE(write(dir.filePath("run.pcapng"), "old")); }, true},
        {"a link to a file outside",
         [&](const QDir &dir) {
             ASSERT_TRUE(write(dir.filePath("outside/target"), precious));
             ASSERT_TRUE(QFile::link(dir.filePath("outside/target"), dir.filePath("run.pcapng")));
         },
         true},
        {"a link to nothing",
         [](const QDir &dir) {
             ASSERT_TRUE(QFile::link(dir.filePath("outside/absent"), dir.filePath("run.pcapng")));
         },
         true},
        {"a folder", [](const QDir &dir) { ASSERT_TRUE(dir.mkdir("run.pcapng")); }, false},
    };
    // Each case gets its own root, so what one plants cannot reach the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        QDir dir(root.path());
        ASSERT_TRUE(dir.mkdir(QStringLiteral("outside")));
        // An ASSERT in a plant lambda only returns from the lambda; this stops the case when one
        // has fired.
        ASSERT_NO_FATAL_FAILURE(c.plant(dir));
        CaptureSpool spool(root.path());
        // One frame is enough: the check is on where the file goes, not on what it holds.
        spool.append(exchanges().constFirst());
        const QString path = dir.filePath(QStringLiteral("run.pcapng"));

        const CaptureSpool::Saved saved = spool.saveTo(path);

        EXPECT_EQ(saved.ok, c.saves) << saved.error.toStdString();
        if (c.saves) {
            const QFileInfo info(path);
            EXPECT_FALSE(info.isSymLink());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The magic that opens a pcapng Section Header Block, so the name now holds a new
            // capture.
            EXPECT_TRUE(file.read(4) == QByteArray::fromHex("0a0d0d0a")) << "a pcapng section";
        } else {
            // The failed save's error starts with the target path, and the folder is left as it
            // was.
            EXPECT_TRUE(saved.error.startsWith(path)) << saved.error.toStdString();
            EXPECT_TRUE(QFileInfo(path).isDir());
        }
        QFile target(dir.filePath(QStringLiteral("outside/target")));
        if (target.exists()) {
            ASSERT_TRUE(target.open(QIODevice::ReadOnly));
            EXPECT_EQ(target.readAll(), precious);
        }
        // A dangling link must not create the file it points at.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("outside/absent"))));
        // No new file is left beside the name.
        EXPECT_EQ(dir.entryList({QStringLiteral("run.pcapng.*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

TEST(CaptureWriter, TheSpoolKeepsTheFramesSinceItWasClearedAndSaysWhyItCannot)
{
    QTemporaryDir dir;
    const QVector<CaptureFrame> frames = exchanges();
    CaptureSpool spool(dir.path());
    // Six frames go in, then clear() drops them, so only the two appended after it count.
    for (int i = 0; i < 6; ++i) {
        spool.append(frames[i]);
    }
    spool.clear();
    spool.append(frames[0]);
    spool.append(frames.constLast());
    EXPECT_EQ(spool.size(), 2);
    const CaptureSpool::Saved saved = spool.saveTo(dir.filePath(QStringLiteral("run.pcapng")));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    EXPECT_EQ(saved.hci_packets, 1);
    // frames[0] is the HCI Reset command and the last frame the end reply, one of each kind.
    EXPECT_EQ(saved.vendor_frames, 1);

    // No temporary file can be made: the save fails and names the folder.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    // The spool's folder does not exist, so saveTo cannot create its temporary file there.
    CaptureSpool nowhere(missing);
    nowhere.append(frames[0]);
    const QString path = dir.filePath(QStringLiteral("lost.pcapng"));
    const CaptureSpool::Saved lost = nowhere.saveTo(path);
    EXPECT_FALSE(lost.ok);
    EXPECT_TRUE(lost.error.contains(missing)) << lost.error.toStdString();
    // Nothing is written at the target either.
    EXPECT_FALSE(QFile::exists(path));
}

// Real 2.4G runs of the test engine against the simulated board, captured as the window
// captures them: every frame of the communication log is decoded.
TEST(CaptureWriter, RealTwoPointFourGRunsDecodeWithTheShippedDissector)
{
#ifdef Q_OS_WIN
    GTEST_SKIP()
        << "decoded by tshark, a Linux program here whose output does not reach a test under Wine";
#endif
    struct Case
    {
        const char *name;
        int mode;
        bool needs_stop;
        int min_frames;
    };
    const Case cases[] = {
        {"carrier", Rf24gSettings::CARRIER_MODE, true, 6},
        {"hop", Rf24gSettings::HOP_MODE, true, 6},
        {"counted transmit", Rf24gSettings::TX_MODE, false, 5},
        {"receive", Rf24gSettings::RX_MODE, false, 6},
    };
    // One simulated board shared by every case, each case opening it with a new engine.
    auto sim = std::make_shared<SimBackend>();
    std::shared_ptr<SimBoard> board = sim->addBoard();
    board->setReportSize(64);
    // Speeds the simulated board up so the runs finish within the waits below.
    board->setTimeScale(0.01);
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RfEngine engine(sim);
        ASSERT_TRUE(engine.openDevice(board->identity().path).ok);
        CaptureRecorder recorder;
        QVector<CommLogEntry> comm;
        QStringList titles;
        // The connections belong to this object and end with it at each iteration's close, so a
        // later case's engine cannot reach the variables captured here.
        QObject context;
        QObject::connect(&engine, &RfEngine::testLogged, &context, [&](const TestLogEntry &entry) {
            recorder.testEntry(entry);
            titles.append(entry.title);
        });
        QObject::connect(&engine, &RfEngine::commLogged, &context, [&](const CommLogEntry &entry) {
            recorder.commEntry(entry, Kind::VendorFrame);
            // The spool restarts on a clearing entry, so comm restarts too, and their counts must
            // agree below.
            if (entry.clear) {
                comm.clear();
            }
            comm.append(entry);
        });
        bool ended = false;
        QObject::connect(&engine, &RfEngine::runEnded, &context, [&] { ended = true; });
        EngineSettings settings;
        settings.family = EngineSettings::Family::Rf24g;
        settings.rf24g.rf_mode = c.mode;
        settings.rf24g.tx_count = 100;
        settings.log_pause_ms = 0;
        settings.time_scale = 0.2;
        ASSERT_TRUE(engine.start(settings));
        // Carrier and hop run until stopped: wait for four frames, then for the engine's threads
        // to finish, then stop.
        if (c.needs_stop) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return comm.size() >= 4; }, 5000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.threadsRunning(); }, 5000));
            engine.stop();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
        ASSERT_GE(comm.size(), c.min_frames);

        // One file per mode, named by its number.
        const QString path = dir.filePath(QStringLiteral("%1.pcapng").arg(c.mode));
        const CaptureSpool::Saved saved = recorder.saveTo(path);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        // Every frame of the communication log is a vendor frame, so the two counts must match.
        EXPECT_EQ(saved.vendor_frames, comm.size());
        QVector<QStringList> rows;
        QString error;
        ASSERT_TRUE(tshark().fields(path,
                                    {QStringLiteral("frame.p2p_dir"),
                                     QStringLiteral("vorlin.rf24g.command"),
                                     QStringLiteral("frame.comment")},
                                    rows, error))
            << error.toStdString();
        ASSERT_EQ(rows.size(), comm.size());
        for (int i = 0; i < comm.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i][0], comm[i].kind == CommLogEntry::Kind::Sent ? QStringLiteral("0")
                                                                           : QStringLiteral("1"));
            // Each row's command is the third byte of the matching log entry.
            EXPECT_EQ(rows[i][1], QStringLiteral("0x%1").arg(comm[i].bytes.at(2), 2, 16));
            // The command the frame belongs to; none for a report the board sent by itself.
            EXPECT_TRUE(rows[i].value(2).isEmpty() || titles.contains(rows[i][2]))
                << rows[i][2].toStdString();
        }
        // Every run starts with the start command, so the first frame carries its title.
        EXPECT_EQ(rows[0][2], QStringLiteral("[Start Command]"));
        EXPECT_EQ(problemsOf(path), std::vector<QString>());
    }
}

} // namespace

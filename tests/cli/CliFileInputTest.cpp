#include "CliProcess.h"
#include "NonRegularFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// What a case puts at its file's name in the runner's folder.
enum class Plant
{
    Bytes,
    Fifo,
    DevZero,
    Sparse, // a file far beyond any bound, nothing but NUL bytes after its first line
};

struct FileCase
{
    const char *name;
    Plant plant;
    QByteArray bytes;
    QStringList arguments; // "FILE" stands for the planted file
    const char *message;   // what standard error must hold
};

void plant(const QString &path, const FileCase &c)
{
    switch (c.plant) {
    case Plant::Bytes:
    case Plant::Sparse: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        if (c.plant == Plant::Sparse) {
            ASSERT_TRUE(file.resize(qint64(1) << 30));
        }
        break;
    }
    case Plant::Fifo:
        ASSERT_TRUE(NonRegularFiles::makeFifo(path));
        break;
    case Plant::DevZero:
        ASSERT_TRUE(NonRegularFiles::linkEndlessDevice(path));
        break;
    }
}

// The runner runs the test it was given or none: a settings or limits file it cannot read
// whole, a value out of range (in the file or in --set), or limits that are no limits end it
// with exit status 2, naming the file, the line and the reason, before any board is touched.
// A FIFO, a device or a huge file is refused as well, without waiting and without reading it
// whole (a hang or a run out of memory ends the test with a timeout or a crash).
TEST(CliFileInputTest, UnreadableFilesAndBadValuesExitWithTwo)
{
    const QStringList bt_tx = {"--demo", "--mode", "bt-tx"};
    const QStringList config = {"--demo", "--config", "FILE"};
    const FileCase cases[] = {
        {"random bytes", Plant::Bytes, QByteArray("\x93\x01\xAA=\xFE\x10\n\xC3(", 9), config,
         "FILE, line 1: This line is not UTF-8 text."},
        {"UTF-16 text", Plant::Bytes,
         QByteArray("\xFF\xFE"
                    "D\0E\0V\0_\0M\0O\0D\0E\0=\0\x31\0\n\0",
                    24),
         config, "FILE: The file is UTF-16 text; save it as UTF-8."},
        {"a Latin-1 byte after the count", Plant::Bytes, "BLUETOOTH_TX_PK_N=50\xE9\n", config,
         "FILE, line 1: This line is not UTF-8 text."},
        {"count beyond its field", Plant::Bytes, "LANGUAGE=1\r\nBLUETOOTH_TX_PK_N=70000\r\n",
         config,
         "FILE, line 2: Outside the range of this setting: BLUETOOTH_TX_PK_N=70000 (0..65535)"},
        {"device mode 7", Plant::Bytes, "DEV_MODE=7\n", config,
         "FILE, line 1: Outside the range of this setting: DEV_MODE=7 (0..1)"},
        {"misspelt key", Plant::Bytes, "BLUETOOTH_TX_PKN=50\n", config,
         "FILE, line 1: Unknown key: BLUETOOTH_TX_PKN"},
        {"no setting at all", Plant::Bytes, "# nothing here\n", config,
         "FILE: The file holds no setting."},
        {"settings FIFO", Plant::Fifo, {}, config, "FILE: This is not a regular file"},
        {"settings /dev/zero", Plant::DevZero, {}, config, "FILE: This is not a regular file"},
        {"settings of 1 GiB", Plant::Sparse, "LANGUAGE=1\n", config,
         "FILE, line 2: The file is too large; the tool reads at most this many bytes: 67108864"},
        {"limit of letters", Plant::Bytes, "LIMIT_BT_RX_MIN_COUNT=abc\n",
         bt_tx + QStringList{"--limits", "FILE"},
         "FILE, line 1: Not a whole number: LIMIT_BT_RX_MIN_COUNT=abc"},
        {"PER without the expected count", Plant::Bytes, "LIMIT_BT_RX_MAX_PER=30.8\n",
         bt_tx + QStringList{"--limits", "FILE"},
         "FILE, line 1: A maximum PER needs the expected packet count"},
        {"limits FIFO",
         Plant::Fifo,
         {},
         bt_tx + QStringList{"--limits", "FILE"},
         "FILE: This is not a regular file"},
        {"limits /dev/zero",
         Plant::DevZero,
         {},
         bt_tx + QStringList{"--limits", "FILE"},
         "FILE: This is not a regular file"},
        {"limits of 1 GiB", Plant::Sparse, "LIMIT_BT_RX_MIN_COUNT=1\n",
         bt_tx + QStringList{"--limits", "FILE"},
         "FILE: The file is too large; the tool reads at most this many bytes: 1048576"},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.plant == Plant::Fifo || c.plant == Plant::DevZero) && !NonRegularFiles::exist) {
            continue;
        }
        CliProcess cli;
        const QString file = cli.folder() + QStringLiteral("/input");
        plant(file, c);
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(QStringLiteral("FILE"), file);
        EXPECT_EQ(cli.run(arguments), 2) << cli.err().toStdString();
        const QString message = QString::fromUtf8(c.message).replace(QStringLiteral("FILE"), file);
        EXPECT_TRUE(cli.err().contains(message))
            << "wanted: " << message.toStdString() << "\ngot: " << cli.err().toStdString();
        EXPECT_TRUE(cli.out().isEmpty());
        EXPECT_FALSE(QFile::exists(cli.dataFolder())) << "no record, no database";
    }
}

// --set goes through the same ranges as a settings file.
TEST(CliFileInputTest, SetValuesOutOfRangeExitWithTwo)
{
    for (const QString &assignment :
         QStringList{"DEV_MODE=7", "BLUETOOTH_TX_PK_N=70000", "LANGUAGE=-1"}) {
        SCOPED_TRACE(assignment.toStdString());
        CliProcess cli;
        EXPECT_EQ(cli.run({"--demo", "--set", assignment}), 2);
        EXPECT_TRUE(cli.err().contains(
            QStringLiteral("--set %1 is outside the setting's range").arg(assignment)))
            << cli.err().toStdString();
    }
}

// A settings file written on a system that starts UTF-8 with a byte-order mark and ends lines
// with CR LF runs exactly the test it holds, its first line included.
TEST(CliFileInputTest, ByteOrderMarkAndCrLfRunTheTestTheFileHolds)
{
    CliProcess cli;
    QFile config(cli.folder() + "/bom.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("\xEF\xBB\xBF"
                 "BLUETOOTH_TX_PK_N=50\r\n# line of station 3\r\nBLUETOOTH_T_MODE=0\r\n");
    config.close();
    ASSERT_EQ(cli.run({"--demo", "--json", "--config", "bom.ini"}), 0) << cli.err().toStdString();
    const QJsonObject run = cli.json()[0].toObject()["runs"].toArray()[0].toObject();
    EXPECT_EQ(run["mode_name"].toString(), "bt-tx");
    EXPECT_EQ(run["tx_packets"].toInt(), 50);
}

} // namespace

#include "config/FaceConfig.h"
#include "config/SettingsFileKeeper.h"

#include "NonRegularFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kName = QStringLiteral("VorlinUsbDeviceRFTool.temp");

class SettingsFileSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FaceConfig::resetToDefaults();
        SettingsFileKeeper::clearNotes();
    }
    void TearDown() override
    {
        FaceConfig::resetToDefaults();
        SettingsFileKeeper::clearNotes();
    }

    QString path(const QString &name = kName) const { return dir.filePath(name); }

    QString writeFile(const QByteArray &bytes, const QString &name = kName)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }

    static QByteArray readFile(const QString &file_path)
    {
        QFile file(file_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList files() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

    QTemporaryDir dir;
    FaceConfig cfg;
};

// A Latin-1 "é" or a device name saved in GBK loses only its own line; the file is kept as a
// backup before the first save over it, and only then.
TEST_F(SettingsFileSafety, PartlyReadFileIsKeptBeforeItIsOverwritten)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"Latin-1", "LANGUAGE=1\nUSB_DEV=caf\xE9\nAUTO_OPEN=1\n"},
        {"GBK", "LANGUAGE=1\nUSB_DEV=\xB2\xE2\xCA\xD4\xB0\xE5\nAUTO_OPEN=1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        FaceConfig::resetToDefaults();
        cfg.setStrCfg(FACE_S_USB_DEV, QStringLiteral("kept"));
        const QString file = writeFile(c.bytes);

        const ConfigReadReport report = cfg.readConfig(file);
        EXPECT_TRUE(report.read);
        EXPECT_EQ(report.lost_lines, 1);
        EXPECT_EQ(report.settings, 2);
        EXPECT_EQ(cfg.getIntCfg(FACE_I_LANGUAGE), 1);
        EXPECT_EQ(cfg.getIntCfg(FACE_I_AUTO_OPEN), 1);
        EXPECT_EQ(cfg.getStrCfg(FACE_S_USB_DEV), QStringLiteral("kept"));
        ASSERT_TRUE(report.backup.startsWith(file + QStringLiteral(".damaged-")));
        EXPECT_EQ(SettingsFileKeeper::pendingBackup(file), report.backup);
        // Nothing is written before a save.
        EXPECT_EQ(files(), QStringList{kName});

        ASSERT_TRUE(cfg.saveConfig(file));
        EXPECT_EQ(readFile(report.backup), c.bytes);
        EXPECT_TRUE(readFile(file).startsWith("LANGUAGE=1\nUSB_VID=1133\n"));
        EXPECT_FALSE(SettingsFileKeeper::pendingBackup(file));
        // The next save has nothing more to keep.
        ASSERT_TRUE(cfg.saveConfig(file));
        EXPECT_EQ(files().size(), 2);
    }
}

TEST_F(SettingsFileSafety, AnEarlierBackupIsNeverOverwritten)
{
    const QString file = writeFile("USB_DEV=\xff\n");
    const ConfigReadReport report = cfg.readConfig(file);
    ASSERT_FALSE(report.backup.isEmpty());
    // A backup of that name turned up meanwhile (an earlier run in the same second).
    QFile earlier(report.backup);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier backup");
    earlier.close();

    ASSERT_TRUE(cfg.saveConfig(file));
    EXPECT_EQ(readFile(report.backup), QByteArray("earlier backup"));
    // The file went to a free name beside it: "-2" in the same second, a later time otherwise.
    QStringList backups = files().filter(QStringLiteral(".damaged-"));
    backups.removeOne(QFileInfo(report.backup).fileName());
    ASSERT_EQ(backups.size(), 1) << backups.join(' ').toStdString();
    EXPECT_EQ(readFile(path(backups[0])), QByteArray("USB_DEV=\xff\n"));
}

// Paths that are no regular file are never opened, so the start cannot wait on them; a huge
// regular file is read only up to the bound.
TEST_F(SettingsFileSafety, FifoDeviceAndEndlessFilesDoNotHang)
{
    const QString fifo = path(QStringLiteral("fifo.ini"));
    const QString device = path(QStringLiteral("device.ini"));
    const QString huge = writeFile("LANGUAGE=1\n", QStringLiteral("huge.ini"));
    ASSERT_TRUE(QFile(huge).resize(qint64(1) << 40)); // sparse: 1 TiB of NUL bytes
    QStringList files{huge};
    if (NonRegularFiles::exist) {
        ASSERT_TRUE(NonRegularFiles::makeFifo(fifo));
        ASSERT_TRUE(NonRegularFiles::linkEndlessDevice(device));
        files << fifo << device;
    }

    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        auto read = std::async(std::launch::async, [&] { return cfg.readConfig(file); });
        if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Let a reader stuck on the FIFO go before failing.
            NonRegularFiles::releaseFifoReader(fifo);
            read.wait();
            FAIL() << "reading did not end";
        }
        const ConfigReadReport report = read.get();
        EXPECT_EQ(report.read, file == huge);
        if (file == huge) {
            EXPECT_EQ(cfg.getIntCfg(FACE_I_LANGUAGE), 1);
            EXPECT_GT(report.lost_lines, 0);
        }
    }
}

// A failed save says why, and a read-only place is never written.
TEST_F(SettingsFileSafety, FailedSaveGivesTheReason)
{
    QString error;
    EXPECT_FALSE(cfg.saveConfig(dir.path(), &error)); // a directory in the way
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(cfg.saveConfig(path(QStringLiteral("missing/x.ini")), &error));
    EXPECT_FALSE(error.isEmpty());
    // /proc takes no new files, not even from root.
    error.clear();
    EXPECT_FALSE(cfg.saveConfig(QStringLiteral("/proc/") + kName, &error));
    EXPECT_FALSE(error.isEmpty());

#ifndef _WIN32 // a folder's write permission bits
    if (::geteuid() != 0) {
        const QString locked = path(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(locked));
        ::chmod(QFile::encodeName(locked).constData(), 0555);
        error.clear();
        EXPECT_FALSE(cfg.saveConfig(locked + QLatin1Char('/') + kName, &error));
        EXPECT_FALSE(error.isEmpty());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
#endif
}

// Copies that a save killed between writing and renaming left behind go with the next save:
// only copies under the tool's own temporary names for this very file, and only stale ones.
// Files of the user that merely look like copies stay, however old.
TEST_F(SettingsFileSafety, OnlyStaleTempCopiesOfItsOwnAreRemoved)
{
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    const QString ini = QStringLiteral("my_station.ini");
    const struct
    {
        QString name;
        bool stale;
        bool removed;
    } copies[] = {
        {".rftool-" + kName + ".Ab12Cd.tmp", true, true},
        {".rftool-" + ini + ".qWeRtY.tmp", true, true},
        {".rftool-" + kName + ".Zz99Yy.tmp", false, false}, // another save is writing it now
        {".rftool-" + kName + ".Ab12C!.tmp", true, false},
        {".rftool-" + kName + ".Ab12Cd", true, false},
        {".rftool-Other.temp.Ab12Cd.tmp", true, false},
        {kName + ".backup", true, false},
        {kName + ".Ab12Cd", true, false},
        {ini + ".abc123", true, false},
        {kName + ".damaged-20260101-000000", true, false},
    };
    for (const auto &c : copies) {
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
        file.flush(); // a later flush would set the time again
        if (c.stale) {
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    ASSERT_TRUE(cfg.saveConfig(path()));
    ASSERT_TRUE(cfg.saveConfig(path(ini)));
    for (const auto &c : copies) {
        EXPECT_EQ(QFile::exists(path(c.name)), !c.removed) << c.name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_TRUE(QFile::exists(path(ini)));
}

} // namespace

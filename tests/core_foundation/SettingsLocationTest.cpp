#include "config/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("VorlinUsbDeviceRFTool.temp");

class SettingsLocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(user.isValid());
    }
    void TearDown() override { QDir::setCurrent(saved_current); }

    QString userFolder() const { return user.filePath(QStringLiteral("config/Vorlin/Tool")); }

    QTemporaryDir work;
    QTemporaryDir user;
    const QString saved_current = QDir::currentPath();
};

TEST_F(SettingsLocationTest, WritableWorkingFolderKeepsTheFileWithoutLeavingAnything)
{
    const SettingsLocation location = SettingsLocation::choose(work.path(), userFolder(), kName);
    EXPECT_FALSE(location.inUserFolder());
    EXPECT_FALSE(location.userFolderIsNew());
    EXPECT_EQ(location.absoluteFilePath(), QDir(work.path()).filePath(kName));
    EXPECT_TRUE(location.makeFolder());
    // The write test leaves no file, and the per-user folder is never made.
    EXPECT_TRUE(QDir(work.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(userFolder()));

    // Started in that folder: the relative name the settings file has always had.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    EXPECT_EQ(SettingsLocation::choose(work.path(), userFolder(), kName).filePath(), kName);
}

// Working folders no file can be created in: one that is gone, and, where the system has one,
// a file system that takes no new files even from an administrator (under Wine: Z:\proc).
TEST_F(SettingsLocationTest, UnwritableWorkingFolderUsesTheUserFolderAndTellsTheFirstStart)
{
    QStringList unwritable{work.filePath(QStringLiteral("gone"))};
    if (QFileInfo(QStringLiteral("/proc")).isDir()) {
        unwritable << QStringLiteral("/proc");
    }
    for (const QString &folder : unwritable) {
        SCOPED_TRACE(folder.toStdString());
        QDir(userFolder()).removeRecursively();
        const SettingsLocation first = SettingsLocation::choose(folder, userFolder(), kName);
        EXPECT_TRUE(first.inUserFolder());
        EXPECT_TRUE(first.userFolderIsNew());
        EXPECT_EQ(first.filePath(), QDir(userFolder()).filePath(kName));
        EXPECT_EQ(first.absoluteFilePath(), first.filePath());
        EXPECT_FALSE(QFileInfo::exists(userFolder())) << "choosing creates nothing";

        ASSERT_TRUE(first.makeFolder());
        QFile file(first.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        // Once the file is there, later starts read it and say nothing.
        const SettingsLocation later = SettingsLocation::choose(folder, userFolder(), kName);
        EXPECT_EQ(later.filePath(), first.filePath());
        EXPECT_TRUE(later.inUserFolder());
        EXPECT_FALSE(later.userFolderIsNew());
    }
}

} // namespace

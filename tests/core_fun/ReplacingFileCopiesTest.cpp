/*
 * Exercises ReplacingFile, which writes into a hidden copy beside the target and moves it into the
 * target's place only on commit. A table-driven test ends a write by commit, by cancel or by plain
 * destruction, and then checks the target's content, that no copy remains and that the target's
 * mode survives. Another test pins down which names isCopyName accepts. A third covers a folder
 * that does not exist.
 */
#include "fun/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as "<missing>", which can never equal "old" or "new".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    // Hidden entries are listed too because the copy's name starts with a dot; sorting by name
    // puts that copy before "settings.temp".
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// How a write ends: the target holds the old file or the whole new one, and no copy stays.
TEST(ReplacingFileCopies, TheTargetIsReplacedWholeOrNotAtAll)
{
    enum class End
    {
        Commit,
        Cancel,
        Destroyed,
    };
    const struct
    {
        const char *name;
        End end;
        QByteArray target_after;
    } cases[] = {
        {"commit", End::Commit, "new"},
        {"cancel", End::Cancel, "old"},
        {"dropped unfinished", End::Destroyed, "old"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString target = dir.filePath("settings.temp");
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // A mode other than the usual default, so that the check at the end shows whether the
        // finished file carries the target's mode.
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup));
        {
            ReplacingFile file(target);
            ASSERT_TRUE(file.open());
            file.device().write("new");
            // Written beside the target under a name of the tool's own.
            const QStringList during = entries(dir.path());
            ASSERT_EQ(during.size(), 2);
            EXPECT_TRUE(ReplacingFile::isCopyName("settings.temp", during[0]))
                << during[0].toStdString();
            // Until the write ends, the target still holds its old bytes.
            EXPECT_EQ(readAll(target), "old");
            if (c.end == End::Commit) {
                EXPECT_TRUE(file.commit()) << file.errorString().toStdString();
            } else if (c.end == End::Cancel) {
                file.cancel();
            }
        }
        // Destruction without commit or cancel must leave the target as cancel does, with the copy
        // gone.
        EXPECT_EQ(readAll(target), c.target_after);
        EXPECT_EQ(entries(dir.path()), QStringList{"settings.temp"});
#ifndef Q_OS_WIN
        // The file's own mode (the "User" bits describe this process's access instead; Windows
        // files have no mode).
        const QFileDevice::Permissions user =
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        EXPECT_EQ(QFile::permissions(target) & ~user,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
#endif
    }
}

TEST(ReplacingFileCopies, NamesOfItsOwnOnly)
{
    // Accepted names are ".rftool-", the target's name, a dot, exactly six letters or digits, and
    // ".tmp"; five or seven characters, a "-", another target or a missing leading dot all fail.
    const struct
    {
        const char *name;
        bool copy;
    } cases[] = {
        {".rftool-a.ini.Ab12Cd.tmp", true},
        {".rftool-a.ini.000000.tmp", true},
        {"a.ini.Ab12Cd", false},
        {"a.ini.backup", false},
        {".rftool-a.ini.Ab12C.tmp", false},
        {".rftool-a.ini.Ab12Cde.tmp", false},
        {".rftool-a.ini.Ab1-Cd.tmp", false},
        {".rftool-b.ini.Ab12Cd.tmp", false},
        {"rftool-a.ini.Ab12Cd.tmp", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReplacingFile::isCopyName("a.ini", QString::fromLatin1(c.name)), c.copy)
            << c.name;
    }
}

TEST(ReplacingFileCopies, NoFolderNoCopy)
{
    QTemporaryDir dir;
    ReplacingFile file(dir.filePath("missing/settings.temp"));
    // With the folder missing, open fails and leaves a message, and a later commit also returns
    // false.
    EXPECT_FALSE(file.open());
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_FALSE(file.commit());
}

} // namespace

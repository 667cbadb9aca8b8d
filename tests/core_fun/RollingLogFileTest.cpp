/*
 * Tests RollingLogFile, which appends newline-terminated entries to a file and, past a size limit,
 * moves older content into numbered files found through rotatedPath. The checks read every file
 * back, oldest first, and compare the result with what was appended. The log must keep at most the
 * given number of files, each within its size and made of whole lines, holding the newest part of
 * the log. Further tests append from several threads and check that flush leaves every entry
 * written whole and in each writer's order, and that writing starts again once its folder can be
 * made.
 */
#include "fun/RollingLogFile.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of the log, oldest first, joined.
QByteArray readAll(const QString &path, int files)
{
    QByteArray all;
    // Index files-1 is read first and index 0 last, so higher indexes hold older lines.
    for (int index = files - 1; index >= 0; --index) {
        all += readFile(RollingLogFile::rotatedPath(path, index));
    }
    return all;
}

QString line(int number)
{
    // Each line is 34 characters plus the newline the log adds, 35 bytes in the file; for example,
    // line(7) ends in ".000007] entry".
    return QStringLiteral("[2024-11-26 16:51:38.%1] entry").arg(number, 6, 10, QLatin1Char('0'));
}

TEST(RollingLogFile, RotationKeepsTheNewestLinesInAtMostTheGivenFiles)
{
    const struct
    {
        const char *name;
        qint64 max_bytes;
        int files;
        int lines;
    } cases[] = {
        {"fits in one file", 4096, 3, 20},
        {"rotates through three files", 200, 3, 100},
        {"a single file is started afresh", 200, 1, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The "logs" folder does not exist yet, so the log has to create it.
        const QString path = dir.filePath(QStringLiteral("logs/session.log"));
        QByteArray expected;
        {
            // Scoped so that the log is destroyed before any of its files is read.
            RollingLogFile log(path, {c.max_bytes, c.files, 1024 * 1024});
            for (int number = 0; number < c.lines; ++number) {
                log.append(line(number));
                expected += line(number).toUtf8() + '\n';
            }
        }
        // Nothing beyond the given number of files; each file within its size, whole lines.
        EXPECT_FALSE(QFile::exists(RollingLogFile::rotatedPath(path, c.files)));
        for (int index = 0; index < c.files; ++index) {
            const QByteArray content = readFile(RollingLogFile::rotatedPath(path, index));
            EXPECT_LE(content.size(), c.max_bytes);
            EXPECT_TRUE(content.isEmpty() || content.endsWith('\n'));
        }
        // What is kept is the newest part of the log, in order and without gaps.
        const QByteArray kept = readAll(path, c.files);
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_TRUE(expected.endsWith(kept));
        EXPECT_TRUE(kept.startsWith("[2024"));
        // 20 lines take 700 bytes, under 4096×3, so everything must be kept; 100 lines take 3500
        // bytes against 200×3, so only the newest part stays, and it must exceed 400 bytes, more
        // than two files could hold.
        if (c.max_bytes * c.files >= expected.size()) {
            EXPECT_EQ(kept, expected);
        } else {
            EXPECT_GT(kept.size(), c.max_bytes * (c.files - 1));
        }
    }
}

TEST(RollingLogFile, LinesFromManyThreadsAreAllWrittenWholeAndFlushWaitsForThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.log"));
    // Ten files of 64 KiB far exceed the roughly 248000 bytes written (8000 entries of at most 31
    // bytes), so no entry may be dropped by rotation.
    RollingLogFile log(path, {64 * 1024, 10, 1024 * 1024});
    constexpr int THREADS = 4;
    constexpr int LINES = 2000;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < THREADS; ++writer) {
        writers.emplace_back([&log, writer] {
            for (int number = 0; number < LINES; ++number) {
                log.append(
                    QStringLiteral("writer %1 line %2\nsecond line").arg(writer).arg(number));
            }
        });
    }
    for (std::thread &writer : writers) {
        writer.join();
    }
    log.flush();
    const QList<QByteArray> lines = readAll(path, 10).split('\n');
    // Each entry adds two lines, and the final newline leaves one empty piece after the split:
    // 4×2000×2+1 = 16001.
    ASSERT_EQ(lines.size(), THREADS * LINES * 2 + 1);
    // Each entry's two lines stay together, and each writer's entries keep their order.
    std::vector<int> next(THREADS, 0);
    // Stepping by two lands on each entry's first line only if no other entry was written between
    // an entry's two lines.
    for (int index = 0; index + 1 < lines.size(); index += 2) {
        const QList<QByteArray> words = lines[index].split(' ');
        ASSERT_EQ(words.size(), 4) << lines[index].constData();
        const int writer = words[1].toInt();
        EXPECT_EQ(words[3].toInt(), next[writer]++);
        EXPECT_EQ(lines[index + 1], QByteArray("second line"));
    }
}

TEST(RollingLogFile, WritingResumesOnceTheFolderCanBeMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocked/session.log"));
    // A file where the folder should be: nothing can be written until it is gone.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RollingLogFile log(path, {1024 * 1024, 2, 1024 * 1024});
    for (int number = 0; number < 50; ++number) {
        log.append(line(number));
    }
    log.flush();
    // Nothing was written while the folder was blocked.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    log.append(QStringLiteral("after"));
    log.flush();
    // Only "after" is there: the 50 earlier lines are not written out once the folder becomes
    // available.
    EXPECT_EQ(readFile(path), QByteArray("after\n"));
}

} // namespace

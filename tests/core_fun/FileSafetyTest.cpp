#include "fun/RegularFileReader.h"
#include "fun/ReplacingFile.h"
#include "language/view_str.h"

#include "NonRegularFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

#ifndef _WIN32
mode_t modeOf(const QString &path)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 0777;
}
#endif

class FileSafety : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    QTemporaryDir dir;
};

// A link planted at the name, dangling or pointing at a file of someone else, is replaced by
// the new file; what it pointed at stays as it was.
TEST_F(FileSafety, ALinkAtTheNameIsReplacedNotFollowed)
{
    const QString victim = path(QStringLiteral("victim"));
    writePlain(victim, "precious");
    for (const QString &target : {victim, path(QStringLiteral("nowhere"))}) {
        SCOPED_TRACE(target.toStdString());
        const QString name = path(QStringLiteral("out.txt"));
        QFile::remove(name);
        ASSERT_TRUE(QFile::link(target, name));

        QString error;
        ASSERT_TRUE(
            ReplacingFile::write(name, "new content", ReplacingFile::Access::Shared, &error))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(contentOf(name), QByteArray("new content"));
        EXPECT_EQ(contentOf(victim), QByteArray("precious"));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
    }
}

// New files take the umask; an existing file keeps its permissions; a private file is 0600
// whatever was there.
TEST_F(FileSafety, PermissionsFollowTheKindOfFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits or umask";
#else
    const mode_t old_mask = ::umask(022);
    const QString fresh = path(QStringLiteral("fresh"));
    ASSERT_TRUE(ReplacingFile::write(fresh, "a"));
    EXPECT_EQ(modeOf(fresh), mode_t(0644));

    const QString kept = path(QStringLiteral("kept"));
    writePlain(kept, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    ASSERT_TRUE(ReplacingFile::write(kept, "b"));
    EXPECT_EQ(modeOf(kept), mode_t(0640));

    const QString secret = path(QStringLiteral("secret"));
    writePlain(secret, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0666), 0);
    ASSERT_TRUE(ReplacingFile::write(secret, "c", ReplacingFile::Access::OwnerOnly));
    EXPECT_EQ(modeOf(secret), mode_t(0600));
    ::umask(old_mask);
#endif
}

// A write that cannot finish leaves the old file whole and no temporary copy behind.
TEST_F(FileSafety, AFailedWriteKeepsTheOldFile)
{
    const QString name = path(QStringLiteral("kept.txt"));
    writePlain(name, "old");
    {
        ReplacingFile file(name);
        ASSERT_TRUE(file.open());
        file.device().write("half");
        // Dropped without commit: the content never reaches the name.
    }
    EXPECT_EQ(contentOf(name), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("kept.txt")});

    // A folder at the name, and a folder that does not exist.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QString error;
    EXPECT_FALSE(ReplacingFile::write(path(QStringLiteral("folder")), "x",
                                      ReplacingFile::Access::Shared, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(ReplacingFile::write(path(QStringLiteral("missing/x")), "x",
                                      ReplacingFile::Access::Shared, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(entries().size(), 2);
}

// What cannot be read as a small regular file is refused at once with its reason: a FIFO
// without a writer (an ordinary open would wait for one), a device that never ends, a file
// beyond the bound, a folder. The bound keeps the memory flat: nothing is kept of a refused
// file, and reading stops one chunk past the bound.
TEST_F(FileSafety, ReadsRefuseWhatIsNoSmallRegularFile)
{
    const QString fifo = path(QStringLiteral("fifo"));
    const QString zero = path(QStringLiteral("zero"));
    ASSERT_TRUE(!NonRegularFiles::exist || NonRegularFiles::makeFifo(fifo));
    ASSERT_TRUE(!NonRegularFiles::exist || NonRegularFiles::linkEndlessDevice(zero));
    const QString huge = path(QStringLiteral("huge"));
    writePlain(huge, "A=1\n");
    ASSERT_TRUE(QFile(huge).resize(qint64(1) << 40)); // sparse: 1 TiB
    const QString at_bound = path(QStringLiteral("at_bound"));
    writePlain(at_bound, QByteArray(100, 'x'));
    const QString over_bound = path(QStringLiteral("over_bound"));
    writePlain(over_bound, QByteArray(101, 'x'));

    const struct
    {
        QString file;
        const char *reason; // null: read
    } cases[] = {
        {fifo, view_str::FILE_NOT_REGULAR_STR},
        {zero, view_str::FILE_NOT_REGULAR_STR},
        {dir.path(), view_str::FILE_NOT_REGULAR_STR},
        {huge, view_str::FILE_TOO_LARGE_STR},
        {over_bound, view_str::FILE_TOO_LARGE_STR},
        {path(QStringLiteral("absent")), view_str::FILE_MISSING_STR},
        {at_bound, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        if ((c.file == fifo || c.file == zero) && !NonRegularFiles::exist) {
            continue;
        }
        auto read = std::async(std::launch::async, [&] {
            return RegularFileReader::read(c.file, c.file == huge ? (qint64(1) << 20) : 100);
        });
        if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Release a reader stuck on the FIFO before failing.
            NonRegularFiles::releaseFifoReader(fifo);
            read.wait();
            FAIL() << "the read did not return";
        }
        const RegularFileReader::Result result = read.get();
        if (c.reason == nullptr) {
            EXPECT_TRUE(result.ok());
            EXPECT_EQ(result.bytes, QByteArray(100, 'x'));
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_STREQ(result.problem.reason_key, c.reason);
        EXPECT_EQ(result.problem.path, c.file);
        EXPECT_TRUE(result.bytes.isEmpty());
    }
}

} // namespace

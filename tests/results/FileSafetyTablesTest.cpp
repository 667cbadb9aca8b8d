#include "LimitsFile.h"
#include "LineDbConfig.h"
#include "RecordExporter.h"
#include "RecordSamples.h"
#include "ResultStore.h"
#include "SweepFile.h"
#include "config/FaceConfig.h"
#include "language/view_str.h"

#include "NonRegularFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

#ifndef _WIN32
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 0777;
}

long peakRssKiB()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
#endif

class FileSafetyTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FaceConfig::resetToDefaults();
    }
    void TearDown() override { FaceConfig::resetToDefaults(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// Every file the tool writes at a fixed or chosen name, with a link planted at that name by
// someone who shares the folder: the link is replaced by a regular file with the new content,
// and the file it pointed at keeps its content. Only the file naming the line database server
// is private to its owner.
TEST_F(FileSafetyTables, WritersReplaceALinkPlantedAtTheirName)
{
#ifdef _WIN32
    GTEST_SKIP() << "links to another user's file and permission bits are POSIX's";
#else
    const mode_t old_mask = ::umask(022);
    TestLimits limits;
    limits.bt_rx_min_count = 1400;
    LineDbConfig line;
    line.host = QStringLiteral("db.line");
    line.database = QStringLiteral("results");
    ResultStore records(path(QStringLiteral("store/results.sqlite")));
    ASSERT_TRUE(records.open());
    ResultRecord record =
        RecordSamples::btReceive(QStringLiteral("AA:01"), 1400, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(records.append(record));
    FaceConfig cfg;

    const struct
    {
        const char *name;
        QString file;
        std::function<bool(const QString &)> write;
        const char *holds;
        mode_t mode;
    } writers[] = {
        {"settings file", QStringLiteral("VorlinUsbDeviceRFTool.temp"),
         [&](const QString &p) { return cfg.saveConfig(p); }, "LANGUAGE=0\n", 0644},
        {"configuration file with limits", QStringLiteral("line.ini"),
         [&](const QString &p) {
             return cfg.saveConfig(p, nullptr, LimitsFile::configLines(limits));
         },
         "LIMIT_BT_RX_MIN_COUNT=1400\n", 0644},
        {"limits", QStringLiteral("VorlinUsbDeviceRFTool.limits"),
         [&](const QString &p) { return LimitsFile::save(p, limits); },
         "LIMIT_BT_RX_MIN_COUNT=1400\n", 0644},
        {"sweep", QStringLiteral("VorlinUsbDeviceRFTool.sweep"),
         [&](const QString &p) { return SweepFile::save(p, SweepSettings()); },
         "SWEEP_DWELL_MS=1000\n", 0644},
        {"line database", QStringLiteral("VorlinUsbDeviceRFTool.linedb"),
         [&](const QString &p) { return line.save(p); }, "LINE_DB_HOST=db.line\n", 0600},
        {"CSV export", QStringLiteral("results.csv"),
         [&](const QString &p) {
             return RecordExporter::exportTo(p, RecordExporter::Format::Csv, records, {});
         },
         "AA:01", 0644},
        {"JSON export", QStringLiteral("results.json"),
         [&](const QString &p) {
             return RecordExporter::exportTo(p, RecordExporter::Format::Json, records, {});
         },
         "AA:01", 0644},
    };
    const QString victim = path(QStringLiteral("victim"));
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        QFile planted(victim);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("precious");
        planted.close();
        ASSERT_TRUE(planted.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::WriteGroup | QFile::ReadOther |
                                           QFile::WriteOther));
        const QString name = path(w.file);
        ASSERT_TRUE(QFile::link(victim, name));

        ASSERT_TRUE(w.write(name));
        EXPECT_EQ(contentOf(victim), QByteArray("precious"));
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_TRUE(QFileInfo(name).isFile());
        EXPECT_TRUE(contentOf(name).contains(w.holds)) << contentOf(name).left(200).data();
        EXPECT_EQ(modeOf(name), w.mode);
    }
    ::umask(old_mask);
#endif
}

// Every file the tool reads at start or on request, with a FIFO (no writer ever comes), the
// endless /dev/zero or a file of 1 GiB at its name: each is refused with a reason that names
// the file, at once, and without reading the file whole.
TEST_F(FileSafetyTables, ReadersRefuseFifosDevicesAndHugeFiles)
{
    const QString fifo = path(QStringLiteral("fifo"));
    const QString zero = path(QStringLiteral("zero"));
    const QString huge = path(QStringLiteral("huge"));
    QStringList files{huge};
    if (NonRegularFiles::exist) {
        ASSERT_TRUE(NonRegularFiles::makeFifo(fifo));
        ASSERT_TRUE(NonRegularFiles::linkEndlessDevice(zero));
        files << fifo << zero;
    }
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LIMIT_BT_RX_MIN_COUNT=1\n");
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }

    FaceConfig cfg;
    const struct
    {
        const char *name;
        // The reason the reader gives for refusing the file.
        std::function<const char *(const QString &)> read;
    } readers[] = {
        {"limits",
         [](const QString &p) {
             TestLimits limits;
             FileProblem problem;
             EXPECT_FALSE(LimitsFile::load(p, limits, &problem));
             return problem.reason_key;
         }},
        {"limits in a configuration file",
         [](const QString &p) {
             TestLimits limits;
             FileProblem problem;
             EXPECT_FALSE(LimitsFile::loadFromConfig(p, limits, &problem));
             return problem.reason_key;
         }},
        {"sweep",
         [](const QString &p) {
             SweepSettings sweep;
             FileProblem problem;
             EXPECT_FALSE(SweepFile::load(p, sweep, &problem));
             return problem.reason_key;
         }},
        {"line database",
         [](const QString &p) {
             FileProblem problem;
             EXPECT_FALSE(LineDbConfig::load(p, &problem));
             return problem.reason_key;
         }},
        {"configuration file",
         [&cfg](const QString &p) {
             return cfg.readConfig(p, {QStringLiteral("LIMIT_BT_RX_MIN_COUNT")})
                 .first_problem.reason_key;
         }},
    };
#ifndef _WIN32
    const long peak_before = peakRssKiB();
#endif
    for (const auto &r : readers) {
        for (const QString &file : files) {
            SCOPED_TRACE(std::string(r.name) + " " + file.toStdString());
            auto read = std::async(std::launch::async, [&] { return r.read(file); });
            if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                // Release a reader stuck on the FIFO before failing.
                NonRegularFiles::releaseFifoReader(fifo);
                read.wait();
                FAIL() << "the read did not return";
            }
            const char *reason = read.get();
            if (file == huge) {
                EXPECT_STREQ(reason, view_str::FILE_TOO_LARGE_STR);
            } else {
                EXPECT_STREQ(reason, view_str::FILE_NOT_REGULAR_STR);
            }
        }
    }
#ifndef _WIN32
    // Reading stops at a bound of a few MiB: 1 GiB never comes near memory.
    EXPECT_LT(peakRssKiB() - peak_before, 128 * 1024);
#endif
}

// The password file of the line database is read the same way: a FIFO or a device in its
// place gives no password rather than a hang.
TEST_F(FileSafetyTables, PasswordFileIsReadOnlyWhenItIsASmallRegularFile)
{
    LineDbConfig line;
    line.password_file = path(QStringLiteral("password"));
    QFile file(line.password_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret\r\nsecond line\n");
    file.close();
    EXPECT_EQ(line.password(), QStringLiteral("secret"));
    if (NonRegularFiles::exist) {
        QFile::remove(line.password_file);
        ASSERT_TRUE(NonRegularFiles::makeFifo(line.password_file));
        EXPECT_TRUE(line.password().isEmpty());
    }
}

} // namespace

/*
 * Tests the FunBase helpers for text and environment: strict number parsing within bounds, hex
 * dumps of byte lists and byte arrays, local timestamps with microseconds, millisecond delays,
 * paths joined to the program's base folder, and the run mode chosen from the executable's name
 * and the library files beside it. Each test walks a table of cases and streams the case into its
 * failure messages. Tests that change the current folder restore it before they end.
 */
#include "fun/FunBase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#ifdef Q_OS_LINUX
#include <time.h>
#endif

namespace {

struct StrDataCase
{
    const char *text;
    int min;
    int max;
    int max_len;
    bool hex_md;
    bool ok;
    int value;
};

TEST(FunBaseStrData, ParsesOnlyCanonicalDigitsWithinLengthAndRange)
{
    // Empty text passes as 0 whatever min is. Signs, spaces, separators, a 0x prefix and non-ASCII
    // digits are refused. Text longer than max_len fails even as leading zeros: "00012" passes
    // with 5 and fails with 4. A value outside min..max fails, such as "0" with min 1. Input past
    // 64 bits fails instead of wrapping.
    const StrDataCase cases[] = {
        {"", 1, 65535, 4, true, true, 0}, // empty passes whatever min is
        {"", 1, 65535, 4, false, true, 0},
        {"0", 1, 65535, 4, true, false, 0},
        {"1", 1, 65535, 4, false, true, 1},
        {"ff", 0, 65535, 4, true, true, 255},
        {"FF", 0, 65535, 4, true, true, 255},
        {"fF", 0, 65535, 4, true, true, 255},
        {"ffff", 0, 65535, 4, true, true, 65535},
        {"0x1", 0, 65535, 4, true, false, 0},
        {"-1", 0, 65535, 4, true, false, 0},
        {"-1", -5, 65535, 4, false, false, 0},
        {"+1", 0, 65535, 4, false, false, 0},
        {" 1", 0, 65535, 4, false, false, 0},
        {"1 ", 0, 65535, 4, false, false, 0},
        {"1,0", 0, 65535, 4, false, false, 0},
        {"a", 0, 65535, 4, false, false, 0}, // hex letter in decimal mode
        {"g", 0, 65535, 4, true, false, 0},
        {"\xef\xbc\x91", 0, 65535, 4, false, false, 0}, // full-width digit one
        {"00012", 0, 65535, 5, false, true, 12},
        {"00012", 0, 65535, 4, false, false, 0},
        {"65535", 0, 65535, 5, false, true, 65535},
        {"65536", 0, 65535, 5, false, false, 0},
        {"99999", 1, 99999, 5, false, true, 99999},
        {"100000", 1, 100000, 6, false, true, 100000},
        {"100001", 1, 100000, 6, false, false, 0},
        {"0", 1, 10000, 6, false, false, 0},
        {"99999999999999999999", 0, 65535, 30, false, false, 0}, // beyond 64 bits
    };
    for (const StrDataCase &c : cases) {
        const StrData result =
            FunBase::getStrData(QString::fromUtf8(c.text), c.min, c.max, c.max_len, c.hex_md);
        EXPECT_EQ(result.ok, c.ok) << c.text << " hex=" << c.hex_md << " len=" << c.max_len;
        // The value is checked on failures too, so a refused parse must report 0.
        EXPECT_EQ(result.value, c.value) << c.text << " hex=" << c.hex_md;
    }
}

TEST(FunBaseHexStr, WritesEachModeForListsAndByteStrings)
{
    const ByteList frame = {0x0A, 0x30, 0x01};
    const struct
    {
        int mode;
        const char *text;
    } cases[] = {{0, "0A 30 01"}, {1, "0x0A 0x30 0x01"}, {2, "0x0A, 0x30, 0x01"}};
    for (const auto &c : cases) {
        EXPECT_EQ(FunBase::getHexStr(frame, c.mode), QString::fromLatin1(c.text)) << c.mode;
        EXPECT_EQ(FunBase::getHexStr(QByteArray("\x0a\x30\x01", 3), c.mode),
                  QString::fromLatin1(c.text))
            << c.mode;
    }
    // An empty input yields an empty string, with no stray separator.
    EXPECT_EQ(FunBase::getHexStr(ByteList{}), QString());
    EXPECT_EQ(FunBase::getHexStr(QByteArray(), 2), QString());
    // Bytes above 0x7F must not come out sign-extended.
    EXPECT_EQ(FunBase::getHexStr(QByteArray("\xff\x80\x00", 3)), QStringLiteral("FF 80 00"));
    EXPECT_EQ(FunBase::getHexStr(ByteList{0xFF, 0x00}, 1), QStringLiteral("0xFF 0x00"));
}

TEST(FunBaseTime, NowHasSixFractionDigitsAndIsLocalTime)
{
    const QString text = FunBase::getNowTimeStr();
    const QRegularExpression format(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{6}$"));
    EXPECT_TRUE(format.match(text).hasMatch()) << text.toStdString();
    const QDateTime parsed =
        QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    ASSERT_TRUE(parsed.isValid());
    EXPECT_LT(std::llabs(parsed.msecsTo(QDateTime::currentDateTime())), 2000);
}

// A given time: its local second, then the microseconds after it (also before 1970).
TEST(FunBaseTime, AGivenTimeShowsItsSecondAndTheMicrosecondsAfterIt)
{
    const struct
    {
        qint64 micros;
        qint64 second;
        const char *fraction;
    } cases[] = {
        {1700000000123456, 1700000000, "123456"},
        {0, 0, "000000"},
        {-1, -1, "999999"},
        {-1500000, -2, "500000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.micros);
        const QString text = FunBase::getTimeStr(c.micros);
        // The C locale keeps the expected digits and layout independent of the system locale.
        EXPECT_EQ(text.left(19), QLocale::c().toString(QDateTime::fromSecsSinceEpoch(c.second),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(text.mid(19), QStringLiteral(".") + QLatin1String(c.fraction));
    }
}

#ifdef Q_OS_LINUX
// Thread CPU time in milliseconds; it grows only while this thread runs, not while it sleeps.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}
#endif

TEST(FunBaseDelay, WaitsNinetyPercentAndSleepsForLongWaits)
{
    // The upper bound catches a wrong unit or factor, not the scheduling delays of a loaded
    // machine, which can hold a spinning thread off its core for tens of milliseconds.
    const struct
    {
        int ms;
        double at_least;
        double at_most;
    } cases[] = {{0, 0, 500}, {-20, 0, 500}, {10, 9, 550}, {19, 17.1, 595}, {100, 90, 1000}};
    for (const auto &c : cases) {
        const auto start = std::chrono::steady_clock::now();
        FunBase::delayMs(c.ms);
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        EXPECT_GE(elapsed, c.at_least) << c.ms;
        EXPECT_LE(elapsed, c.at_most) << c.ms;
    }
#ifdef Q_OS_LINUX
    // From 20 ms on the wait sleeps instead of spinning on the clock.
    const double cpu_before = threadCpuMs();
    FunBase::delayMs(200);
    // A spinning 200 ms wait would burn about 180 ms of CPU at the 90% factor; a sleeping one
    // stays far under 60.
    EXPECT_LT(threadCpuMs() - cpu_before, 60.0);
#endif
}

TEST(FunBasePaths, RealPathJoinsBaseWithEitherSeparator)
{
    const QString base = FunBase::getBasePath();
    ASSERT_TRUE(QFileInfo(base).isAbsolute());
    // The base folder is the running program's, so it holds this test executable.
    EXPECT_TRUE(QFileInfo::exists(base + QLatin1Char('/') +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    // Both separators become '/', a leading "." or "./" is dropped, and a missing leading
    // separator is added before the base.
    const struct
    {
        const char *path;
        const char *tail;
    } cases[] = {
        {"\\res\\image\\logo.png", "/res/image/logo.png"},
        {"/res/image/logo.png", "/res/image/logo.png"},
        {".\\res\\file\\a.pdf", "/res/file/a.pdf"},
        {"./res/file/a.pdf", "/res/file/a.pdf"},
        {"res\\file\\a.pdf", "/res/file/a.pdf"},
        {"res/file/a.pdf", "/res/file/a.pdf"},
        {".hidden", "/.hidden"},
        {"", "/"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FunBase::getRealPath(QString::fromLatin1(c.path)),
                  base + QString::fromLatin1(c.tail))
            << c.path;
    }
}

TEST(FunBasePaths, RunModeFollowsNameAndLibraryFiles)
{
    QTemporaryDir plain;
    QTemporaryDir folder_build;
    QTemporaryDir internal_build;
    QTemporaryDir library_is_folder;
    ASSERT_TRUE(plain.isValid() && folder_build.isValid() && internal_build.isValid() &&
                library_is_folder.isValid());
    // Creates an empty file, or opens an existing one for writing, and reports whether that
    // worked.
    const auto touch = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(touch(folder_build.filePath(QStringLiteral("base_library.zip"))));
    ASSERT_TRUE(QDir(internal_build.path()).mkdir(QStringLiteral("_internal")));
    ASSERT_TRUE(touch(internal_build.filePath(QStringLiteral("_internal/base_library.zip"))));
    // A folder named base_library.zip does not count as the library file, so this build stays in
    // mode 1.
    ASSERT_TRUE(QDir(library_is_folder.path()).mkdir(QStringLiteral("base_library.zip")));

    // A name without the exact lowercase ".exe" suffix gives 0. With ".exe", mode 2 needs a
    // base_library.zip file beside it or in _internal; without one the mode is 1. Backslash paths
    // are understood too.
    const struct
    {
        QString name;
        int mode;
    } cases[] = {
        {QStringLiteral("tool"), 0},
        {folder_build.filePath(QStringLiteral("tool")), 0},
        {folder_build.filePath(QStringLiteral("tool.EXE")), 0}, // the suffix test is exact
        {plain.filePath(QStringLiteral("tool.exe")), 1},
        {library_is_folder.filePath(QStringLiteral("tool.exe")), 1},
        {folder_build.filePath(QStringLiteral("tool.exe")), 2},
        {internal_build.filePath(QStringLiteral("tool.exe")), 2},
        {QString(folder_build.path() + QStringLiteral("\\tool.exe")).replace('/', '\\'), 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FunBase::checkSelfMode(c.name), c.mode) << c.name.toStdString();
    }

    // A bare name is looked up in the current folder.
    const QString previous = QDir::currentPath();
    // A bare name is resolved against the current folder, so switching folders switches the mode.
    ASSERT_TRUE(QDir::setCurrent(folder_build.path()));
    EXPECT_EQ(FunBase::checkSelfMode(QStringLiteral("tool.exe")), 2);
    ASSERT_TRUE(QDir::setCurrent(plain.path()));
    EXPECT_EQ(FunBase::checkSelfMode(QStringLiteral("tool.exe")), 1);
    QDir::setCurrent(previous);

#ifndef Q_OS_WIN
    // This test program was not started under an ".exe" name.
    EXPECT_EQ(FunBase::checkSelfMode(), 0);
#endif
}

} // namespace

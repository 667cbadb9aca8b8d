#include "fun/FunBase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Linux has no ".exe" to tell a shipped program from a development run; the
// folder that holds the program decides.
TEST(UnixRunMode, BuildTreeIsDevelopmentOwnFolderIsFolderProgram)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("build/tests")));
    QFile cache(dir.filePath(QStringLiteral("build/CMakeCache.txt")));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();
    ASSERT_TRUE(dir.mkpath(QStringLiteral("build/res")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("opt/tool/res/image")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("odd")));
    QFile res_file(dir.filePath(QStringLiteral("odd/res")));
    ASSERT_TRUE(res_file.open(QIODevice::WriteOnly));
    res_file.close();

    const struct
    {
        const char *folder;
        int mode;
    } cases[] = {
        {"build", 0},       // the build tree itself
        {"build/tests", 0}, // below it
        {"opt/tool", 2},    // the package's own folder, with res
        {"bin", 1},         // a shared folder: only the program file is its own
        {"odd", 1},         // "res" that is a file is no shipped folder
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FunBase::checkUnixSelfMode(dir.filePath(QString::fromLatin1(c.folder))), c.mode)
            << c.folder;
    }
}

} // namespace

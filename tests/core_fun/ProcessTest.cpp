/*
 * Checks on Linux that FunBase::runSystemCmdNoViewShell hands each argument to the program
 * unchanged, with no shell in between, and returns only after the program has exited.
 */
#include "fun/FunBase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX

namespace {

class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }

    QTemporaryDir temp;
};

TEST_F(ProcessTest, HiddenCommandRunsWithoutAShellAndIsAwaited)
{
    const QString previous = QDir::currentPath();
    // Relative names given to touch and to the script resolve against this temporary folder.
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    // The arguments reach the program as they are: no shell splits or runs them.
    FunBase::runSystemCmdNoViewShell(QStringLiteral("touch"),
                                     {QStringLiteral("a b"), QStringLiteral("c;touch d")});
    // late.txt appears only 0.3 s after the script starts, so finding it right after the call
    // shows the call waited.
    FunBase::runSystemCmdNoViewShell(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.3; echo done > late.txt")});
    // An empty program name is passed too; the test only needs the call to return.
    FunBase::runSystemCmdNoViewShell(QString(), {QStringLiteral("ignored")});
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("a b"))));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("c;touch d"))));
    // No "d" means the ";" inside the argument was never run as a command separator.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("d"))));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("late.txt"))));
}

} // namespace

#endif

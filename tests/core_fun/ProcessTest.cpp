#include "fun/FunBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX

namespace {

// A process is gone once it has no /proc entry or is a zombie waiting for a reaper.
bool isGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

bool waitGone(qint64 pid)
{
    for (int i = 0; i < 250 && !isGone(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return isGone(pid);
}

// Copies of system programs under names no other process has, so that the
// name-based kill can be tried for real without touching anything else.
class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        tag = QStringLiteral("rfkt%1").arg(QCoreApplication::applicationPid());
    }

    void TearDown() override
    {
        for (auto &process : processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QString copyProgram(const QString &source, const QString &name)
    {
        const QString target = temp.filePath(name);
        if (!QFile::copy(source, target)) {
            return QString();
        }
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
        return target;
    }

    QProcess *start(const QString &program, const QStringList &arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess *process = processes.back().get();
        process->start(program, arguments);
        process->waitForStarted(5000);
        return process;
    }

    QTemporaryDir temp;
    QString tag;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProcessTest, KillNameTaskEndsTheProgramItsChildrenAndPrefixNamesOnly)
{
    const QString shell = copyProgram(QStringLiteral("/bin/sh"), tag);
    const QString longer = copyProgram(QStringLiteral("/bin/sleep"), tag + QStringLiteral("_v2"));
    const QString other = copyProgram(QStringLiteral("/bin/sleep"), QStringLiteral("rfkx") + tag);
    ASSERT_FALSE(shell.isEmpty() || longer.isEmpty() || other.isEmpty());

    QProcess *parent =
        start(shell, {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $!; wait")});
    QProcess *prefixed = start(longer, {QStringLiteral("300")});
    QProcess *unrelated = start(other, {QStringLiteral("300")});
    ASSERT_TRUE(parent->waitForReadyRead(5000));
    const qint64 child = parent->readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(child, 0);
    ASSERT_FALSE(isGone(child));

    const QStringList listed = FunBase::getWindowsRunProgram(tag);
    EXPECT_TRUE(listed.contains(tag));
    EXPECT_TRUE(listed.contains(tag + QStringLiteral("_v2")));
    EXPECT_FALSE(listed.contains(QStringLiteral("rfkx") + tag));
    EXPECT_TRUE(FunBase::getWindowsRunProgram().contains(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    // Called with the program's path, as the update does.
    FunBase::killNameTask(temp.filePath(tag));
    EXPECT_TRUE(parent->waitForFinished(5000));
    EXPECT_TRUE(prefixed->waitForFinished(5000));
    EXPECT_TRUE(waitGone(child));
    EXPECT_EQ(unrelated->state(), QProcess::Running);
    EXPECT_FALSE(FunBase::getWindowsRunProgram(tag).contains(tag));
}

TEST_F(ProcessTest, EmptyNamesEndNothing)
{
    const QString program = copyProgram(QStringLiteral("/bin/sleep"), tag);
    ASSERT_FALSE(program.isEmpty());
    QProcess *running = start(program, {QStringLiteral("300")});
    ASSERT_EQ(running->state(), QProcess::Running);
    for (const QString &name :
         {QString(), QStringLiteral("/some/folder/"), QStringLiteral("C:\\dir\\")}) {
        FunBase::killNameTask(name);
        FunBase::killTask(name);
    }
    EXPECT_FALSE(running->waitForFinished(300));
    EXPECT_EQ(running->state(), QProcess::Running);
}

TEST_F(ProcessTest, HiddenCommandRunsWithoutAShellAndIsAwaited)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    // The arguments reach the program as they are: no shell splits or runs them.
    FunBase::runSystemCmdNoViewShell(QStringLiteral("touch"),
                                     {QStringLiteral("a b"), QStringLiteral("c;touch d")});
    FunBase::runSystemCmdNoViewShell(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 0.3; echo done > late.txt")});
    FunBase::runSystemCmdNoViewShell(QString(), {QStringLiteral("ignored")});
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("a b"))));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("c;touch d"))));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("d"))));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("late.txt"))));
}

} // namespace

#endif

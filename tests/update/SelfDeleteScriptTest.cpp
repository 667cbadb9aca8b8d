#include "update/SelfDeleteScript.h"
#include "SelfDelete.h"
#include "UpdateStandin.h"
#include "update/RemovalPlan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <thread>

namespace {

RemovalPlan windowsPlan(const QString &root)
{
    RemovalPlan plan;
    plan.program = root + "\\VorlinUsbDeviceRFTool.exe";
    plan.files = QStringList{plan.program, root + "\\res\\image\\logo.ico",
                             root + "\\VorlinUsbDeviceRFTool.manifest"};
    plan.folders = QStringList{root + "\\res\\image", root + "\\res", root};
    return plan;
}

QList<QByteArray> batchLines(const RemovalPlan &plan, const QString &bat, const char *codec)
{
    const std::optional<QByteArray> text =
        SelfDeleteScript::batchFile(plan, bat, 4242, QTextCodec::codecForName(codec));
    EXPECT_TRUE(text);
    QList<QByteArray> lines = text.value_or("").split('\n');
    EXPECT_EQ(lines.takeLast(), ""); // the text ends with a line end
    for (const QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
    }
    return lines;
}

} // namespace

// The batch file cannot run here: what it may do is checked line by line. It deletes the
// plan's files and nothing else, removes folders only when empty, writes no file, and ends
// no process but the old instance, by its id, when that still runs the old program.
TEST(SelfDeleteScript, BatchFileRemovesThePlanAndEndsOnlyTheOldInstance)
{
    const QString root = QStringLiteral("C:\\Program Files\\Vorlin Tool");
    const QString bat = QStringLiteral("C:\\Users\\me\\AppData\\Local\\Temp\\rm-Ab12Cd.bat");
    const QList<QByteArray> lines = batchLines(windowsPlan(root), bat, "windows-1252");
    QStringList deleted;
    QStringList removed_folders;
    QStringList ending;
    for (QByteArray line : lines) {
        line.chop(1);
        const QString text = QString::fromLatin1(line);
        if (text.startsWith("del /f /q \"") && text.endsWith("\" >nul 2>&1")) {
            deleted << text.mid(11, text.size() - 11 - 11);
        } else if (text.startsWith("rmdir ")) {
            removed_folders << text;
        }
        if (text.contains("taskkill")) {
            ending << text;
        }
        // Nothing is written anywhere: output goes to nul only.
        QRegularExpressionMatchIterator redirects =
            QRegularExpression(QStringLiteral(">\\s*(\\S+)")).globalMatch(text);
        while (redirects.hasNext()) {
            const QString target = redirects.next().captured(1);
            EXPECT_TRUE(target == "nul" || target == "&1") << text.toStdString();
        }
    }
    EXPECT_EQ(deleted,
              QStringList({root + "\\VorlinUsbDeviceRFTool.exe", root + "\\res\\image\\logo.ico",
                           root + "\\VorlinUsbDeviceRFTool.manifest"}));
    EXPECT_EQ(removed_folders, QStringList({"rmdir \"" + root + "\\res\\image\" >nul 2>&1",
                                            "rmdir \"" + root + "\\res\" >nul 2>&1",
                                            "rmdir \"" + root + "\" >nul 2>&1"}));
    // The program's file goes first, once no process runs it: then the rest follows.
    EXPECT_TRUE(lines.contains("tasklist /fi \"PID eq 4242\" /nh 2>nul | find \" 4242 \" >nul || "
                               "del /f /q \"" +
                               root.toLatin1() + "\\VorlinUsbDeviceRFTool.exe\" >nul 2>&1\r"));
    ASSERT_EQ(ending.size(), 1);
    EXPECT_EQ(ending[0], "if %tries% equ 10 tasklist /fi \"PID eq 4242\" /fi \"IMAGENAME eq "
                         "VorlinUsbDeviceRFTool.exe\" /nh 2>nul | find \" 4242 \" >nul && "
                         "taskkill /f /pid 4242 >nul 2>&1");
    EXPECT_EQ(lines.last(), "del /f /q \"" + bat.toLatin1() + "\" >nul 2>&1 & exit\r");
}

TEST(SelfDeleteScript, BatchFileNeverNamesAnotherPath)
{
    // "%" would expand a variable inside the batch file.
    const QList<QByteArray> lines =
        batchLines(windowsPlan("C:\\100%done"), "C:\\100%done\\rm.bat", "windows-1252");
    EXPECT_TRUE(
        lines.contains("del /f /q \"C:\\100%%done\\VorlinUsbDeviceRFTool.exe\" >nul 2>&1\r"));
    EXPECT_EQ(lines.last(), "del /f /q \"C:\\100%%done\\rm.bat\" >nul 2>&1 & exit\r");
    // In the ANSI code page of the system.
    const QList<QByteArray> gbk = batchLines(windowsPlan("D:\\工具"), "D:\\tmp\\rm.bat", "GBK");
    EXPECT_TRUE(gbk.contains("rmdir \"D:\\\xb9\xa4\xbe\xdf\" >nul 2>&1\r"));
    // A character the code page lacks would turn into "?", a wildcard for del.
    EXPECT_FALSE(SelfDeleteScript::batchFile(windowsPlan(QStringLiteral("C:\\Жук")), "C:\\rm.bat",
                                             1, QTextCodec::codecForName("windows-1252")));
}

// The real script of this system, after the old program, which runs from its own file:
// nothing goes while it runs; then exactly the plan's files, the folders that are empty, and
// the script itself.
TEST(SelfDeleteScript, ScriptRemovesThePlanAfterTheProgramEnded)
{
    struct Case
    {
        const char *name;
        bool user_file; // a file of the user's beside the program
    };
    for (const Case c : {Case{"folder left empty", false}, Case{"user file stays", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("old tool's dir");
        ASSERT_TRUE(QDir().mkpath(folder + "/res/image"));
        RemovalPlan plan;
        plan.program = folder + "/" + UpdateStandin::programName("old tool");
        plan.files = QStringList{plan.program, folder + "/res/image/logo.ico"};
        plan.folders = QStringList{folder + "/res/image", folder + "/res", folder};
        ASSERT_TRUE(QFile::copy(UpdateStandin::file(), plan.program));
        QStringList others = {folder + "/res/image/logo.ico"};
        if (c.user_file) {
            others << folder + "/res/my notes.txt";
        }
        for (const QString &file : others) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString script_path = tmp.filePath("remove-old" + SelfDeleteScript::scriptSuffix());

        QProcess old_program;
        old_program.start(plan.program, {"--sleep", "30"});
        ASSERT_TRUE(old_program.waitForStarted());
        const std::optional<QByteArray> text =
            SelfDeleteScript::forThisSystem(plan, script_path, old_program.processId());
        ASSERT_TRUE(text);
        QFile script(script_path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(*text);
        script.close();
        ASSERT_TRUE(platform::startSelfDelete(script_path));

        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_TRUE(QFileInfo::exists(plan.program)) << "removed while the program still ran";
        EXPECT_EQ(old_program.state(), QProcess::Running) << "the script ended the program";
        old_program.kill();
        old_program.waitForFinished();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(script_path); }, 20000));
        for (const QString &file : plan.files) {
            EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(folder + "/res/my notes.txt"), c.user_file);
        EXPECT_FALSE(QFileInfo::exists(folder + "/res/image"));
        EXPECT_EQ(QFileInfo::exists(folder), c.user_file);
        EXPECT_TRUE(QFileInfo::exists(tmp.path()));
    }
}

#include "update/SelfDeleteScript.h"
#include "SelfDelete.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <thread>

namespace {

QList<QByteArray> batchLines(const QString &target, bool is_dir, const QString &bat,
                             const char *codec)
{
    const std::optional<QByteArray> text =
        SelfDeleteScript::batchFile(target, is_dir, bat, QTextCodec::codecForName(codec));
    EXPECT_TRUE(text);
    EXPECT_TRUE(text.value_or("").endsWith("exit\r\n"));
    return text.value_or("").split('\n');
}

bool waitUntil(const std::function<bool()> &condition, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout_ms) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

TEST(SelfDeleteScript, BatchFileIsTwelveCrLfLinesWithQuotedPaths)
{
    const std::optional<QByteArray> text = SelfDeleteScript::batchFile(
        "C:\\Program Files\\Vorlin Tool\\VorlinUsbDeviceRFTool_V0.0.009.exe", false,
        "C:\\Program Files\\Vorlin Tool\\tmp.bat", QTextCodec::codecForName("windows-1252"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QByteArray("@echo off\r\n"
                                "set path=\"C:\\Program Files\\Vorlin "
                                "Tool\\VorlinUsbDeviceRFTool_V0.0.009.exe\"\r\n"
                                "echo Wscript.sleep 100 > t.vbs\r\n"
                                "for /l %%i in (1,1,200) do (\r\n"
                                "    if exist %path% (\r\n"
                                "        del %path%\r\n"
                                "        if exist %path% call t.vbs\r\n"
                                "    )\r\n"
                                ")\r\n"
                                "del t.vbs\r\n"
                                "del \"C:\\Program Files\\Vorlin Tool\\tmp.bat\"\r\n"
                                "exit\r\n"));
}

TEST(SelfDeleteScript, BatchFileForFolderInAnsiCodePage)
{
    const QList<QByteArray> lines = batchLines(QStringLiteral("D:\\工具\\VorlinUsbDeviceRFTool"),
                                               true, QStringLiteral("D:\\工具\\tmp.bat"), "GBK");
    ASSERT_EQ(lines.size(), 13); // twelve lines, each ending in CR LF
    EXPECT_EQ(lines[1], "set path=\"D:\\\xb9\xa4\xbe\xdf\\VorlinUsbDeviceRFTool\"\r");
    EXPECT_EQ(lines[5], "        rmdir /S /Q %path%\r");
    EXPECT_EQ(lines[10], "del \"D:\\\xb9\xa4\xbe\xdf\\tmp.bat\"\r");
}

TEST(SelfDeleteScript, BatchFileNeverNamesAnotherPath)
{
    // "%" would expand a variable inside the batch file.
    const QList<QByteArray> lines =
        batchLines("C:\\100%done\\%cd%.exe", false, "C:\\100%done\\tmp.bat", "windows-1252");
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[1], "set path=\"C:\\100%%done\\%%cd%%.exe\"\r");
    EXPECT_EQ(lines[10], "del \"C:\\100%%done\\tmp.bat\"\r");
    // A character the code page lacks would turn into "?", a wildcard for del.
    EXPECT_FALSE(SelfDeleteScript::batchFile(QStringLiteral("C:\\Жук\\a.exe"), false, "C:\\tmp.bat",
                                             QTextCodec::codecForName("windows-1252")));
}

TEST(SelfDeleteScript, ShellScriptRemovesTargetAfterTheProgramEnded)
{
    for (const bool is_dir : {false, true}) {
        SCOPED_TRACE(is_dir ? "folder" : "file");
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("old tool's dir");
        ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
        const QString target = is_dir ? folder : folder + "/old tool.exe";
        for (const QString &file : {folder + "/old tool.exe", folder + "/sub/lib.so"}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString script_path = QFileInfo(target).absolutePath() + "/tmp.sh";

        QProcess old_program;
        old_program.start("sleep", {"30"});
        ASSERT_TRUE(old_program.waitForStarted());
        QFile script(script_path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            SelfDeleteScript::shellScript(target, is_dir, script_path, old_program.processId()));
        script.close();
        ASSERT_TRUE(platform::startSelfDelete(script_path));

        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(QFileInfo::exists(target)) << "removed while the program still ran";
        old_program.kill();
        old_program.waitForFinished();
        EXPECT_TRUE(waitUntil(
            [&] { return !QFileInfo::exists(target) && !QFileInfo::exists(script_path); }, 5000));
        EXPECT_TRUE(QFileInfo::exists(tmp.path()));
    }
}

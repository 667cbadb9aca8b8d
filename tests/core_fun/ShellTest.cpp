/*
 * Checks on Linux how FunBase hands files to the desktop. openRun passes an absolute path to
 * xdg-open. explorerViewFile asks a file manager over D-Bus through gdbus or dbus-send, and falls
 * back to opening the folder with xdg-open. The fixture replaces PATH with a folder of its own
 * scripts and restores PATH and the current folder afterwards. addTool writes such a script,
 * makeFile creates empty files below the temporary root, and calls reads back and deletes a tool's
 * record.
 */
#include "fun/FunBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifdef Q_OS_LINUX

namespace {

// Stand-ins for the desktop tools, first (and only) on PATH: each records the
// arguments it got, one per line, and exits with a chosen code.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // Canonical, so that the absolute paths the code builds compare equal as strings to the
        // expected ones.
        root = QFileInfo(temp.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("bin")));
        saved_path = qgetenv("PATH");
        // Only the scripts in bin can be found; the scripts themselves start through the absolute
        // /bin/sh.
        qputenv("PATH", QFile::encodeName(root + QStringLiteral("/bin")));
        saved_current = QDir::currentPath();
    }

    void TearDown() override
    {
        qputenv("PATH", saved_path);
        QDir::setCurrent(saved_current);
    }

    void addTool(const QString &name, int exit_code)
    {
        QFile script(root + QStringLiteral("/bin/") + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each argument goes on its own line of "<root>/<name>.log", appended so that several runs
        // add up; an empty argument gives an empty line.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> "
                                    "'%1.log'\nexit %2\n")
                         .arg(root + QStringLiteral("/") + name)
                         .arg(exit_code)
                         .toUtf8());
        script.close();
        // Without the owner's execute bit the tool could not be started.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    // The recorded arguments, waiting a while for tools started detached.
    QStringList calls(const QString &name, int wait_ms = 5000)
    {
        const QString log = root + QLatin1Char('/') + name + QStringLiteral(".log");
        // Polls every 20 ms until the log exists or wait_ms has passed; the 50 ms afterwards gives
        // the script time to finish writing.
        for (int waited = 0; waited < wait_ms && !QFileInfo::exists(log); waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly)) {
            // No log within the wait means the tool never ran, returned as an empty list.
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The last piece is the empty string after the final newline.
        lines.removeLast();
        file.close();
        // Removing the log makes the next call see only later runs.
        file.remove();
        return lines;
    }

    QString makeFile(const QString &relative)
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir temp;
    QString root;
    QByteArray saved_path;
    QString saved_current;
};

TEST_F(ShellTest, OpenRunHandsTheAbsolutePathToTheDesktopOpener)
{
    addTool(QStringLiteral("xdg-open"), 0);
    makeFile(QStringLiteral("doc 1.pdf"));
    makeFile(QStringLiteral("new/prog.exe"));
    ASSERT_TRUE(QDir::setCurrent(root));

    FunBase::openRun(QStringLiteral("doc 1.pdf"));
    // The space stays inside one argument, and the relative name is made absolute from the current
    // folder.
    EXPECT_EQ(calls(QStringLiteral("xdg-open")), QStringList{root + QStringLiteral("/doc 1.pdf")});
    EXPECT_EQ(QDir::currentPath(), root);

    // jump moves the process into the file's folder and leaves it there.
    FunBase::openRun(QStringLiteral("new\\prog.exe"), true);
    // The backslash in the given name comes out as a "/" separator.
    EXPECT_EQ(calls(QStringLiteral("xdg-open")),
              QStringList{root + QStringLiteral("/new/prog.exe")});
    EXPECT_EQ(QDir::currentPath(), root + QStringLiteral("/new"));
}

TEST_F(ShellTest, ExplorerViewFileAsksTheFileManagerOverDBus)
{
    addTool(QStringLiteral("gdbus"), 0);
    addTool(QStringLiteral("xdg-open"), 0);
    // The comma, quotes and space in the folder name must reach gdbus only in encoded form.
    const QString file = makeFile(QStringLiteral("saved, 'logs'/log 1.txt"));

    FunBase::explorerViewFile(root + QStringLiteral("/missing.txt"));
    FunBase::explorerViewFile(file);
    // Twelve lines mean a single run: the missing file led to no gdbus call at all.
    const QStringList args = calls(QStringLiteral("gdbus"));
    ASSERT_EQ(args.size(), 12);
    EXPECT_EQ(args.mid(0, 10), (QStringList{"call", "--session", "--timeout", "5", "--dest",
                                            "org.freedesktop.FileManager1", "--object-path",
                                            "/org/freedesktop/FileManager1", "--method",
                                            "org.freedesktop.FileManager1.ShowItems"}));
    // One URI in a GVariant string array that needs no escaping.
    const QString array = args.at(10);
    ASSERT_TRUE(array.startsWith(QStringLiteral("['")) && array.endsWith(QStringLiteral("']")));
    const QString uri = array.mid(2, array.size() - 4);
    EXPECT_FALSE(uri.contains(QLatin1Char('\'')) || uri.contains(QLatin1Char(',')));
    EXPECT_EQ(QUrl::fromEncoded(uri.toLatin1()).toLocalFile(), file);
    // The twelfth argument is empty, which the script records as an empty line.
    EXPECT_EQ(args.at(11), QString());
    // gdbus succeeded, so the folder must not be opened as well; a short wait is used because this
    // log should never appear.
    EXPECT_EQ(calls(QStringLiteral("xdg-open"), 300), QStringList());
}

TEST_F(ShellTest, ExplorerViewFileFallsBackToOpeningTheFolder)
{
    const QString file = makeFile(QStringLiteral("dir/a.txt"));
    addTool(QStringLiteral("xdg-open"), 0);

    // No D-Bus tool at all.
    FunBase::explorerViewFile(file);
    // The folder holding the file is opened, not the file itself.
    EXPECT_EQ(calls(QStringLiteral("xdg-open")), QStringList{root + QStringLiteral("/dir")});

    // dbus-send without a file manager service.
    addTool(QStringLiteral("dbus-send"), 1);
    // dbus-send now exists but exits with 1, which still leads to the xdg-open fallback checked
    // below.
    FunBase::explorerViewFile(file);
    const QStringList sent = calls(QStringLiteral("dbus-send"));
    ASSERT_EQ(sent.size(), 9);
    // The eighth argument carries the file's encoded URI as a D-Bus string array.
    EXPECT_EQ(sent.at(7), QStringLiteral("array:string:") +
                              QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()));
    EXPECT_EQ(calls(QStringLiteral("xdg-open")), QStringList{root + QStringLiteral("/dir")});
}

} // namespace

#endif

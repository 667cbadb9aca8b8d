#include "main_face/AppStart.h"
#include "main_face/LogPaneEcho.h"
#include "version/Version.h"

#include "RfToolVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// What a program printed, with its lines ended as on Linux (Windows' text mode ends them with
// CR LF).
QString standardOutput(QProcess &program)
{
    return QString::fromLocal8Bit(program.readAllStandardOutput())
        .replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

AppStart::CommandLine parse(QStringList arguments)
{
    arguments.prepend(QStringLiteral("VorlinUsbDeviceRFTool"));
    return AppStart::parseCommandLine(arguments);
}

// -v means verbose, as on the command line; --version prints the version.
TEST(CommandLine, HelpAndVersionAnswerVerboseEchoesEverythingElseStartsTheTool)
{
    using Request = AppStart::CommandLineRequest;
    AppStart::setIdentity();
    struct Case
    {
        QStringList arguments;
        Request request;
        bool verbose;
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, Request::version, false},
        {{QStringLiteral("-v")}, Request::start, true},
        {{QStringLiteral("--verbose")}, Request::start, true},
        {{QStringLiteral("-v"), QStringLiteral("--version")}, Request::version, true},
        {{QStringLiteral("--help")}, Request::help, false},
        {{QStringLiteral("-h")}, Request::help, false},
        {{QStringLiteral("--help-all")}, Request::help, false},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, Request::help, false},
        {{QStringLiteral("--self-check")}, Request::self_check, false},
        {{QStringLiteral("--self-check"), QStringLiteral("--version")}, Request::version, false},
        // Qt's own options and anything unknown are not the tool's business, as before.
        {{}, Request::start, false},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, Request::start, false},
        {{QStringLiteral("--unknown")}, Request::start, false},
        {{QStringLiteral("file.ini")}, Request::start, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const AppStart::CommandLine command_line = parse(c.arguments);
        EXPECT_EQ(command_line.request, c.request);
        EXPECT_EQ(command_line.verbose, c.verbose);
    }
    EXPECT_EQ(AppStart::commandLineAnswer(Request::version, QString()),
              QStringLiteral("VorlinUsbDeviceRFTool 0.0.009\n"));
    const QString help =
        AppStart::commandLineAnswer(Request::help, QStringLiteral("What the program is."));
    for (const char *part :
         {"What the program is.", "--version", "--help", "-v, --verbose", "--self-check"}) {
        EXPECT_TRUE(help.contains(QString::fromLatin1(part))) << part << "\n" << help.toStdString();
    }
    EXPECT_FALSE(help.contains(QStringLiteral("-v, --version"))) << help.toStdString();
    EXPECT_EQ(AppStart::commandLineAnswer(Request::start, QString()), QString());
}

// With -v every text the log panes receive goes to standard error as plain lines.
TEST(CommandLine, VerboseEchoesTheLogPanesAsPlainLines)
{
    QPlainTextEdit pane;
    std::FILE *out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        const LogPaneEcho echo(&pane, out);
        pane.appendHtml(QStringLiteral("<font color=#0000ff>[2024-11-26 16:51:38.046512] [Reset "
                                       "Command]</font><br>&gt;&gt;&gt; <b>Success!</b>"));
        pane.clear();
        pane.appendHtml(QStringLiteral("[time]-&gt;: 0A 30 01"));
        pane.appendHtml(QStringLiteral("[time]&lt;-: 0A 30 04"));
    }
    pane.appendHtml(QStringLiteral("after the echo ended"));
    std::rewind(out);
    QByteArray written(4096, '\0');
    written.resize(int(std::fread(written.data(), 1, std::size_t(written.size()), out)));
    std::fclose(out);
    EXPECT_EQ(QString::fromUtf8(written),
              QStringLiteral("[2024-11-26 16:51:38.046512] [Reset Command]\n>>> Success!\n"
                             "[time]->: 0A 30 01\n[time]<-: 0A 30 04\n"));
}

TEST(CommandLine, IdentityComesFromTheOneVersion)
{
    AppStart::setIdentity();
    const Version version;
    EXPECT_EQ(version.version, RFTOOL_VERSION_NUMBER);
    EXPECT_EQ(version.calcVersionStr(), QStringLiteral(RFTOOL_VERSION_TEXT));
    EXPECT_EQ(QCoreApplication::applicationName(), version.name);
    EXPECT_EQ(QCoreApplication::applicationVersion(), version.calcVersionStr());
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Vorlin"));
    EXPECT_EQ(QGuiApplication::desktopFileName(),
              QStringLiteral("com.vorlin.VorlinUsbDeviceRFTool"));
}

// The window is raster-only unless the environment chose an OpenGL integration.
TEST(CommandLine, WindowsLoadNoOpenGlUnlessTheEnvironmentAsks)
{
    const QByteArray saved = qgetenv("QT_XCB_GL_INTEGRATION");
    const bool was_set = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    qunsetenv("QT_XCB_GL_INTEGRATION");
    EXPECT_TRUE(AppStart::setRasterOnlyWindows());
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_glx");
    EXPECT_FALSE(AppStart::setRasterOnlyWindows());
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("xcb_glx"));
    if (was_set) {
        qputenv("QT_XCB_GL_INTEGRATION", saved);
    } else {
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
}

// The real program, with no display at all: no X server, no platform chosen.
TEST(CommandLine, ProgramPrintsItsVersionWithoutADisplay)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    struct Case
    {
        const char *option;
        QString output_part;
    };
    const Case cases[] = {
        {"--version", QStringLiteral("VorlinUsbDeviceRFTool 0.0.009\n")},
        {"--help", QStringLiteral("--version")},
        {"--help", QStringLiteral("RF test tool for USB HID radio boards")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(elsewhere.path());
        program.start(QStringLiteral(RFTOOL_APP_FILE), {QString::fromLatin1(c.option)});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        const QString out = standardOutput(program);
        EXPECT_TRUE(out.contains(c.output_part)) << out.toStdString();
        // It started nothing: no settings file where it was started.
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
}

// What an update asks a new version: the real program starts as it would for its window, finds
// what it needs, prints its name and version and ends, writing nothing.
TEST(CommandLine, ProgramAnswersItsSelfCheck)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(elsewhere.path());
    program.start(QStringLiteral(RFTOOL_APP_FILE), {QStringLiteral("--self-check")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(standardOutput(program), QStringLiteral("VorlinUsbDeviceRFTool 0.0.009\n"));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// --help names the settings file: in a working folder the program can write, there; in one it
// cannot, the user's configuration folder (XDG_CONFIG_HOME on Linux, the local application
// data folder on Windows).
TEST(CommandLine, HelpNamesWhereTheSettingsLive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
#ifdef _WIN32
    const QString user_base =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#else
    const QString user_base = dir.filePath(QStringLiteral("config"));
#endif
    const QString file = QStringLiteral("VorlinUsbDeviceRFTool.temp");
    struct Case
    {
        QString working_folder;
        QString settings_file;
    };
    std::vector<Case> cases{{dir.path(), QDir(dir.path()).filePath(file)}};
    // A file system that takes no new files, even from an administrator (Z:\proc under Wine).
#ifdef _WIN32
    const QString refusing = QStringLiteral("Z:/proc");
#else
    const QString refusing = QStringLiteral("/proc");
#endif
    if (QFileInfo(refusing).isDir()) {
        cases.push_back({refusing, QDir(user_base).filePath(
                                       QStringLiteral("Vorlin/VorlinUsbDeviceRFTool/") + file)});
    } else {
        ADD_FAILURE() << "no folder here that refuses new files";
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.working_folder.toStdString());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(c.working_folder);
        program.start(QStringLiteral(RFTOOL_APP_FILE), {QStringLiteral("--help")});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        const QString out = standardOutput(program);
        EXPECT_TRUE(out.contains(QStringLiteral("Settings file: ") +
                                 QDir::toNativeSeparators(c.settings_file) + QLatin1Char('\n')))
            << out.toStdString();
    }
    // Only the working folder's write test ran: nothing is left, no folder made.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace

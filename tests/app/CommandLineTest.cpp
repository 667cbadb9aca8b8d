#include "main_face/AppStart.h"
#include "version/Version.h"

#include "RfToolVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

AppStart::CommandLineRequest request(QStringList arguments)
{
    arguments.prepend(QStringLiteral("VorlinUsbDeviceRFTool"));
    return AppStart::commandLineRequest(arguments);
}

TEST(CommandLine, HelpAndVersionAnswerEverythingElseStartsTheTool)
{
    using Request = AppStart::CommandLineRequest;
    AppStart::setIdentity();
    struct Case
    {
        QStringList arguments;
        Request request;
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, Request::version},
        {{QStringLiteral("-v")}, Request::version},
        {{QStringLiteral("--help")}, Request::help},
        {{QStringLiteral("-h")}, Request::help},
        {{QStringLiteral("--help-all")}, Request::help},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, Request::help},
        // Qt's own options and anything unknown are not the tool's business, as before.
        {{}, Request::start},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen")}, Request::start},
        {{QStringLiteral("--unknown")}, Request::start},
        {{QStringLiteral("file.ini")}, Request::start},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(request(c.arguments), c.request)
            << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(AppStart::commandLineAnswer(Request::version),
              QStringLiteral("VorlinUsbDeviceRFTool 0.0.009\n"));
    const QString help = AppStart::commandLineAnswer(Request::help);
    EXPECT_TRUE(help.contains(QStringLiteral("--version"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--help"))) << help.toStdString();
    EXPECT_EQ(AppStart::commandLineAnswer(Request::start), QString());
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
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        EXPECT_TRUE(out.contains(c.output_part)) << out.toStdString();
        // It started nothing: no settings file where it was started.
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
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
    if (QFileInfo(QStringLiteral("/proc")).isDir()) {
        cases.push_back(
            {QStringLiteral("/proc"),
             QDir(user_base).filePath(QStringLiteral("Vorlin/VorlinUsbDeviceRFTool/") + file)});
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
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("Settings file: ") +
                                 QDir::toNativeSeparators(c.settings_file) + QLatin1Char('\n')))
            << out.toStdString();
    }
    // Only the working folder's write test ran: nothing is left, no folder made.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace

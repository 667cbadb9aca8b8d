#include "main_face/AppStart.h"
#include "version/Version.h"

#include "RfToolVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::optional<QString> answer(QStringList arguments)
{
    arguments.prepend(QStringLiteral("VorlinUsbDeviceRFTool"));
    return AppStart::commandLineAnswer(arguments);
}

TEST(CommandLine, HelpAndVersionAnswerEverythingElseStartsTheTool)
{
    AppStart::setIdentity();
    const QString version_line = QStringLiteral("VorlinUsbDeviceRFTool 0.0.009\n");
    EXPECT_EQ(answer({QStringLiteral("--version")}), version_line);
    EXPECT_EQ(answer({QStringLiteral("-v")}), version_line);
    for (const char *help : {"--help", "-h"}) {
        const std::optional<QString> text = answer({QString::fromLatin1(help)});
        ASSERT_TRUE(text.has_value()) << help;
        EXPECT_TRUE(text->contains(QStringLiteral("--version"))) << text->toStdString();
        EXPECT_TRUE(text->contains(QStringLiteral("--help"))) << text->toStdString();
    }
    // Qt's own options and anything unknown are not the tool's business, as before.
    const QStringList starts[] = {
        {},
        {QStringLiteral("-platform"), QStringLiteral("offscreen")},
        {QStringLiteral("--unknown")},
        {QStringLiteral("file.ini")},
    };
    for (const QStringList &arguments : starts) {
        EXPECT_FALSE(answer(arguments).has_value())
            << arguments.join(QLatin1Char(' ')).toStdString();
    }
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

} // namespace

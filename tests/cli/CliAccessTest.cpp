/*
 * Runs the built command-line runner as a child process to check two things: how it reports a
 * board the system refuses this user, and what --grant-access does. The demo options simulate the
 * boards and the refusal. Each --grant-access block builds a FakePkexec with a status of -1, 126
 * or 0, runs the same command, and checks both the runner's exit code and messages and the
 * arguments that reached pkexec.
 */
#include "CliProcess.h"
#include "FakePkexec.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The helper's path is fixed at build time from RFTOOL_BINARY_DIR; it must appear as the first
// pkexec argument and inside the printed sudo command.
const QString HELPER = QStringLiteral(RFTOOL_BINARY_DIR "/VorlinUsbDeviceRFTool-grant-access");

// A board the system refuses this user: its lines say so, with the device, its ids, why and
// the --grant-access command, instead of "occupied"; the other board runs.
TEST(CliAccessTest, RefusedBoardTellsThePermissionAndTheGrantCommand)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    CliProcess cli;
    // With --demo-denied 2 the second of the two simulated boards is refused, so the run ends with
    // status 1 even though sim-hidraw1 completes its test.
    ASSERT_EQ(cli.run({"--demo", "--demo-boards", "2", "--all", "--demo-denied", "2", "--set",
                       "LANGUAGE=1", "--mode", "bt-carrier", "--duration", "1"}),
              1)
        << cli.err().toStdString();
    const QString out = cli.out();
    // Parts are matched as substrings of the whole output, and the "Why:" line only by its prefix,
    // so the reason text after it may be anything.
    const QString expected[] = {
        "[sim-hidraw2] Failed to open: this user has no permission to use the USB device. "
        "(Failed to open a device with path 'sim-hidraw2': Permission denied)\n"
        "[sim-hidraw2] Device: sim-hidraw2, USB ids 046d:c077.\n"
        "[sim-hidraw2] Why: ",
        "[sim-hidraw2] Fix: run \"VorlinUsbDeviceRFTool-cli --grant-access --vid 046d --pid "
        "c077\" to install a udev rule for the ids 046d:c077 (asks for an administrator "
        "password).\n",
        "sim-hidraw1: completed bt-carrier",
        "sim-hidraw2: failed bt-carrier",
    };
    for (const QString &part : expected) {
        EXPECT_TRUE(out.contains(part)) << part.toStdString() << "\nin:\n" << out.toStdString();
    }
    // The refusal must not be reported as a board in use.
    EXPECT_FALSE(out.contains("occupied")) << out.toStdString();
}

// In the settings' language (Chinese by default).
TEST(CliAccessTest, RefusalSpeaksTheSettingsLanguage)
{
    CliProcess cli;
    // Without --set LANGUAGE the settings' default language applies; status 1 because the only
    // board is refused.
    ASSERT_EQ(cli.run({"--demo", "--demo-denied", "1", "--mode", "bt-carrier", "--duration", "1"}),
              1);
    EXPECT_TRUE(cli.out().contains("打开失败，当前用户没有使用该 USB 设备的权限。"))
        << cli.out().toStdString();
    EXPECT_TRUE(cli.out().contains("设备：sim-hidraw1，USB ID 046d:c077。"))
        << cli.out().toStdString();
}

// --grant-access installs the rule for the configured ids through pkexec and then looks for the
// boards; a refused authentication is a failure; without pkexec it prints the sudo command.
TEST(CliAccessTest, GrantAccessRunsTheHelperThroughPkexecOrPrintsTheSudoCommand)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    // The ids are given in mixed case; every expected message and helper argument uses them
    // lower-cased, for example 1A2B becomes 1a2b.
    const QStringList grant{"--grant-access", "--vid", "1A2B",      "--pid",
                            "3c4d",           "--set", "LANGUAGE=1"};
    const QStringList granted_arguments{HELPER, "1a2b", "3c4d"};
    {
        // Status -1 leads to the sudo fallback: the helper path in single quotes, then the ids,
        // with exit status 1.
        FakePkexec pkexec(-1);
        CliProcess cli;
        EXPECT_EQ(cli.run(grant), 1);
        EXPECT_EQ(cli.err(), QStringLiteral("Polkit (pkexec) is not available here. Run this "
                                            "command in a terminal, then open the board "
                                            "again:\nsudo '") +
                                 HELPER + QStringLiteral("' 1a2b 3c4d\n"));
    }
    {
        // Status 126 counts as a refused authentication: the helper was still called with the ids,
        // but the run exits with 1.
        FakePkexec pkexec(126);
        CliProcess cli;
        EXPECT_EQ(cli.run(grant), 1);
        EXPECT_EQ(pkexec.arguments(), granted_arguments);
        EXPECT_EQ(cli.err(), QStringLiteral("Access was not granted.\n"));
    }
    {
        // On status 0 the runner then looks for boards with the ids; finding none still gives exit
        // status 0.
        FakePkexec pkexec(0);
        CliProcess cli;
        EXPECT_EQ(cli.run(grant), 0) << cli.err().toStdString();
        EXPECT_EQ(pkexec.arguments(), granted_arguments);
        EXPECT_EQ(cli.out(), QStringLiteral("Access granted for the ids 1a2b:3c4d.\n"
                                            "No board with the ids 1a2b:3c4d is plugged in.\n"));
    }
    CliProcess cli;
    // Combining --grant-access with --demo is a usage error, exit status 2.
    EXPECT_EQ(cli.run({"--grant-access", "--demo"}), 2);
    EXPECT_TRUE(cli.err().contains("--grant-access is for real boards")) << cli.err().toStdString();
}

} // namespace

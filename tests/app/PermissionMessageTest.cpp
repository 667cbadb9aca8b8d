/*
 * Checks how a refused USB open is told to the user and how access is then granted, mostly on
 * Linux. The window tests drive RfTestFixture's simulated board (board, sim) through the dialog's
 * open button or auto-open mode and read the message boxes, the status bar and the test log, with
 * pkexec replaced by FakePkexec. Other tests build the pieces alone: the channel's kept open
 * error, the PermissionMessage texts chosen from platform::DeviceAccessFacts, the udev rule scan,
 * the session facts read from the environment, and the hidapi backend's error mapping. Tests that
 * change the global language pointer or environment variables put them back before they end.
 */
#include "FakePkexec.h"
#include "MessageBoxAnswerer.h"
#include "RfTestFixture.h"

#include "DeviceAccess.h"
#include "SimBackend.h"
#include "config/FaceConfig.h"
#include "device_access/AccessGrant.h"
#include "device_access/PermissionMessage.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "rf_test/AccessGrantPrompt.h"
#include "rf_test/BluetoothRfTest.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"
#include "usb_hid/HidapiBackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Builds an open error of any kind for sim->setOpenError, so a failure other than a permission
// refusal can be simulated, such as EBUSY below; the path field keeps its default.
HidOpenError refusal(HidOpenError::Kind kind, int system_error, const char *detail)
{
    HidOpenError error;
    error.kind = kind;
    error.system_error = system_error;
    error.detail = QString::fromLatin1(detail);
    return error;
}

// The message box shown without blocking (Grant access offers), or null.
QMessageBox *shownBox()
{
    // Returns the first visible box among the top-level widgets, so a closed box that still exists
    // does not count; tests wait for null to know a box has gone.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

QMessageBox *waitForBox()
{
    QMessageBox *box = nullptr;
    // qWaitFor keeps processing events while polling for up to 5 seconds; the lambda stores the
    // box it found in the captured pointer, so the box seen at the moment of success is returned,
    // and null on a timeout.
    return QTest::qWaitFor([&box] { return (box = shownBox()) != nullptr; }, 5000) ? box : nullptr;
}

QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    // Matches the exact shown label, so callers pass the text in the current language; custom
    // buttons such as Grant access have no standard button to look up, unlike Ok.
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// What pkexec gets for the default ids.
QStringList grantedArguments()
{
    // The ids go as four lower-case hex digits without 0x, as 046d:c077 for the fixture's board.
    return {AccessGrant::helperPath(), QStringLiteral("046d"), QStringLiteral("c077")};
}

using DeviceAccess = RfTestFixture;

// A board the system refuses this user: the box names the device, its ids and why, and offers
// Grant access; the test log keeps the system's own words. In the language shown.
TEST_F(DeviceAccess, RefusedOpenNamesTheDeviceAndOffersGrantAccess)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    // One case per language: the expected headline, device line, start of the reason line and both
    // button labels.
    struct Case
    {
        int language;
        QString headline;
        QString device_line;
        QString why;
        QString grant_button;
        QString ok_button;
    };
    // Simulated boards are numbered across the tests.
    const QString path = QString::fromUtf8(board->identity().path);
    // The device line carries the board's path, read from the board rather than written out, since
    // simulated boards are numbered across tests.
    const Case cases[] = {
        {LGM_EN,
         QStringLiteral("Failed to open: this user has no permission to use the USB device."),
         QStringLiteral("Device: RF Test Board (MI_02) (%1), USB ids 046d:c077.").arg(path),
         QStringLiteral("Why: "), QStringLiteral("Grant access"), QStringLiteral("OK")},
        {LGM_CN, QStringLiteral("打开失败，当前用户没有使用该 USB 设备的权限。"),
         QStringLiteral("设备：RF Test Board (MI_02) (%1)，USB ID 046d:c077。").arg(path),
         QStringLiteral("原因："), QStringLiteral("授予访问权限"), QStringLiteral("确定")},
    };
    startWindow();
    // From here every open of the board is refused as permission denied, until access is allowed
    // again below.
    board->setAccessDenied(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headline.toStdString());
        // The language is switched and the message box style sheet applied again before the click,
        // so the box is built in this case's language.
        gol::language->setModel(c.language);
        qApp->setStyleSheet(gol::language->getLanguageMegBoxType());
        ui().usbOpenCtrlBt->click();
        QMessageBox *box = waitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->text(), c.headline);
        // The informative text is split into lines: device first, reason second, and a last line
        // naming the ids; at least three are required before lines[1] and last() are read.
        const QStringList lines = box->informativeText().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3) << box->informativeText().toStdString();
        EXPECT_EQ(lines[0], c.device_line);
        EXPECT_TRUE(lines[1].startsWith(c.why)) << lines[1].toStdString();
        EXPECT_TRUE(lines.last().contains(QStringLiteral("046d:c077")))
            << lines.last().toStdString();
        QAbstractButton *grant = buttonWithText(box, c.grant_button);
        ASSERT_NE(grant, nullptr);
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), c.ok_button);
        EXPECT_FALSE(usb().isOpen());
        // The log keeps the system's own reason beside the message.
        const QString log = testLog();
        // The log puts the backend's own text in parentheses after the shown headline, for example
        // the headline followed by " (Failed to open a device with path '<path>': Permission
        // denied)".
        EXPECT_TRUE(log.contains(
            c.headline +
            QStringLiteral(" (Failed to open a device with path '%1': Permission denied)")
                .arg(path)))
            << log.toStdString();
        EXPECT_TRUE(log.contains(c.device_line)) << log.toStdString();
        ok->click();
        // Waiting until no box is visible keeps the next case's waitForBox from finding this same
        // box.
        ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() == nullptr; }, 2000));
    }
    // Another failure keeps the panel's box, without Grant access.
    gol::language->setModel(LGM_EN);
    qApp->setStyleSheet(gol::language->getLanguageMegBoxType());
    // Access is allowed again but the next open fails with EBUSY of kind other; the answerer
    // presses OK on that box and records it, and its single OK button shows Grant access is
    // offered only for permission refusals.
    board->setAccessDenied(false);
    sim->setOpenError(refusal(HidOpenError::Kind::other, EBUSY, "busy"));
    MessageBoxAnswerer answerer({QMessageBox::Ok});
    ui().usbOpenCtrlBt->click();
    ASSERT_TRUE(answerer.waitAllAnswered());
    EXPECT_EQ(answerer.seen()[0].text,
              QStringLiteral("Failed to open because the USB device is occupied."));
    EXPECT_EQ(answerer.seen()[0].button_texts, QStringList{QStringLiteral("OK")});
}

// Grant access runs the helper through pkexec for the configured ids and opens the board again
// once granted; a refused authentication opens nothing; without pkexec the box shows the sudo
// command to type.
TEST_F(DeviceAccess, GrantAccessRunsTheHelperThroughPkexecThenOpens)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    startWindow();
    board->setAccessDenied(true);
    // Clicks open, waits for the refusal box and presses Grant access; each block below first sets
    // up a FakePkexec with a different exit status and checks what follows.
    const auto grantFromBox = [this] {
        ui().usbOpenCtrlBt->click();
        QMessageBox *box = waitForBox();
        ASSERT_NE(box, nullptr);
        QAbstractButton *grant = buttonWithText(box, QStringLiteral("Grant access"));
        ASSERT_NE(grant, nullptr);
        grant->click();
    };
    {
        // With a FakePkexec built from -1 no pkexec run follows; instead a second box gives the
        // command to type, the helper path quoted for the shell followed by the two ids.
        FakePkexec pkexec(-1);
        grantFromBox();
        QMessageBox *sudo = waitForBox();
        ASSERT_NE(sudo, nullptr);
        EXPECT_EQ(sudo->text(), text(view_str::ACCESS_SUDO_STR));
        EXPECT_EQ(sudo->informativeText(), QStringLiteral("sudo '") + AccessGrant::helperPath() +
                                               QStringLiteral("' 046d c077"));
        sudo->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() == nullptr; }, 2000));
    }
    {
        // The user dismissed the password request: no box, the board stays closed.
        FakePkexec pkexec(AccessGrant::PKEXEC_NOT_AUTHORIZED);
        // The spy is made before the click so it catches grantEnded, whose first argument tells
        // whether access was granted.
        QSignalSpy ended(dlg().access_grant, &AccessGrantPrompt::grantEnded);
        grantFromBox();
        // wait() processes events for up to 10 seconds, while the grant runs in the background.
        ASSERT_TRUE(ended.wait(10000));
        EXPECT_FALSE(ended.at(0).at(0).toBool());
        EXPECT_EQ(pkexec.arguments(), grantedArguments());
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                // A refused authentication leaves only the not-granted text in the fail colour in
                // the status bar.
                return statusText() == statusHtml(view_str::ACCESS_NOT_GRANTED_STR, FAIL_COLOR);
            },
            2000))
            << statusText().toStdString();
        EXPECT_EQ(shownBox(), nullptr);
        EXPECT_FALSE(usb().isOpen());
    }
    {
        FakePkexec pkexec(0);
        QSignalSpy ended(dlg().access_grant, &AccessGrantPrompt::grantEnded);
        grantFromBox();
        // What the helper's rule does for the board.
        board->setAccessDenied(false);
        ASSERT_TRUE(ended.wait(10000));
        EXPECT_TRUE(ended.at(0).at(0).toBool());
        EXPECT_EQ(pkexec.arguments(), grantedArguments());
        // The board is already open when grantEnded(true) arrives, so this is checked without
        // waiting.
        EXPECT_TRUE(usb().isOpen());
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return statusText() == statusHtml(view_str::DEV_REDAY_STR, SUCCESS_COLOR); },
            2000))
            << statusText().toStdString();
    }
}

// Auto-open mode tells the same in its log and status bar instead of "occupied", offers Grant
// access without stopping, and finds the board by itself once access is granted.
TEST_F(DeviceAccess, AutoOpenModeTellsThePermissionAndOpensOnceGranted)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    // Auto-open and carrier mode are written to the face configuration before the window starts,
    // as is the refusal, so the first automatic open already meets it.
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_AUTO_OPEN), 1);
    gol::face_cfg->setIntCfg(QString::fromLatin1(FACE_I_BLUETOOTH_T_MODE),
                             BluetoothRfTest::BLUETOOTH_CARRIER_MODE);
    board->setAccessDenied(true);
    startWindow();
    clickStart();
    const QString headline = text(view_str::USB_OPEN_PERMISSION_STR);
    ASSERT_TRUE(QTest::qWaitFor([&] { return testLog().contains(headline); }, 5000))
        << testLog().toStdString();
    const QString log = testLog();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Device: RF Test Board (MI_02) (%1), USB ids 046d:c077.")
                         .arg(QString::fromUtf8(board->identity().path))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Why: "))) << log.toStdString();
    // In auto-open mode the permission headline replaces the generic open failure text in the log.
    EXPECT_FALSE(log.contains(text(view_str::USB_OPEN_FAIL_STR))) << log.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return statusText() == statusHtml(view_str::USB_OPEN_PERMISSION_STR, FAIL_COLOR);
        },
        2000))
        << statusText().toStdString();
    // The refusal box is shown without blocking, so the auto-open loop keeps running behind it.
    QMessageBox *box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), headline);
    QAbstractButton *grant = buttonWithText(box, QStringLiteral("Grant access"));
    ASSERT_NE(grant, nullptr);

    // The grant succeeds and the board accepts opens before the click; nothing here reopens the
    // board, so it is the auto-open loop that must find it.
    FakePkexec pkexec(0);
    board->setAccessDenied(false);
    grant->click();
    // Opening proves the board (version, MAC, paired MAC): slow on a loaded machine.
    ASSERT_TRUE(QTest::qWaitFor([this] { return usb().isOpen(); }, 20000));
    EXPECT_EQ(pkexec.arguments(), grantedArguments());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return statusText() == statusHtml(view_str::DEV_REDAY_STR, SUCCESS_COLOR); },
        20000));
}

// The channel keeps the reason and the device of its last failed open until the next open.
TEST_F(DeviceAccess, ChannelKeepsTheReasonOfTheLastFailedOpen)
{
    // A channel over the simulated backend alone, with no window, to read its kept error directly.
    HidDeviceControl channel(sim);
    // Only boards with these ids and the "&MI_02" interface are listed; the fixture's board is the
    // single match.
    channel.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
    ASSERT_EQ(channel.findUsbDevice().size(), 1);
    board->setAccessDenied(true);
    EXPECT_FALSE(channel.open_index_device(0));
    // Closing after the failed open does not clear the kept error, as the reads below show.
    channel.close_device();
    const HidOpenError kept = channel.dev_ctrl.openError();
    EXPECT_EQ(kept.kind, HidOpenError::Kind::permission_denied);
    EXPECT_EQ(kept.system_error, EACCES);
    // The kept error also records which device was refused.
    EXPECT_EQ(kept.path, board->identity().path);
    board->setAccessDenied(false);
    EXPECT_TRUE(channel.open_index_device(0));
    // A successful open resets the kept error to kind none.
    EXPECT_EQ(channel.dev_ctrl.openError().kind, HidOpenError::Kind::none);
    channel.close_device();
    // A board that is gone is an ordinary failure.
    sim->removeBoard(board->identity().path);
    EXPECT_FALSE(channel.open_index_device(0));
    // A missing board fails with kind other, not as a permission refusal.
    EXPECT_EQ(channel.dev_ctrl.openError().kind, HidOpenError::Kind::other);
}

// The texts of the permission message in English, whatever the window shows.
class PermissionTexts : public ::testing::Test
{
protected:
    // Points the global language at an English LanguageControl owned by the fixture; TearDown
    // restores the previous pointer so later tests see the window's language again.
    void SetUp() override
    {
        saved = gol::language;
        gol::language = &english;
    }
    void TearDown() override { gol::language = saved; }

    LanguageControl english{LGM_EN};
    LanguageControl *saved = nullptr;
};

// Why a board was refused follows from what the system says: no rule for its ids, a rule that
// does not reach a remote session (and what its user lacks), a rule udev has not applied, or a
// system without such rules (nothing to grant).
TEST_F(PermissionTexts, TheReasonFollowsTheSystemsFacts)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    // Each case gives the system facts and the expected reason, the start of its line, and whether
    // a line about the access group appears.
    struct Case
    {
        bool grant_supported;
        bool rule_installed;
        bool local_seat;
        bool in_access_group;
        PermissionMessage::Reason reason;
        QString why_start;
        bool group_line;
    };
    using Reason = PermissionMessage::Reason;
    // The cases trace the choice: no rule gives no_rule whatever the seat; a rule with a remote
    // session gives remote_session, with the group line only when the user is outside the access
    // group; a rule with a local seat gives not_applied; no grant support gives system_refused.
    const Case cases[] = {
        {true, false, true, false, Reason::no_rule,
         QStringLiteral("Why: no udev rule gives users access to boards with the ids 1a2b:3c4d."),
         false},
        {true, false, false, false, Reason::no_rule, QStringLiteral("Why: no udev rule"), false},
        {true, true, false, false, Reason::remote_session,
         QStringLiteral("Why: this session is not at the computer's own seat (ssh, VNC)."), true},
        {true, true, false, true, Reason::remote_session,
         QStringLiteral("Why: this session is not at the computer's own seat"), false},
        {true, true, true, false, Reason::not_applied,
         QStringLiteral("Why: a udev rule names the ids 1a2b:3c4d, but it does not apply to this "
                        "board yet"),
         false},
        {false, false, false, false, Reason::system_refused,
         QStringLiteral("Why: the system refused this user the device."), false},
    };
    // Ids are given as 0x1A2B and 0x3C4D but every text shows them lower case as 1a2b:3c4d.
    PermissionMessage::Device device;
    device.name = QStringLiteral("RF Test Board (MI_02)");
    device.path = "/dev/hidraw7";
    device.vendor_id = 0x1A2B;
    device.product_id = 0x3C4D;
    device.detail = QStringLiteral("Permission denied");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why_start.toStdString());
        // Facts are filled in by hand, so no system state affects the chosen reason.
        platform::DeviceAccessFacts facts;
        facts.grant_supported = c.grant_supported;
        facts.rule_installed = c.rule_installed;
        facts.local_seat = c.local_seat;
        facts.in_access_group = c.in_access_group;
        facts.user = QStringLiteral("alice");
        const PermissionMessage message(device, facts);
        EXPECT_EQ(message.reason(), c.reason);
        EXPECT_TRUE(message.reasonLine().startsWith(c.why_start))
            << message.reasonLine().toStdString();
        // The program name given here is the one the Fix line tells the user to run, as in
        // "rftool-cli --grant-access --vid 1a2b --pid 3c4d".
        const QStringList console = message.consoleLines(QStringLiteral("rftool-cli"));
        ASSERT_GE(console.size(), 3);
        // Console order: headline with the detail in parentheses, device line, reason line, then
        // the group line if any, with the Fix line last only when granting is supported.
        EXPECT_EQ(console[0], QStringLiteral("Failed to open: this user has no permission to use "
                                             "the USB device. (Permission denied)"));
        EXPECT_EQ(console[1], QStringLiteral("Device: RF Test Board (MI_02) (/dev/hidraw7), USB "
                                             "ids 1a2b:3c4d."));
        EXPECT_EQ(console[2], message.reasonLine());
        // In the third case (rule installed, remote, not in the group) the group line names user
        // alice and the plugdev group with the adduser command.
        if (c.group_line) {
            EXPECT_EQ(message.groupLine(),
                      QStringLiteral("This user (alice) is not in the group plugdev: an "
                                     "administrator adds it with \"sudo adduser alice plugdev\"; "
                                     "log in again afterwards."));
            EXPECT_TRUE(console.contains(message.groupLine()));
        } else {
            EXPECT_EQ(message.groupLine(), QString());
        }
        if (c.grant_supported) {
            EXPECT_EQ(console.last(),
                      QStringLiteral("Fix: run \"rftool-cli --grant-access --vid 1a2b --pid "
                                     "3c4d\" to install a udev rule for the ids 1a2b:3c4d (asks "
                                     "for an administrator password)."));
            EXPECT_TRUE(message.grantLine().startsWith(
                QStringLiteral("Grant access installs a udev rule for the ids 1a2b:3c4d")));
        } else {
            EXPECT_FALSE(console.last().startsWith(QStringLiteral("Fix:")));
            EXPECT_EQ(message.grantLine(), QString());
        }
    }
}

// A rule counts for the ids when a line that is not a comment matches both as udev compares
// them (lower case), also when it is continued over two lines; other ids, upper-case ids,
// comments and files that are not rules do not count.
TEST(UdevRules, ARuleNamingBothIdsIsFound)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    struct Case
    {
        const char *file_name;
        const char *text;
        bool found;
    };
    // Found: a hidraw rule with both ids, and a rule whose line ends in a backslash and continues
    // on the next. Not found: upper-case ids, a commented line, the product id on a separate
    // uncontinued line, and a file not ending in .rules.
    const Case cases[] = {
        {"70-a.rules",
         "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1a2b\", ATTRS{idProduct}==\"3c4d\", "
         "TAG+=\"uaccess\"\n",
         true},
        {"70-a.rules",
         "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"1a2b\", \\\n  ATTR{idProduct}==\"3c4d\", "
         "MODE=\"0666\"\n",
         true},
        {"70-a.rules",
         "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1A2B\", ATTRS{idProduct}==\"3C4D\"\n", false},
        {"70-a.rules",
         "# SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1a2b\", ATTRS{idProduct}==\"3c4d\"\n", false},
        {"70-a.rules",
         "ATTRS{idVendor}==\"1a2b\", ATTRS{idProduct}==\"0001\"\nATTRS{idProduct}==\"3c4d\"\n",
         false},
        {"70-a.rules.disabled",
         "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1a2b\", ATTRS{idProduct}==\"3c4d\"\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Two directories form the search list and the rule file is written only into the second,
        // so a scan that stops after the first directory fails the found cases.
        QTemporaryDir first;
        QTemporaryDir second;
        ASSERT_TRUE(first.isValid() && second.isValid());
        QFile rule(second.filePath(QString::fromLatin1(c.file_name)));
        ASSERT_TRUE(rule.open(QIODevice::WriteOnly));
        rule.write(c.text);
        rule.close();
        EXPECT_EQ(platform::udevRuleNamesIds({first.path(), second.path()}, 0x1A2B, 0x3C4D),
                  c.found);
    }
}

// A session counts as at the local seat when logind (or, without its record, XDG_SEAT) gives
// it a seat and it is no ssh session; the device node's group is read from the node.
TEST(DeviceAccessFacts, SeatAndNodeGroupComeFromTheSession)
{
#ifdef _WIN32
    GTEST_SKIP() << "Linux only: device permissions granted through udev rules and polkit";
#endif
    struct Case
    {
        const char *ssh_connection;
        const char *seat;
        const char *session_id;
        bool local;
    };
    // Without ssh, a seat makes the session local; an SSH_CONNECTION makes it remote even with a
    // seat; a session id logind has no record of leaves XDG_SEAT to decide.
    const Case cases[] = {
        {nullptr, "seat0", nullptr, true},
        {nullptr, nullptr, nullptr, false},
        {"192.0.2.1 50000 192.0.2.2 22", "seat0", nullptr, false},
        // No logind record for the session: XDG_SEAT decides.
        {nullptr, "seat0", "rftool-no-such-session", true},
        {nullptr, nullptr, "rftool-no-such-session", false},
    };
    const char *names[] = {"SSH_CONNECTION", "SSH_CLIENT", "XDG_SEAT", "XDG_SESSION_ID"};
    // The optional tells a variable that was unset from one set to an empty value, so each is
    // restored exactly.
    std::vector<std::optional<QByteArray>> saved;
    for (const char *name : names) {
        saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                        : std::nullopt);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty regular file named like a hidraw node, whose group the facts must report as read
    // from the file.
    const QString node = dir.filePath(QStringLiteral("hidraw0"));
    QFile file(node);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ssh_connection ? c.ssh_connection : "-") + " " +
                     (c.seat ? c.seat : "-") + " " + (c.session_id ? c.session_id : "-"));
        // Every case sets or unsets all four variables, so nothing leaks from the previous case;
        // SSH_CLIENT stays unset, leaving SSH_CONNECTION alone to mark an ssh session.
        const std::pair<const char *, const char *> values[] = {
            {"SSH_CONNECTION", c.ssh_connection},
            {"SSH_CLIENT", nullptr},
            {"XDG_SEAT", c.seat},
            {"XDG_SESSION_ID", c.session_id}};
        for (const auto &[name, value] : values) {
            if (value != nullptr) {
                qputenv(name, value);
            } else {
                qunsetenv(name);
            }
        }
        const platform::DeviceAccessFacts facts =
            platform::deviceAccessFacts(0x1A2B, 0x3C4D, QFile::encodeName(node));
        // Every case expects granting to be supported and a non-empty user name, whatever the
        // seat.
        EXPECT_TRUE(facts.grant_supported);
        EXPECT_EQ(facts.local_seat, c.local);
        EXPECT_EQ(facts.node_group, QFileInfo(node).group());
        EXPECT_FALSE(facts.user.isEmpty());
    }
    // Puts each variable back as it was before the test.
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) {
            qputenv(names[i], *saved[i]);
        } else {
            qunsetenv(names[i]);
        }
    }
}

// The hidapi backend keeps hidapi's text, the system's error number and the device.
TEST(HidapiOpenError, FailedOpenKeepsTheLibraryTextAndTheSystemError)
{
#ifdef _WIN32
    GTEST_SKIP() << "hidraw paths and errno values are Linux's";
#endif
    HidapiBackend backend;
    // A path that does not exist fails with ENOENT, which counts as kind other, and the detail
    // text names the path.
    const QByteArray missing("/nonexistent/hidraw99");
    const HidBackend::OpenResult result = backend.openWithError(missing);
    EXPECT_EQ(result.device, nullptr);
    EXPECT_EQ(result.error.kind, HidOpenError::Kind::other);
    EXPECT_EQ(result.error.system_error, ENOENT);
    EXPECT_TRUE(result.error.detail.contains(QString::fromLatin1(missing)))
        << result.error.detail.toStdString();
}

// A device file this user may not open: hidapi's open fails with EACCES, which the backend
// reports as a permission failure. Root opens anything, so as root the check runs again in a
// child process as user nobody.
TEST(HidapiOpenError, RefusedAccessIsAPermissionFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "hidraw nodes and their permission bits are Linux's";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A child run gets the parent's device path through this variable and skips creating its own
    // file, so both runs test the same file.
    QString device = qEnvironmentVariable("RFTOOL_REFUSED_DEVICE");
    if (device.isEmpty()) {
        device = dir.filePath(QStringLiteral("hidraw0"));
        QFile file(device);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Empty permissions give mode 000, so an open by anyone but root fails with EACCES.
        ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
    }
    // Without root the check runs here and the test ends; only root goes on to start a child run.
    if (geteuid() != 0) {
        HidapiBackend backend;
        const HidBackend::OpenResult result = backend.openWithError(QFile::encodeName(device));
        EXPECT_EQ(result.device, nullptr);
        EXPECT_EQ(result.error.kind, HidOpenError::Kind::permission_denied);
        EXPECT_EQ(result.error.system_error, EACCES);
        EXPECT_TRUE(result.error.detail.contains(device)) << result.error.detail.toStdString();
        return;
    }
    // Dropping to another user needs setpriv; as root without it the check cannot run, so the test
    // is skipped.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        GTEST_SKIP() << "running as root without setpriv";
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RFTOOL_REFUSED_DEVICE"), device);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child drops to uid and gid 65534 with no extra groups and runs this test binary filtered
    // to this test alone.
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=HidapiOpenError.RefusedAccess*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The child must both exit 0 and report one passed test, so a filter that ran nothing, or a
    // skipped child run, does not count as a pass.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
#endif
}

} // namespace

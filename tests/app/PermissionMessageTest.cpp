#include "MessageBoxAnswerer.h"
#include "RfTestFixture.h"

#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "rf_test/OpenFailureText.h"
#include "rf_test/RfTestDlg.h"
#include "rf_test/UsbSettingCtrl.h"
#include "usb_hid/HidapiBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>

#include <unistd.h>

namespace {

HidOpenError refusal(HidOpenError::Kind kind, int system_error, const char *detail)
{
    HidOpenError error;
    error.kind = kind;
    error.system_error = system_error;
    error.detail = QString::fromLatin1(detail);
    return error;
}

using DeviceAccess = RfTestFixture;

// A board the system refuses this user: the box and the test log say so, with the fix, in the
// language shown; other failures keep the panel's text and write nothing to the log.
TEST_F(DeviceAccess, RefusedOpenTellsThePermissionAndTheFix)
{
    struct Case
    {
        int language;
        HidOpenError error;
        QString box_text;
        QString fix_start; // empty: no fix, no log entry
    };
    const QString denied_detail = QStringLiteral("Failed to open a device with path "
                                                 "'/dev/hidraw3': Permission denied");
    const Case cases[] = {
        {LGM_EN,
         refusal(HidOpenError::Kind::permission_denied, EACCES,
                 "Failed to open a device with path '/dev/hidraw3': Permission denied"),
         QStringLiteral("Failed to open: this user has no permission to use the USB device."),
         QStringLiteral("Install the tool's udev rule")},
        {LGM_CN,
         refusal(HidOpenError::Kind::permission_denied, EACCES,
                 "Failed to open a device with path '/dev/hidraw3': Permission denied"),
         QStringLiteral("打开失败，当前用户没有使用该 USB 设备的权限。"),
         QStringLiteral("请安装本工具的 udev 规则")},
        {LGM_EN, refusal(HidOpenError::Kind::other, EBUSY, "busy"),
         QStringLiteral("Failed to open because the USB device is occupied."), QString()},
        {LGM_CN, refusal(HidOpenError::Kind::other, 0, ""),
         QStringLiteral("打开失败，USB 设备被占用。"), QString()},
    };
    startWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box_text.toStdString());
        gol::language->setModel(c.language);
        sim->setOpenError(c.error);
        MessageBoxAnswerer answerer({QMessageBox::Ok});
        ui().usbOpenCtrlBt->click();
        ASSERT_EQ(answerer.seen().size(), 1u);
        const MessageBoxAnswerer::Seen &box = answerer.seen()[0];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.text, c.box_text);
        EXPECT_FALSE(usb().isOpen());
        if (c.fix_start.isEmpty()) {
            EXPECT_EQ(box.informative_text, QString());
            EXPECT_EQ(testLog(), QString());
            continue;
        }
        EXPECT_TRUE(box.informative_text.startsWith(c.fix_start))
            << box.informative_text.toStdString();
        EXPECT_TRUE(box.informative_text.endsWith(OpenFailureText::ruleInstallCommand()));
        EXPECT_TRUE(OpenFailureText::ruleInstallCommand().contains(
            QStringLiteral("/res/udev/70-vorlin-rftool.rules' /etc/udev/rules.d/")))
            << OpenFailureText::ruleInstallCommand().toStdString();
        // The log keeps the system's own reason beside the message.
        const QString log = testLog();
        EXPECT_TRUE(log.contains(c.box_text)) << log.toStdString();
        EXPECT_TRUE(log.contains(denied_detail)) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("udevadm control --reload-rules")))
            << log.toStdString();
    }
    // Once the rule is in place the same button opens the board.
    gol::language->setModel(LGM_EN);
    sim->setOpenError(HidOpenError());
    openDevice();
    EXPECT_TRUE(usb().isOpen());
}

// The channel keeps the reason of its last failed open until the next open.
TEST_F(DeviceAccess, ChannelKeepsTheReasonOfTheLastFailedOpen)
{
    HidDeviceControl channel(sim);
    channel.list_ctrl.setHidDeviceId(0x046D, 0xC077, QStringLiteral("&MI_02"));
    ASSERT_EQ(channel.findUsbDevice().size(), 1);
    sim->setOpenError(refusal(HidOpenError::Kind::permission_denied, EACCES, "denied"));
    EXPECT_FALSE(channel.open_index_device(0));
    channel.close_device();
    const HidOpenError kept = channel.dev_ctrl.openError();
    EXPECT_EQ(kept.kind, HidOpenError::Kind::permission_denied);
    EXPECT_EQ(kept.system_error, EACCES);
    EXPECT_EQ(kept.detail, QStringLiteral("denied"));
    sim->setOpenError(HidOpenError());
    EXPECT_TRUE(channel.open_index_device(0));
    EXPECT_EQ(channel.dev_ctrl.openError().kind, HidOpenError::Kind::none);
    channel.close_device();
    // A board that is gone is an ordinary failure.
    sim->removeBoard(board->identity().path);
    EXPECT_FALSE(channel.open_index_device(0));
    EXPECT_EQ(channel.dev_ctrl.openError().kind, HidOpenError::Kind::other);
}

// The hidapi backend keeps hidapi's text and the system's error number.
TEST(HidapiOpenError, FailedOpenKeepsTheLibraryTextAndTheSystemError)
{
    HidapiBackend backend;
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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString device = qEnvironmentVariable("RFTOOL_REFUSED_DEVICE");
    if (device.isEmpty()) {
        device = dir.filePath(QStringLiteral("hidraw0"));
        QFile file(device);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
    }
    if (geteuid() != 0) {
        HidapiBackend backend;
        const HidBackend::OpenResult result = backend.openWithError(QFile::encodeName(device));
        EXPECT_EQ(result.device, nullptr);
        EXPECT_EQ(result.error.kind, HidOpenError::Kind::permission_denied);
        EXPECT_EQ(result.error.system_error, EACCES);
        EXPECT_TRUE(result.error.detail.contains(device)) << result.error.detail.toStdString();
        return;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        GTEST_SKIP() << "running as root without setpriv";
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RFTOOL_REFUSED_DEVICE"), device);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=HidapiOpenError.RefusedAccess*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace

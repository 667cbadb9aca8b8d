/*
 * Grants this user access to boards with the given vendor and product ids, through pkexec when
 * AccessGrant offers that route, or else prints the command to run by hand. After a grant, it
 * tries to open each matching board and reports which now open. The exit code is failure when the
 * grant is refused, pkexec does not finish normally, or any board still fails to open.
 */
#include "CliAccessGrant.h"

#include "CliRequest.h"
#include "ConsoleOutput.h"
#include "device_access/AccessGrant.h"
#include "device_access/PermissionMessage.h"
#include "gol/gol.h"
#include "language/view_str.h"
#include "usb_hid/HidDeviceList.h"
#include "usb_hid/HidOpenDevice.h"
#include "usb_hid/HidapiBackend.h"

#include <QProcess>

CliAccessGrant::CliAccessGrant(int vendor_id, int product_id, const QString &filter,
                               ConsoleOutput &out)
    : vendor_id_(vendor_id), product_id_(product_id), filter_(filter), out_(out)
{}

int CliAccessGrant::run()
{
    const AccessGrant access(vendor_id_, product_id_);
    // Without a pkexec route, the manual command is printed and the run counts as failed.
    if (!access.viaPkexec()) {
        return printManualCommand();
    }
    // pkexec asks on this terminal when no desktop agent runs.
    QProcess pkexec;
    // Forwarding both ways lets pkexec's password prompt and the user's answer go through this
    // terminal.
    pkexec.setProcessChannelMode(QProcess::ForwardedChannels);
    pkexec.setInputChannelMode(QProcess::ForwardedInputChannel);
    pkexec.start(access.program(), access.arguments());
    // The wait has no time limit; a pkexec that cannot start or that crashes counts as a refusal.
    if (!pkexec.waitForFinished(-1) || pkexec.exitStatus() != QProcess::NormalExit) {
        out_.errorLine(gol::text(view_str::ACCESS_NOT_GRANTED_STR));
        return CLI_EXIT_RUN_FAILED;
    }
    // A missing authentication agent falls back to the manual command rather than reporting a
    // refusal.
    if (pkexec.exitCode() == AccessGrant::PKEXEC_NO_AGENT) {
        return printManualCommand();
    }
    if (pkexec.exitCode() != 0) {
        out_.errorLine(gol::text(view_str::ACCESS_NOT_GRANTED_STR));
        return CLI_EXIT_RUN_FAILED;
    }
    out_.logLine(
        gol::text(view_str::ACCESS_GRANTED_STR).arg(AccessGrant::idsText(vendor_id_, product_id_)));
    return openBoards();
}

int CliAccessGrant::printManualCommand()
{
    out_.errorLine(gol::text(view_str::ACCESS_SUDO_STR));
    out_.errorLine(AccessGrant(vendor_id_, product_id_).manualCommand());
    return CLI_EXIT_RUN_FAILED;
}

int CliAccessGrant::openBoards()
{
    const auto backend = std::make_shared<HidapiBackend>();
    HidDeviceList list(backend);
    list.setHidDeviceId(vendor_id_, product_id_, filter_);
    // Finding no board is not a failure: the message names the ids and the exit code is completed.
    const int count = list.findDevice();
    if (count == 0) {
        out_.logLine(gol::text(view_str::ACCESS_NO_BOARD_STR)
                         .arg(AccessGrant::idsText(vendor_id_, product_id_)));
        return CLI_EXIT_COMPLETED;
    }
    int result = CLI_EXIT_COMPLETED;
    for (int i = 0; i < count; ++i) {
        HidOpenDevice device(backend);
        const QByteArray path = list.getIndexDevicePath(i);
        if (device.open(path)) {
            out_.logLine(gol::text(view_str::ACCESS_OPENS_STR).arg(QString::fromLocal8Bit(path)));
            continue;
        }
        // One board that fails marks the whole run failed, but the loop goes on to report the
        // remaining boards.
        result = CLI_EXIT_RUN_FAILED;
        const HidOpenError error = device.openError();
        // Other open errors get one short line; a permission refusal gets the full explanation
        // with the board's name and path.
        if (error.kind != HidOpenError::Kind::permission_denied) {
            out_.errorLine(QString::fromLocal8Bit(path) + QStringLiteral(": ") +
                           gol::text(view_str::USB_OPEN_FAIL_STR));
            continue;
        }
        PermissionMessage::Device refused;
        refused.name = list.getIndexDeviceName(i);
        refused.path = path;
        refused.vendor_id = vendor_id_;
        refused.product_id = product_id_;
        refused.detail = error.detail;
        for (const QString &line : PermissionMessage(refused).explanation()) {
            out_.errorLine(line);
        }
    }
    return result;
}

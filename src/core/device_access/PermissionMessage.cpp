/*
 * Turns a device and the system's access facts into user texts. reason() picks one case from the
 * facts, and the line methods build on that case. explanation and consoleLines then assemble the
 * lines that apply, for the window and the command line.
 */
#include "device_access/PermissionMessage.h"

#include "device_access/AccessGrant.h"
#include "gol/gol.h"
#include "language/view_str.h"

PermissionMessage::PermissionMessage(Device device, platform::DeviceAccessFacts facts)
    : device_(std::move(device)), facts_(std::move(facts))
{}

// Asks the platform layer for the facts of this device's ids and node.
PermissionMessage::PermissionMessage(const Device &device)
    : PermissionMessage(
          device, platform::deviceAccessFacts(device.vendor_id, device.product_id, device.path))
{}

PermissionMessage::Reason PermissionMessage::reason() const
{
    // Grant support is checked first, so without it the rule and seat facts do not matter.
    // Example: supported, rule installed, not at the local seat gives remote_session.
    if (!facts_.grant_supported) {
        return Reason::system_refused;
    }
    if (!facts_.rule_installed) {
        return Reason::no_rule;
    }
    return facts_.local_seat ? Reason::not_applied : Reason::remote_session;
}

QString PermissionMessage::headline() const
{
    return gol::text(view_str::USB_OPEN_PERMISSION_STR);
}

QString PermissionMessage::headlineWithDetail() const
{
    if (device_.detail.isEmpty()) {
        return headline();
    }
    return headline() + QStringLiteral(" (") + device_.detail + QLatin1Char(')');
}

QString PermissionMessage::deviceLine() const
{
    const QString path = QString::fromLocal8Bit(device_.path);
    // A name that is empty or equal to the path is dropped so the path is not shown twice;
    // otherwise the line shows "name (path)".
    const QString name = device_.name.isEmpty() || device_.name == path ? QString() : device_.name;
    return gol::text(view_str::ACCESS_DEVICE_STR)
        .arg(name.isEmpty() ? path : name + QStringLiteral(" (") + path + QLatin1Char(')'), ids());
}

QString PermissionMessage::reasonLine() const
{
    switch (reason()) {
    case Reason::no_rule:
        return gol::text(view_str::ACCESS_NO_RULE_STR).arg(ids());
    case Reason::remote_session:
        return gol::text(view_str::ACCESS_REMOTE_STR).arg(platform::accessGroup());
    case Reason::not_applied:
        return gol::text(view_str::ACCESS_NOT_APPLIED_STR).arg(ids());
    case Reason::system_refused:
        break;
    }
    // system_refused leaves the switch and gets this text.
    return gol::text(view_str::ACCESS_SYSTEM_STR);
}

QString PermissionMessage::groupLine() const
{
    // Only a remote session whose user is outside the access group needs this line.
    if (reason() != Reason::remote_session || facts_.in_access_group) {
        return QString();
    }
    return gol::text(view_str::ACCESS_GROUP_STR).arg(facts_.user, platform::accessGroup());
}

QString PermissionMessage::grantLine() const
{
    return canGrant() ? gol::text(view_str::ACCESS_GRANT_STR).arg(ids(), platform::accessGroup())
                      : QString();
}

QStringList PermissionMessage::explanation() const
{
    QStringList lines{deviceLine(), reasonLine()};
    const QString group = groupLine();
    if (!group.isEmpty()) {
        lines << group;
    }
    return lines;
}

QStringList PermissionMessage::consoleLines(const QString &program) const
{
    QStringList lines = QStringList{headlineWithDetail()} + explanation();
    // The fix line appears only where granting is supported. Its ids use the same four-digit form
    // as the helper's arguments.
    if (canGrant()) {
        const QString command = program + QStringLiteral(" --grant-access --vid ") +
                                AccessGrant::hexId(device_.vendor_id) + QStringLiteral(" --pid ") +
                                AccessGrant::hexId(device_.product_id);
        lines << gol::text(view_str::ACCESS_GRANT_CLI_STR).arg(command, ids());
    }
    return lines;
}

bool PermissionMessage::canGrant() const
{
    return facts_.grant_supported;
}

QString PermissionMessage::ids() const
{
    return AccessGrant::idsText(device_.vendor_id, device_.product_id);
}

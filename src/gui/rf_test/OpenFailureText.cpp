/*
 * Builds the texts for a failed board open from the open error, whether devices were found, and
 * the device's name and ids. A permission_denied error creates a PermissionMessage, and every text
 * method takes it first; every other error falls back to the fixed language texts and leaves the
 * informative and log texts empty. The explanation lines are shared by the message box and the log
 * entry.
 */
#include "rf_test/OpenFailureText.h"

#include "gol/gol.h"
#include "language/view_str.h"
#include "res/Font.h"

OpenFailureText::OpenFailureText(const HidOpenError &error, bool found, const QString &name,
                                 int vendor_id, int product_id)
    : found(found), name(name), vendor_id(vendor_id), product_id(product_id)
{
    // Only a refusal by the system builds the permission message; other error kinds leave
    // permission empty.
    if (error.kind == HidOpenError::Kind::permission_denied) {
        PermissionMessage::Device device;
        device.name = name;
        device.path = error.path;
        device.vendor_id = vendor_id;
        device.product_id = product_id;
        device.detail = error.detail;
        permission.emplace(device);
    }
}

bool OpenFailureText::permissionDenied() const
{
    return permission.has_value();
}

bool OpenFailureText::canGrant() const
{
    // Without a refusal there is nothing to grant, so false.
    return permission && permission->canGrant();
}

QString OpenFailureText::boxText() const
{
    if (permission) {
        return permission->headline();
    }
    // Chooses between "open failed" and "no device selected" by whether the last search found
    // devices.
    return gol::text(found ? view_str::USB_OPEN_FAIL_STR : view_str::NO_SEL_USB_DEV_STR);
}

QString OpenFailureText::boxInformative() const
{
    return explanation().join(QLatin1Char('\n'));
}

QString OpenFailureText::logEntry() const
{
    if (!permission) {
        return QString();
    }
    // Headline and lines are escaped, since system reason texts may hold characters HTML would
    // read as markup.
    QString entry = gol::colored(permission->headlineWithDetail().toHtmlEscaped(), FAIL_COLOR);
    for (const QString &line : explanation()) {
        entry += QStringLiteral("<br>") + line.toHtmlEscaped();
    }
    return entry;
}

QString OpenFailureText::autoOpenLogEntry() const
{
    if (permission) {
        return logEntry();
    }
    const QString failure = gol::text(view_str::USB_OPEN_FAIL_STR);
    // An empty name gives the bare failure text, with no leading ": ".
    return gol::colored(name.isEmpty() ? failure : name + QStringLiteral(": ") + failure,
                        FAIL_COLOR);
}

QString OpenFailureText::statusText() const
{
    return permission ? permission->headline() : gol::text(view_str::USB_OPEN_FAIL_STR);
}

QStringList OpenFailureText::explanation() const
{
    if (!permission) {
        return QStringList();
    }
    QStringList lines = permission->explanation();
    const QString grant = permission->grantLine();
    // The grant line is added only when the message has one to offer.
    if (!grant.isEmpty()) {
        lines << grant;
    }
    return lines;
}

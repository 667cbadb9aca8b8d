#pragma once

#include "device_access/PermissionMessage.h"
#include "usb_hid/HidBackend.h"

#include <QString>

#include <optional>

// What the user is told when opening the board failed, by hand or in auto-open mode. A device
// the system refused this user gets the permission message: the device with its ids, why, and
// the Grant access action; every other failure keeps the panel's texts. Texts in the current
// language.
class OpenFailureText
{
public:
    // error: why the last open failed; found: whether the last search found any device; name:
    // the device as the list shows it; vendor_id, product_id: the ids searched for, which a
    // grant gives access to.
    OpenFailureText(const HidOpenError &error, bool found, const QString &name, int vendor_id,
                    int product_id);

    bool permissionDenied() const;
    // Whether Grant access can give this user the device (a refusal on a system with rules).
    bool canGrant() const;
    int vendorId() const { return vendor_id; }
    int productId() const { return product_id; }
    // The message box text: the permission message, else USB_OPEN_FAIL_STR when devices were
    // found and NO_SEL_USB_DEV_STR when none were.
    QString boxText() const;
    // The box's informative text: the device, the reason and what Grant access does; empty
    // for other failures.
    QString boxInformative() const;
    // The test log entry (HTML): the permission message in red with the system's own reason,
    // then the device, the reason and what Grant access does; empty for other failures.
    QString logEntry() const;
    // Auto-open mode's log entry: logEntry() for a refusal, else the device's name and
    // USB_OPEN_FAIL_STR in red.
    QString autoOpenLogEntry() const;
    // The status bar text: the permission message, else USB_OPEN_FAIL_STR.
    QString statusText() const;

private:
    QStringList explanation() const;

    const bool found;
    const QString name;
    const int vendor_id;
    const int product_id;
    std::optional<PermissionMessage> permission;
};

#pragma once

#include "usb_hid/HidBackend.h"

#include <QString>

// What the user is told when opening the board failed. A device the system refused this user
// (no udev rule on Linux) gets the permission message with its fix, the command that installs
// the rule shipped with the tool; every other failure keeps the panel's texts. Texts in the
// current language.
class OpenFailureText
{
public:
    // error: why the last open failed; found: whether the last search found any device.
    OpenFailureText(const HidOpenError &error, bool found);

    bool permissionDenied() const;
    // The message box text: the permission message, else USB_OPEN_FAIL_STR when devices were
    // found and NO_SEL_USB_DEV_STR when none were.
    QString boxText() const;
    // The box's informative text: the fix and the command; empty for other failures.
    QString boxInformative() const;
    // The test log entry (HTML): the permission message in red with the system's own reason,
    // the fix and the command; empty for other failures.
    QString logEntry() const;

    // The shell command that installs the rule and applies it to plugged boards.
    static QString ruleInstallCommand();

private:
    const HidOpenError error;
    const bool found;
};

#pragma once

#include "DeviceAccess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the user is told when the system refused this user a board: which device, why, and the
// one thing to do about it (Grant access in the window, --grant-access on the command line).
// Texts in the current language (gol::text).
class PermissionMessage
{
public:
    enum class Reason
    {
        no_rule,        // no udev rule names the board's ids
        remote_session, // a rule names them, but this session is not at the local seat
        not_applied,    // a rule names them, this session is at the seat: udev has not applied it
        system_refused, // a system without such rules
    };

    struct Device
    {
        QString name;    // as the device list shows it; may be empty
        QByteArray path; // the device node
        int vendor_id = 0;
        int product_id = 0;
        QString detail; // the system's own words, may be empty
    };

    PermissionMessage(Device device, platform::DeviceAccessFacts facts);
    // The facts of this system for the device.
    explicit PermissionMessage(const Device &device);

    Reason reason() const;
    // "Failed to open: this user has no permission to use the USB device."
    QString headline() const;
    // The headline with the system's own words after it, in brackets, when there are any.
    QString headlineWithDetail() const;
    // The device's name, path and ids.
    QString deviceLine() const;
    QString reasonLine() const;
    // How this user joins the access group, when a remote session needs it; else empty.
    QString groupLine() const;
    // What Grant access does (the window's button); empty where nothing can be granted.
    QString grantLine() const;
    // Device, reason and group lines, the ones that apply.
    QStringList explanation() const;
    // The command line's form, a line each: the headline with the system's words, the
    // explanation, and the fix: "<program> --grant-access --vid vvvv --pid pppp".
    QStringList consoleLines(const QString &program) const;
    bool canGrant() const;

private:
    QString ids() const;

    Device device_;
    platform::DeviceAccessFacts facts_;
};

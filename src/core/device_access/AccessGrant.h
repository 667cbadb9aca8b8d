#pragma once

#include <QString>
#include <QStringList>

// Grant access for one pair of board ids: the grant helper (shipped with the tool) writes the
// udev rule for exactly these ids and makes udev apply it. It must run as root: through pkexec
// where polkit is installed, else by hand with sudo in a terminal (manualCommand()).
//
//     const AccessGrant grant(0x1a2b, 0x3c4d);
//     if (grant.viaPkexec()) QProcess::start(grant.program(), grant.arguments());
//     else show(grant.manualCommand());
class AccessGrant
{
public:
    // pkexec's exit codes: the user dismissed the request or is not allowed; no
    // authentication agent could ask (no desktop session and no terminal).
    static constexpr int PKEXEC_NOT_AUTHORIZED = 126;
    static constexpr int PKEXEC_NO_AGENT = 127;

    AccessGrant(int vendor_id, int product_id);

    // An id as rules name it: four lower-case hexadecimal digits ("1a2b").
    static QString hexId(int id);
    // Both: "1a2b:3c4d".
    static QString idsText(int vendor_id, int product_id);
    // The helper: beside the program (a build folder), else in the installation's libexec
    // folder, found from the program's folder; the installed path when neither exists.
    static QString helperPath();
    // Whether pkexec is there to run the helper.
    bool viaPkexec() const;
    // pkexec with the helper and the two ids.
    QString program() const;
    QStringList arguments() const;
    // The command to type where polkit is absent: sudo, the helper (quoted for the shell) and
    // the two ids.
    QString manualCommand() const;

private:
    QString vendor_;
    QString product_;
    QString pkexec_;
};

#pragma once

#include <QString>

class ConsoleOutput;

// --grant-access: the command line's Grant access. Installs the udev rule for one pair of ids
// through the grant helper, run as root by pkexec (which asks for an administrator password
// on the terminal or the desktop); where polkit is absent, or nothing can ask, it prints the
// sudo command to type instead. After a grant it tries to open each plugged board with these
// ids and says which open now.
class CliAccessGrant
{
public:
    CliAccessGrant(int vendor_id, int product_id, const QString &filter, ConsoleOutput &out);

    // The exit status: completed when the rule was installed and every matching board (if
    // any) opens, run failed otherwise.
    int run();

private:
    int printManualCommand();
    int openBoards();

    const int vendor_id_;
    const int product_id_;
    const QString filter_;
    ConsoleOutput &out_;
};

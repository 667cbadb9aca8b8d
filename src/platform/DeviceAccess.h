#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the system tells about this user's access to a board's device node, so that a refused
// open can say why. Linux: udev rules give the boards with one pair of USB ids to the user at
// the local seat (the uaccess tag) and to the members of one group in any session. Windows
// has no such rules: the facts stay empty and nothing can be granted.
namespace platform {

struct DeviceAccessFacts
{
    bool grant_supported = false; // access comes from rules that the tool can install
    bool rule_installed = false;  // a udev rule names the board's ids
    bool local_seat = false;      // this session sits at the computer's own seat
    bool in_access_group = false; // this user is a member of accessGroup()
    QString node_group;           // the group owning the device node; empty when unknown
    QString user;                 // this user's login name
};

// The group the rules give the boards to: "plugdev".
QString accessGroup();

// The facts for the board with these ids whose device node is node_path.
DeviceAccessFacts deviceAccessFacts(int vendor_id, int product_id, const QByteArray &node_path);

// The folders udev reads its rules from, in its order.
QStringList udevRulesFolders();

// Whether a *.rules file in one of the folders has a rule (a line that is not a comment) that
// matches both ids as udev compares them: ATTRS{idVendor}=="vvvv" and ATTRS{idProduct}=="pppp"
// in lower case.
bool udevRuleNamesIds(const QStringList &folders, int vendor_id, int product_id);

} // namespace platform

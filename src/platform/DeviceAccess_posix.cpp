/*
 * Gathers, for one board, what udev rules, the login session, group memberships and the device
 * node's owner say about access. Rules are found by scanning each folder's *.rules files for one
 * logical rule that holds both id matches. The session counts as local from logind's record or,
 * failing that, from XDG_SEAT, unless SSH variables are set.
 */
#include "DeviceAccess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <optional>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString hexId(int id)
{
    // Keeps the low 16 bits as four lower-case hex digits, zero padded: 0x1A86 gives 1a86.
    return QStringLiteral("%1").arg(id & 0xFFFF, 4, 16, QLatin1Char('0'));
}

bool fileHasRule(const QString &path, const QRegularExpression &vendor,
                 const QRegularExpression &product)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    QString rule;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // A backslash at the end continues the rule on the next line.
        if (line.endsWith(QLatin1Char('\\'))) {
            // The joined pieces form one rule, so both ids and the comment mark are tested on the
            // whole rule.
            rule += line.chopped(1);
            continue;
        }
        rule += line;
        if (!rule.trimmed().startsWith(QLatin1Char('#')) && rule.contains(vendor) &&
            rule.contains(product)) {
            return true;
        }
        rule.clear();
    }
    return false;
}

QRegularExpression attributeMatch(const char *attribute, int id)
{
    // ATTRS? also matches ATTR; the value must equal the lower-case id exactly.
    return QRegularExpression(
        QStringLiteral("ATTRS?\\{%1\\}==\"%2\"").arg(QLatin1String(attribute), hexId(id)));
}

// logind's record of this session (/run/systemd/sessions/<id>): whether it has a seat and is
// not remote. Unknown without the record.
std::optional<bool> logindLocalSeat()
{
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    // A slash would lead the path out of the sessions folder, so such ids count as unknown.
    if (id.isEmpty() || id.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    QFile record(QStringLiteral("/run/systemd/sessions/") + id);
    if (!record.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    bool seat = false;
    bool remote = false;
    while (!record.atEnd()) {
        const QString line = QString::fromUtf8(record.readLine()).trimmed();
        if (line.startsWith(QLatin1String("SEAT="))) {
            // An empty SEAT= value means no seat; the last SEAT line decides.
            seat = line.size() > 5;
        } else if (line == QLatin1String("REMOTE=1")) {
            remote = true;
        }
    }
    return seat && !remote;
}

bool localSeat()
{
    if (!qEnvironmentVariableIsEmpty("SSH_CONNECTION") ||
        !qEnvironmentVariableIsEmpty("SSH_CLIENT")) {
        return false;
    }
    // XDG_SEAT is consulted only when logind's record is missing or unreadable.
    return logindLocalSeat().value_or(!qEnvironmentVariableIsEmpty("XDG_SEAT"));
}

bool memberOf(gid_t group)
{
    // The effective group is tested first because the supplementary list from getgroups may not
    // hold it; the first getgroups call only asks for the count.
    if (::getegid() == group) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group) {
            return true;
        }
    }
    return false;
}

} // namespace

QString accessGroup()
{
    return QStringLiteral("plugdev");
}

DeviceAccessFacts deviceAccessFacts(int vendor_id, int product_id, const QByteArray &node_path)
{
    DeviceAccessFacts facts;
    facts.grant_supported = true;
    facts.rule_installed = udevRuleNamesIds(udevRulesFolders(), vendor_id, product_id);
    facts.local_seat = localSeat();
    // Without a group of that name, in_access_group stays false.
    if (const group *access = ::getgrnam(accessGroup().toUtf8().constData())) {
        facts.in_access_group = memberOf(access->gr_gid);
    }
    struct stat node = {};
    if (!node_path.isEmpty() && ::stat(node_path.constData(), &node) == 0) {
        const group *owner = ::getgrgid(node.st_gid);
        // A gid with no group entry is shown as its number; an empty path or a failed stat leaves
        // node_group empty.
        facts.node_group =
            owner != nullptr ? QString::fromUtf8(owner->gr_name) : QString::number(node.st_gid);
    }
    if (const passwd *user = ::getpwuid(::geteuid())) {
        facts.user = QString::fromUtf8(user->pw_name);
    }
    return facts;
}

QStringList udevRulesFolders()
{
    return {QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/run/udev/rules.d"),
            QStringLiteral("/usr/local/lib/udev/rules.d"), QStringLiteral("/usr/lib/udev/rules.d"),
            QStringLiteral("/lib/udev/rules.d")};
}

bool udevRuleNamesIds(const QStringList &folders, int vendor_id, int product_id)
{
    const QRegularExpression vendor = attributeMatch("idVendor", vendor_id);
    const QRegularExpression product = attributeMatch("idProduct", product_id);
    // The first matching file in any folder ends the search; a missing folder lists nothing.
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.rules")}, QDir::Files)) {
            if (fileHasRule(dir.filePath(name), vendor, product)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace platform

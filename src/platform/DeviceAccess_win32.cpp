/*
 * Gives Windows empty answers: no access group, default facts, no rule folders and never a
 * matching rule.
 */
#include "DeviceAccess.h"

namespace platform {

QString accessGroup()
{
    return QString();
}

DeviceAccessFacts deviceAccessFacts(int, int, const QByteArray &)
{
    return DeviceAccessFacts();
}

QStringList udevRulesFolders()
{
    return QStringList();
}

bool udevRuleNamesIds(const QStringList &, int, int)
{
    return false;
}

} // namespace platform

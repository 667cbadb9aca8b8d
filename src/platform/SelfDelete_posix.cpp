#include "SelfDelete.h"

#include <QDir>
#include <QProcess>

namespace platform {

bool startSelfDelete(const QString &script_path)
{
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {script_path}, QDir::currentPath());
}

} // namespace platform

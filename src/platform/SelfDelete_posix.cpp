/*
 * Runs the script with /bin/sh as a detached process whose working folder is the script's own
 * folder.
 */
#include "SelfDelete.h"

#include <QFileInfo>
#include <QProcess>

namespace platform {

bool startSelfDelete(const QString &script_path)
{
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {script_path},
                                   QFileInfo(script_path).absolutePath());
}

} // namespace platform

/*
 * Picks the settings path by creating a probe file in the working folder, and falls back to the
 * per-user configuration folder when that fails. It records whether the per-user folder serves and
 * whether the file was absent there.
 */
#include "config/SettingsLocation.h"

#include "version/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <utility>

namespace {

// Creating a file is the only sure test: on Windows the folder's access list, not its
// attributes, forbids writing under Program Files.
bool canCreateFileIn(const QString &folder)
{
    // The XXXXXX part becomes a unique name, and the temporary file is removed when probe goes out
    // of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("rftool-write-probe-XXXXXX")));
    return probe.open();
}

} // namespace

SettingsLocation::SettingsLocation(QString path, bool user_folder, bool first_use)
    : path(std::move(path)), user_folder(user_folder), first_use(first_use)
{}

SettingsLocation SettingsLocation::current()
{
    return choose(QDir::currentPath(),
                  QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                  Version().name + QStringLiteral(".temp"));
}

SettingsLocation SettingsLocation::choose(const QString &working_folder, const QString &user_folder,
                                          const QString &file_name)
{
    if (canCreateFileIn(working_folder)) {
        // In the current folder the bare name is kept, so the path stays relative.
        const bool here = QDir(working_folder) == QDir::current();
        return SettingsLocation(here ? file_name : QDir(working_folder).filePath(file_name), false,
                                false);
    }
    const QString path = QDir(user_folder).filePath(file_name);
    return SettingsLocation(path, true, !QFileInfo::exists(path));
}

bool SettingsLocation::makeFolder() const
{
    // The working folder needs nothing created. mkpath also succeeds when the folder exists.
    return !user_folder || QDir().mkpath(QFileInfo(path).absolutePath());
}

QString SettingsLocation::absoluteFilePath() const
{
    return QFileInfo(path).absoluteFilePath();
}

/*
 * Builds the list of what removing one installed version deletes, then deletes it. forVersion
 * reads the manifest in the program's folder and collects the files it reports as unchanged, the
 * manifest file itself and the manifest's folders; without a manifest it falls back to the program
 * file alone. It then drops every path at or below the kept folder. carryOut deletes the files
 * before it tries the folders, so a folder can be empty by the time it is tried.
 */
#include "update/RemovalPlan.h"

#include "update/InstallManifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

// Compares cleaned paths case-insensitively, and a prefix counts only when a slash follows it:
// with root "/a/b", "/a/b/c" matches and "/a/bc" does not. An empty root matches nothing.
bool isSameOrInside(const QString &path, const QString &root)
{
    if (root.isEmpty()) {
        return false;
    }
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    return p.compare(r, Qt::CaseInsensitive) == 0 ||
           p.startsWith(r + QLatin1Char('/'), Qt::CaseInsensitive);
}

} // namespace

RemovalPlan RemovalPlan::forVersion(const QString &program, const QString &tool_name,
                                    const QString &keep)
{
    RemovalPlan plan;
    const QFileInfo info(program);
    plan.program = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    const std::optional<InstallManifest> manifest = InstallManifest::read(folder, tool_name);
    if (manifest) {
        plan.files = manifest->unchangedFiles(folder);
        // The canonical path is empty when the manifest file cannot be resolved; kept_out below
        // drops such empty entries.
        plan.files << QFileInfo(QDir(folder).filePath(InstallManifest::fileName(tool_name)))
                          .canonicalFilePath();
        plan.folders = manifest->folders(QFileInfo(folder).canonicalFilePath());
    } else if (info.isFile() && !info.isSymLink()) {
        plan.files << plan.program;
    }
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    const auto kept_out = [&kept](QStringList &paths) {
        paths.erase(std::remove_if(paths.begin(), paths.end(),
                                   [&kept](const QString &path) {
                                       // Empty paths go too, so an unresolved canonical path never
                                       // reaches QFile::remove.
                                       return path.isEmpty() || isSameOrInside(path, kept);
                                   }),
                    paths.end());
    };
    kept_out(plan.files);
    kept_out(plan.folders);
    return plan;
}

bool RemovalPlan::carryOut() const
{
    bool all = true;
    for (const QString &file : files) {
        // A file that fails to be removed but no longer exists still counts as gone.
        if (!QFile::remove(file) && QFileInfo::exists(file)) {
            all = false;
        }
    }
    // Folder results do not affect the returned value.
    for (const QString &folder : folders) {
        QDir().rmdir(folder); // only an empty one goes
    }
    return all;
}

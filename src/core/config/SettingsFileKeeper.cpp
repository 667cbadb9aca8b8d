/*
 * Keeps a process-wide map from a file's absolute path to the backup name chosen when it was read
 * in part. noteIncompleteRead fills the map and pendingBackup reports from it.
 * keepBackupBeforeSave renames the file to that name before a save and then forgets the note.
 */
#include "config/SettingsFileKeeper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Absolute path of the file -> the backup name announced for it.
QHash<QString, QString> &incompleteFiles()
{
    static QHash<QString, QString> files;
    return files;
}

QString noteKey(const QString &path)
{
    // Absolute paths as keys let a relative and an absolute name of one file share a note.
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QString SettingsFileKeeper::noteIncompleteRead(const QString &path)
{
    const QString key = noteKey(path);
    auto it = incompleteFiles().find(key);
    if (it == incompleteFiles().end()) {
        // A second note for the same file keeps the first name rather than taking a newer
        // timestamp.
        it = incompleteFiles().insert(key, freeBackupName(key));
    }
    return it.value();
}

std::optional<QString> SettingsFileKeeper::pendingBackup(const QString &path)
{
    const auto it = incompleteFiles().constFind(noteKey(path));
    if (it == incompleteFiles().constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

bool SettingsFileKeeper::keepBackupBeforeSave(const QString &path, QString *error)
{
    const QString key = noteKey(path);
    const auto it = incompleteFiles().find(key);
    if (it == incompleteFiles().end()) {
        return true;
    }
    if (!QFileInfo::exists(key)) {
        // Gone meanwhile: nothing left to keep.
        incompleteFiles().erase(it);
        return true;
    }
    QString backup = it.value();
    if (QFileInfo::exists(backup)) {
        backup = freeBackupName(key);
    }
    QFile file(key);
    // On failure the note stays, so the next save tries the backup again.
    if (!file.rename(backup)) {
        if (error != nullptr) {
            *error = file.errorString();
        }
        return false;
    }
    incompleteFiles().erase(it);
    return true;
}

void SettingsFileKeeper::clearNotes()
{
    incompleteFiles().clear();
}

QString SettingsFileKeeper::freeBackupName(const QString &path)
{
    const QString base = QFileInfo(path).absoluteFilePath() + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // Example: when base is taken, the names tried next are base-2, base-3 and so on. A link, even
    // one pointing nowhere, also counts as taken.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) {
        name = base + QLatin1Char('-') + QString::number(n);
    }
    return name;
}

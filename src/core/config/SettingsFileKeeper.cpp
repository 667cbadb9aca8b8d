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
    return QFileInfo(path).absoluteFilePath();
}

bool isLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

} // namespace

bool SettingsFileKeeper::isTempCopyName(const QString &file_name, const QString &copy_name)
{
    constexpr int kRandomChars = 6;
    if (copy_name.size() != file_name.size() + 1 + kRandomChars ||
        !copy_name.startsWith(file_name) || copy_name.at(file_name.size()) != QLatin1Char('.')) {
        return false;
    }
    for (int i = file_name.size() + 1; i < copy_name.size(); ++i) {
        if (!isLetterOrDigit(copy_name.at(i))) {
            return false;
        }
    }
    return true;
}

int SettingsFileKeeper::removeStaleTempCopies(const QString &path, int max_age_s)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    if (name.isEmpty()) {
        return 0;
    }
    const QDir dir = target.absoluteDir();
    const QDateTime stale_before = QDateTime::currentDateTimeUtc().addSecs(-max_age_s);
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList({name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !isTempCopyName(name, entry.fileName()) ||
            entry.lastModified().toUTC() > stale_before) {
            continue;
        }
        if (QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}

QString SettingsFileKeeper::noteIncompleteRead(const QString &path)
{
    const QString key = noteKey(path);
    auto it = incompleteFiles().find(key);
    if (it == incompleteFiles().end()) {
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
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n) {
        name = base + QLatin1Char('-') + QString::number(n);
    }
    return name;
}

/*
 * Saves through a copy beside the target. open() creates a new file under a random copyName(), the
 * caller writes through device(), and commit() flushes, closes and calls platform::replaceFile to
 * put the copy over the destination. cancelWriting() deletes the copy and forgets its name; the
 * destructor runs it unless commit() succeeded. isCopyName() accepts exactly the names copyName()
 * builds, and removeStaleCopies() relies on it.
 */
#include "fun/TempCopyFile.h"

#include "Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <utility>

namespace {

const QString kPrefix = QStringLiteral(".rftool-");
const QString kSuffix = QStringLiteral(".tmp");
// Must match the number of characters open() generates, because isCopyName() checks this exact
// length.
constexpr int kUniqueChars = 6;

bool isLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

} // namespace

TempCopyFile::TempCopyFile(QString target) : target(std::move(target)) {}

TempCopyFile::~TempCopyFile()
{
    if (!committed) {
        cancelWriting();
    }
}

bool TempCopyFile::open()
{
    if (QFileInfo(target).fileName().isEmpty()) {
        error = QStringLiteral("No file name");
        return false;
    }
    // A link stays a link: the file it points to is the one replaced.
    const QFileInfo info(target);
    // symLinkTarget() gives the path of the file linked to, so the copy is made in that file's
    // folder and replaces that file.
    destination = info.isSymLink() ? info.symLinkTarget() : target;
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString unique;
        for (int i = 0; i < kUniqueChars; ++i) {
            unique += letters.at(int(QRandomGenerator::global()->bounded(letters.size())));
        }
        copy.setFileName(copyName(destination, unique));
        // NewOnly: an existing file of that name is never opened, links included; a new one
        // gets the permissions the user's umask allows, as any new file of the tool.
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(destination).isFile()) {
                copy.setPermissions(QFile::permissions(destination));
            }
            return true;
        }
        // A NewOnly open fails both on a taken name and in a folder that refuses new files.
        // Another random try is made only when the name now exists or is a dangling link.
        if (!QFileInfo(copy.fileName()).exists() && !QFileInfo(copy.fileName()).isSymLink()) {
            break; // not a taken name: the folder refuses new files
        }
    }
    error = copy.errorString();
    // With the name cleared, cancelWriting() does nothing, so a failed open never removes a file
    // it did not create.
    copy.setFileName(QString());
    return false;
}

QIODevice &TempCopyFile::device()
{
    return copy;
}

bool TempCopyFile::commit()
{
    if (!copy.isOpen()) {
        return false;
    }
    const bool flushed = copy.flush() && copy.error() == QFileDevice::NoError;
    if (!flushed) {
        error = copy.errorString();
        cancelWriting();
        return false;
    }
    copy.close();
    if (!platform::replaceFile(copy.fileName(), destination, &error)) {
        cancelWriting();
        return false;
    }
    committed = true;
    return true;
}

void TempCopyFile::cancelWriting()
{
    if (copy.fileName().isEmpty()) {
        return;
    }
    copy.close();
    copy.remove();
    copy.setFileName(QString());
}

QString TempCopyFile::errorString() const
{
    return error;
}

QString TempCopyFile::copyName(const QString &target, const QString &unique)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(kPrefix + info.fileName() + QLatin1Char('.') + unique +
                                       kSuffix);
}

bool TempCopyFile::isCopyName(const QString &target_name, const QString &name)
{
    const QString head = kPrefix + target_name + QLatin1Char('.');
    // For target "a.cfg" the head ".rftool-a.cfg." has 14 characters, so only a name of 14 + 6 + 4
    // = 24 characters can match.
    if (target_name.isEmpty() || name.size() != head.size() + kUniqueChars + kSuffix.size() ||
        !name.startsWith(head) || !name.endsWith(kSuffix)) {
        return false;
    }
    for (int i = head.size(); i < head.size() + kUniqueChars; ++i) {
        if (!isLetterOrDigit(name.at(i))) {
            return false;
        }
    }
    return true;
}

int TempCopyFile::removeStaleCopies(const QString &target, int max_age_s)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    if (name.isEmpty()) {
        return 0;
    }
    // A copy modified after this moment is taken to be still in use and is kept; the 600-second
    // default is ten minutes.
    const QDateTime stale_before = QDateTime::currentDateTimeUtc().addSecs(-max_age_s);
    int removed = 0;
    const QFileInfoList entries = info.absoluteDir().entryInfoList(
        {kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !isCopyName(name, entry.fileName()) ||
            entry.lastModified().toUTC() > stale_before) {
            continue;
        }
        if (QFile::remove(entry.absoluteFilePath())) {
            ++removed;
        }
    }
    return removed;
}

#include "fun/ReplacingFile.h"

#include "FileAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr int kNameAttempts = 100;
constexpr int kUniqueChars = 6;
const QString kPrefix = QStringLiteral(".rftool-");
const QString kSuffix = QStringLiteral(".tmp");

bool isLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// A copy's name for path with six random letters or digits.
QString tempNameFor(const QString &path)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString unique;
    for (int i = 0; i < kUniqueChars; ++i) {
        unique +=
            QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    }
    return ReplacingFile::copyName(path, unique);
}

} // namespace

ReplacingFile::ReplacingFile(const QString &path, Access access) : path_(path), access_(access) {}

ReplacingFile::~ReplacingFile()
{
    cancel();
}

bool ReplacingFile::fail(const QString &why)
{
    error_ = why;
    cancel();
    return false;
}

bool ReplacingFile::open()
{
    cancel();
    error_.clear();
    if (path_.isEmpty()) {
        return fail(QStringLiteral("No file name"));
    }
    const QFileInfo target(path_);
    if (target.isDir() && !target.isSymLink()) {
        return fail(QStringLiteral("Is a folder"));
    }
    QString why;
    for (int attempt = 0; attempt < kNameAttempts && descriptor_ < 0; ++attempt) {
        temp_path_ = tempNameFor(path_);
        descriptor_ = platform::createNewFile(temp_path_, access_ == Access::OwnerOnly, path_, why);
        // Another name only when this one was taken; any other failure stays.
        if (descriptor_ < 0 && QFileInfo(temp_path_).exists()) {
            continue;
        }
        break;
    }
    if (descriptor_ < 0) {
        temp_path_.clear();
        return fail(why);
    }
    if (!file_.open(descriptor_, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        why = file_.errorString();
        return fail(why);
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (!file_.isOpen()) {
        return fail(error_.isEmpty() ? QStringLiteral("Not open") : error_);
    }
    QString why;
    if (!file_.flush() || file_.error() != QFileDevice::NoError) {
        return fail(file_.errorString());
    }
    if (!platform::syncFile(descriptor_, why)) {
        return fail(why);
    }
    file_.close();
    descriptor_ = -1;
    if (!platform::replaceFile(temp_path_, path_, why)) {
        return fail(why);
    }
    temp_path_.clear();
    return true;
}

void ReplacingFile::cancel()
{
    if (file_.isOpen()) {
        file_.close();
    }
    descriptor_ = -1;
    if (!temp_path_.isEmpty()) {
        QFile::remove(temp_path_);
        temp_path_.clear();
    }
}

bool ReplacingFile::write(const QString &path, const QByteArray &bytes, Access access,
                          QString *error)
{
    ReplacingFile file(path, access);
    bool written = file.open();
    if (written && file.file_.write(bytes) != bytes.size()) {
        written = file.fail(file.file_.errorString());
    }
    written = written && file.commit();
    if (!written && error != nullptr) {
        *error = file.errorString();
    }
    return written;
}

QString ReplacingFile::copyName(const QString &path, const QString &unique)
{
    const QFileInfo info(path);
    return info.absoluteDir().filePath(kPrefix + info.fileName() + QLatin1Char('.') + unique +
                                       kSuffix);
}

bool ReplacingFile::isCopyName(const QString &file_name, const QString &name)
{
    const QString head = kPrefix + file_name + QLatin1Char('.');
    if (file_name.isEmpty() || name.size() != head.size() + kUniqueChars + kSuffix.size() ||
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

int ReplacingFile::removeStaleCopies(const QString &path, int max_age_s)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty()) {
        return 0;
    }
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

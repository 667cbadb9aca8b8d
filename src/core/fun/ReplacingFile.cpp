/*
 * Writes a file through a fresh sibling under a random name. open() creates the sibling through
 * platform::createNewFile, and commit() flushes, syncs and closes it, then renames it over the
 * target with platform::replaceFile. fail() records the reason and runs cancel(), which deletes
 * any uncommitted sibling; the destructor runs cancel() as well.
 */
#include "fun/ReplacingFile.h"

#include "FileAccess.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Bounds the retries on name collisions, so open() cannot loop forever.
constexpr int kNameAttempts = 100;

// "<path>.XXXXXX", six random letters or digits.
QString tempNameFor(const QString &path)
{
    // sizeof kLetters is 63, so bounded(62) picks only among the 62 letters and digits, never the
    // terminating null.
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 6; ++i) {
        name +=
            QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    }
    return name;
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
    // AutoCloseHandle hands the descriptor to file_, so closing file_ closes it and cancel() only
    // has to reset descriptor_.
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
    // file_.close() has already closed the descriptor, so here it is only forgotten.
    descriptor_ = -1;
    if (!platform::replaceFile(temp_path_, path_, why)) {
        return fail(why);
    }
    // Cleared so that the destructor's cancel() leaves the path alone once the rename has moved
    // the file.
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
    // A short write fails the object; commit() then finds the file closed and returns false, and
    // keeps this reason because error_ is already set.
    if (written && file.file_.write(bytes) != bytes.size()) {
        written = file.fail(file.file_.errorString());
    }
    written = written && file.commit();
    if (!written && error != nullptr) {
        *error = file.errorString();
    }
    return written;
}

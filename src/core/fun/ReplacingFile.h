#pragma once

#include <QFile>
#include <QString>

// Writes a file at a fixed or chosen name by replacing it: the content goes into a new file in
// the same folder ("<name>.XXXXXX"), which is renamed over the name only once it is complete
// and on the disk. A symbolic link at the name is replaced, never followed, so a link planted
// in a shared folder cannot redirect the write; a failed write leaves the old file whole.
// One thread at a time per object.
class ReplacingFile
{
public:
    enum class Access
    {
        // The user's umask decides; an existing file's permission bits carry over.
        Shared,
        // Only the owner may read or write it (passwords, connection details).
        OwnerOnly,
    };

    explicit ReplacingFile(const QString &path, Access access = Access::Shared);
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;
    // Removes the new file when it was not committed.
    ~ReplacingFile();

    // Creates the new file. False, with errorString() set, when it cannot be created.
    bool open();
    // Where the content goes; valid after a successful open().
    QIODevice &device() { return file_; }
    // Writes the new file through to the disk and renames it over the name. False, with the new
    // file removed and errorString() set, when anything failed on the way (a write included).
    bool commit();
    // Drops the new file; the name keeps what it held.
    void cancel();

    QString errorString() const { return error_; }

    // The whole content in one call; false with the reason in error (when given).
    static bool write(const QString &path, const QByteArray &bytes, Access access = Access::Shared,
                      QString *error = nullptr);

private:
    bool fail(const QString &why);

    QString path_;
    QString temp_path_;
    Access access_;
    QFile file_;
    int descriptor_ = -1;
    QString error_;
};

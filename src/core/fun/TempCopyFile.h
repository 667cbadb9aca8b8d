#pragma once

#include <QFile>
#include <QString>

// A file written in full under a temporary name beside its target, then renamed over the
// target: a reader sees the old file or the whole new one, never a part. The temporary copy's
// name is one of the tool's own, ".rftool-" + the target's file name + "." + six letters or
// digits + ".tmp", which no user file has; only such names are ever cleaned up as copies that
// a killed save left behind. One thread at a time.
class TempCopyFile
{
public:
    explicit TempCopyFile(QString target);
    // An open copy that was not committed is removed.
    ~TempCopyFile();
    TempCopyFile(const TempCopyFile &) = delete;
    TempCopyFile &operator=(const TempCopyFile &) = delete;

    // Creates the copy (a new file, never an existing one) for writing, with the target's
    // permissions when it exists.
    bool open();
    // Where the content goes between open() and commit().
    QIODevice &device();
    // Puts the copy in place of the target. False when nothing was written or it could not be
    // moved; the target is then as it was and the copy is gone.
    bool commit();
    // Drops the copy; the target stays as it was.
    void cancelWriting();
    QString errorString() const;

    // A copy's name for target, in the target's folder, with these six characters.
    static QString copyName(const QString &target, const QString &unique);
    // Whether name is a temporary copy's name for a target named target_name.
    static bool isCopyName(const QString &target_name, const QString &name);
    // Removes the copies of target last written at least max_age_s seconds ago (a copy another
    // instance is writing right now stays); links and other files are never touched. Returns
    // how many went.
    static int removeStaleCopies(const QString &target, int max_age_s = kStaleAgeS);

    static constexpr int kStaleAgeS = 600;

private:
    const QString target;
    QString destination; // the target, or the file it links to
    QFile copy;
    bool committed = false;
    QString error;
};

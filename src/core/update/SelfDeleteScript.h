#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QTextCodec;
class RemovalPlan;

// Texts of the small script that removes the old version once its process has ended. It
// removes exactly the plan's files and then its folders that are empty, and finally itself.
// Pure: writing and starting the script belong to the caller and the platform.
class SelfDeleteScript
{
public:
    // The extension the script needs on this system (".bat" on Windows, ".sh").
    static QString scriptSuffix();
    // The script for this system; pid is the old program's process.
    static std::optional<QByteArray> forThisSystem(const RemovalPlan &plan,
                                                   const QString &script_path, qint64 pid);

    // Windows batch file in `codec` (the ANSI code page) with CR LF line ends, paths as
    // native paths. It waits, about a second per try, while process pid runs; after ten
    // tries a process pid that still runs the plan's program is ended by that id (the old
    // instance hangs); after thirty it gives up and removes nothing. Then it deletes the files,
    // removes the empty folders and deletes itself. None when a path cannot be written in that
    // code page, since a replacement character would name another file.
    static std::optional<QByteArray> batchFile(const RemovalPlan &plan, const QString &batch_path,
                                               qint64 pid, QTextCodec *codec);
    // POSIX shell script doing the same without ending anything: it waits up to 200 times
    // 100 ms for process pid to end (and removes nothing when it does not), then removes.
    static QByteArray shellScript(const RemovalPlan &plan, const QString &script_path, qint64 pid);
};

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QTextCodec;

// Texts of the small script that removes the old program once it has ended.
// Pure: writing and starting the script belong to the caller and the platform.
class SelfDeleteScript
{
public:
    // File name of the script on this system ("tmp.bat" on Windows, "tmp.sh").
    static QString scriptFileName();
    // The script for this system; pid is the old program's process.
    static std::optional<QByteArray> forThisSystem(const QString &target, bool is_dir,
                                                   const QString &script_path, qint64 pid);

    // Windows batch file: twelve CR LF lines in `codec` (the ANSI code page),
    // paths as native paths. It deletes the target with up to 200 tries 100 ms
    // apart, then itself. None when a path cannot be written in that code page,
    // since a replacement character would name another file.
    static std::optional<QByteArray> batchFile(const QString &target, bool is_dir,
                                               const QString &batch_path, QTextCodec *codec);
    // POSIX shell script doing the same: up to 200 tries 100 ms apart, each
    // waiting for process `pid` to end and then deleting the target; then it
    // deletes itself.
    static QByteArray shellScript(const QString &target, bool is_dir, const QString &script_path,
                                  qint64 pid);
};

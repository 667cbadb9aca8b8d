#pragma once

#include "fun/ByteList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Result of getStrData: ok, and the value (0 unless ok).
struct StrData
{
    bool ok = false;
    int value = 0;
};

// Result of unpackZip: ok, and the path of the program found in the archive
// (also reported on failure once the entries were read).
struct UnpackResult
{
    bool ok = false;
    QString program_path;
};

// Every utility operation that needs no widget. All functions are static and
// keep no state; the text and time helpers, delayMs and the archive and process
// operations may be called from any thread. Operating-system work goes through
// src/platform. Paths use "/" and accept "\" as a separator too.
class FunBase
{
public:
    // Upper limit on the bytes one archive may unpack to.
    static constexpr qint64 UNPACK_MAX_TOTAL_BYTES = qint64(1) << 30;

    // Checks the text of a numeric field: empty gives (true, 0); otherwise at most
    // max_len characters, all hexadecimal (hex_md) or decimal digits, and a value
    // within [min, max]. Anything else gives (false, 0).
    static StrData getStrData(const QString &text, int min = 0, int max = 65535, int max_len = 4,
                              bool hex_md = true);

    // Bytes as two uppercase hex digits each. Mode 0: "0A 30"; 1: "0x0A 0x30";
    // 2: "0x0A, 0x30"; any other mode is written as mode 0.
    static QString getHexStr(const ByteList &data, int mode = 0);
    static QString getHexStr(const QByteArray &data, int mode = 0);

    // Local time "yyyy-MM-dd HH:mm:ss.ffffff" (six fraction digits).
    static QString getNowTimeStr();
    // The same text for a time in microseconds since 1970-01-01 UTC, such as nowMicros gives.
    static QString getTimeStr(qint64 micros);
    static qint64 nowMicros();

    // Returns once 90 % of ms has passed; sleeps in 10 ms steps when ms >= 20,
    // polls the clock without sleeping below that. ms <= 0 returns at once.
    static void delayMs(int ms);

    // Run mode of this process: 0 development run, 1 single-file program, 2
    // folder program (Windows: see the overload; elsewhere checkUnixSelfMode).
    static int checkSelfMode();
    // Run mode for a program file named as it was started: 0 unless the name ends
    // in ".exe" (exactly); 2 when its folder (the current folder for a bare name)
    // holds "base_library.zip" or "_internal/base_library.zip"; otherwise 1.
    static int checkSelfMode(const QString &started_name);
    // Run mode of a program on Linux, where no name ends in ".exe", from the
    // folder that holds it: 0 inside a build tree (a CMakeCache.txt in it or in a
    // folder above it); 2 when the folder holds the shipped "res" folder (the
    // program's own folder, as the Linux package lays it out); otherwise 1.
    static int checkUnixSelfMode(const QString &program_dir);

    // The folder of the program's shipped files, links resolved: the folder of
    // the running program (the current folder when no application object exists).
    static QString getBasePath();

    // A path inside the base folder: base + path for a path starting with a
    // separator, base + path without its "." for one starting with "./" or ".\",
    // base + "/" + path otherwise. Backslashes become "/".
    static QString getRealPath(const QString &path);

    // Opens the path (made absolute) with the desktop's default action. With jump
    // the process's current folder first becomes the file's folder and stays so.
    // Failures are ignored.
    static void openRun(const QString &path, bool jump = false);

    // Shows an existing file selected in the file manager; nothing for a missing path.
    static void explorerViewFile(const QString &path);

    // Runs program with arguments (no shell, no console window) and waits for it
    // to end; nothing for an empty program. The exit code is not used.
    static void runSystemCmdNoViewShell(const QString &program, const QStringList &arguments);

    // What counts as the program in an update package. WindowsExe: a ".exe" file
    // (any case). UnixExecutable: a file without extension (no "." in its name)
    // stored with an execute bit in its Unix attributes.
    enum class ProgramKind
    {
        WindowsExe,
        UnixExecutable,
    };
    // The kind this system runs.
    static ProgramKind hostProgramKind();

    // Extracts every entry of the archive into out_dir (by default the archive's
    // folder) and finds the program: the last entry of the kind at the top level
    // or one folder deep. Entry names are confined to out_dir: drive letters,
    // leading separators, "." and ".." parts are dropped, names with other
    // hazards (links, ':' or control characters, also in names stored without
    // the UTF-8 flag, device names) fail the unpack. Each file is written to a
    // temporary file and renamed into place when complete; a file stored with
    // Unix execute bits gets them. ok is false when the archive cannot be read, an
    // entry cannot be extracted, or more than max_total_bytes would be written; an
    // archive without a program writes nothing and gives ok false.
    static UnpackResult unpackZip(const QString &zip_file, const QString &out_dir = QString(),
                                  qint64 max_total_bytes = UNPACK_MAX_TOTAL_BYTES,
                                  ProgramKind kind = hostProgramKind());
};

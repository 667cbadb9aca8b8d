#pragma once

#include <QString>

// Where the running program lives and what that lets an update do. Everything is derived from
// the program's own path, never from the working folder. Any thread may read it.
class InstallLocation
{
public:
    QString program; // absolute path of the program file
    QString folder;  // the folder that holds it
    // 0 development run, 1 single-file program, 2 folder program (also a folder that holds
    // the tool's manifest: an install or an update filled it)
    int run_mode = 0;
    // Installed by the package manager (its files owned by dpkg, or under /usr): such a copy
    // is updated by its package and never replaces itself.
    bool packaged = false;

    // The program of this process.
    static InstallLocation ofThisProcess();
    // A program at that path, as if it were running (tests, and the run of another copy).
    static InstallLocation ofProgram(const QString &program);

    // The folder in which the new version's folder is made: beside a folder program's own
    // folder; inside the folder of a single-file program or a development run.
    QString unpackPlace() const;

    // A program at that path with that run mode.
    static InstallLocation locate(const QString &program, int run_mode);

    // Whether the file lies under /usr or a dpkg package lists it. dpkg's database is read
    // from $DPKG_ADMINDIR (as dpkg itself does) or /var/lib/dpkg. Always false on Windows.
    static bool isPackageManaged(const QString &program);
};

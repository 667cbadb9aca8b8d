#pragma once

#include <QString>

#include <optional>

// Keeps settings files from being lost: a file that could not be fully read is kept as a
// backup beside it before anything overwrites it. (The temporary copies that a save cut short
// are ReplacingFile's.) The record of incompletely read files is process-wide. GUI thread
// only.
class SettingsFileKeeper
{
public:
    // Notes that path was read only in part. Returns the name its backup will get.
    static QString noteIncompleteRead(const QString &path);
    // The backup name noted for path while it has not been saved over yet.
    static std::optional<QString> pendingBackup(const QString &path);
    // Before path is overwritten: when it was read only in part, moves it to its backup name
    // (the next free one if that is taken meanwhile). False, with the reason in error, when
    // the backup could not be made; path must then not be overwritten.
    static bool keepBackupBeforeSave(const QString &path, QString *error);
    // Forgets every note (tests).
    static void clearNotes();

    // The first name "<path>.damaged-<yyyyMMdd-HHmmss>[-n]" that no file holds.
    static QString freeBackupName(const QString &path);
};

#pragma once

#include <QString>

// Opening and replacing files without being held up or led astray by what lies at a name: a
// FIFO or a device where a file is expected, or a symbolic link planted where a file is about
// to be written. Descriptors are C runtime descriptors for QFile::open(int, ...). Any thread.
namespace platform {

// Why a file could not be opened.
enum class OpenFailure
{
    None,
    Missing,        // nothing at the path
    NotRegularFile, // a folder, FIFO, socket or device
    System,         // the system refused (permission, I/O error); see the text
};

// Opens path for reading when it is a regular file (a link to one is followed). The open never
// waits: a FIFO without a writer or a device is refused before it could block, and the file
// actually opened is checked again, so a name swapped in between is refused too.
// Returns the descriptor, or -1 with failure and the system's text set.
int openRegularFileForReading(const QString &path, OpenFailure &failure, QString &system_text);

// Creates path as a new file for writing; fails when anything is at path, also a link (never
// followed). owner_only: only the owner may read or write it (POSIX mode 0600); otherwise the
// user's umask decides, and the permission bits of like carry over when like is a regular file
// of this user (not a link). Returns the descriptor, or -1 with the system's text in error.
// Windows: the folder's inherited access rules apply either way.
int createNewFile(const QString &path, bool owner_only, const QString &like, QString &error);

// Writes the file's data through to the disk; false when the system reports an I/O error.
bool syncFile(int descriptor, QString &error);

// Renames from over to in one step: whatever is at to, a link included, is replaced, never
// written through. Both must lie in the same folder.
bool replaceFile(const QString &from, const QString &to, QString &error);

} // namespace platform

#pragma once

#include <QString>

// Paths that are no regular file, for the tests of files a user can point the tool at: a FIFO
// that no writer ever opens and a device that never ends. Windows has neither among its
// files, so there the cases that need them are left out (README, Building on Windows).
namespace NonRegularFiles {

#ifdef _WIN32
constexpr bool exist = false;
#else
constexpr bool exist = true;
#endif
constexpr char kMissing[] = "Windows has no FIFOs or device files among its files";

// A FIFO at path; false where there are none.
bool makeFifo(const QString &path);
// A symbolic link at path to /dev/zero; false where there is none.
bool linkEndlessDevice(const QString &path);
// Lets a reader that waits on the FIFO at path go on (opens it for writing without waiting).
void releaseFifoReader(const QString &path);

} // namespace NonRegularFiles

#pragma once

#include <QString>

// A Windows test under Wine that starts a program of the host (a Linux program) hands it
// paths as the host names them.
namespace WineHost {

// The host's name of a path when running under Wine; the path itself otherwise.
QString path(const QString &path);

// The host's program of that name for a test to start: under Wine the host's own (a Linux
// program, which Wine starts as it is), otherwise the one on PATH. Empty when there is none.
QString program(const QString &name);

} // namespace WineHost

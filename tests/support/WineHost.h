#pragma once

#include <QString>

// A Windows test under Wine that starts a program of the host (a Linux program) hands it
// paths as the host names them.
namespace WineHost {

// The host's name of a path when running under Wine; the path itself otherwise.
QString path(const QString &path);

} // namespace WineHost

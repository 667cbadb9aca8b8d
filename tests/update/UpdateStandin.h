#pragma once

#include <QString>

// The update tests' stand-in for the tool's programs (tests/programs/UpdateStandin.cpp), a
// real program of this system, and how this system names programs.
namespace UpdateStandin {

inline QString file()
{
    return QStringLiteral(RFTOOL_STANDIN_FILE);
}

// The file name of the program called name.
inline QString programName(const QString &name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".exe");
#else
    return name;
#endif
}

} // namespace UpdateStandin

#pragma once

#include <QString>

// Finds the program's shipped files (res/image, res/file). They sit beside the
// program in a build folder and in the Windows layout; a Linux installation keeps them in its
// data folder, <prefix>/share/<name>, which is found from the program's folder <prefix>/bin,
// so an installed tree works wherever it was moved.
class ShippedFiles
{
public:
    ShippedFiles() = delete;

    // The installed data folder as seen from the program folder: the base folder itself on
    // Windows, <base>/../share/<name> on Linux (cleaned, not resolved).
    static QString dataFolder();

    // The file for a path relative to the program folder (the forms FunBase::getRealPath
    // takes): the one beside the program when it exists, else the one in the data folder when
    // that exists, else the one beside the program.
    static QString locate(const QString &path);
};

#pragma once

#include <QString>
#include <QStringList>

// Product profiles: a folder of configuration files (the settings of a test, with its limits
// at the end, as File > Save writes them), one per product, named "<name>.profile". The folder
// can be copied to other stations as it is. Choosing a profile applies its settings and its
// limits, and every record then carries its name.
class ProfileFolder
{
public:
    // "VorlinUsbDeviceRFTool.profiles" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);
    // A name that can only name a file in the folder: 1 to 64 characters, no path separator,
    // no control character, not beginning with a dot.
    static bool validName(const QString &name);

    explicit ProfileFolder(const QString &folder);
    // The profiles in the folder, sorted; files without a valid name are left out.
    QStringList names() const;
    // The file of the named profile; empty for a name that is not valid.
    QString filePath(const QString &name) const;

private:
    QString folder;
};

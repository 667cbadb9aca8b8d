/*
 * Maps profile names to "<name>.profile" files in one folder. validName is applied both to names
 * read from the folder and to names turned into paths.
 */
#include "ProfileFolder.h"

#include "KeyValueFile.h"

#include <QDir>

namespace {

constexpr char kSuffix[] = ".profile";
constexpr int kMostNameChars = 64;

} // namespace

QString ProfileFolder::pathBeside(const QString &settings_path)
{
    return KeyValueFile::pathBeside(settings_path,
                                    QStringLiteral("VorlinUsbDeviceRFTool.profiles"));
}

bool ProfileFolder::validName(const QString &name)
{
    // trimmed() != name rejects leading or trailing whitespace, e.g. " a".
    if (name.isEmpty() || name.size() > kMostNameChars || name.startsWith(QLatin1Char('.')) ||
        name.trimmed() != name) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

ProfileFolder::ProfileFolder(const QString &folder) : folder(folder) {}

QStringList ProfileFolder::names() const
{
    QStringList out;
    // Only readable files, sorted by name.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kSuffix)},
                                                     QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &file : files) {
        // sizeof counts the terminating null, so minus 1 is the suffix length and "a.profile"
        // gives "a". A file named ".profile" gives an empty name and is left out.
        const QString name = file.chopped(int(sizeof(kSuffix)) - 1);
        if (validName(name)) {
            out << name;
        }
    }
    return out;
}

QString ProfileFolder::filePath(const QString &name) const
{
    // An invalid name gives an empty QString, never a path.
    return validName(name) ? QDir(folder).filePath(name + QLatin1String(kSuffix)) : QString();
}

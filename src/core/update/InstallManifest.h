#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The files one installed version of the tool consists of, kept beside its program as
// "<tool name>.manifest": written by the update for everything it unpacked, or by the install
// step for everything it installed. One line per file, "<SHA-256 in hex>  <path>" (the format
// of sha256sum), the path relative to the manifest's folder with "/" between its parts; lines
// starting with "#" are comments. Removing a version removes exactly the files listed that
// still hold what was installed: a file the user has changed since is theirs and stays, as
// does every file not listed.
class InstallManifest
{
public:
    struct Entry
    {
        QString path;      // relative, "/"-separated, never leaving the folder
        QByteArray sha256; // 32 bytes
    };

    QVector<Entry> entries;

    // "<tool name>.manifest".
    static QString fileName(const QString &tool_name);

    // Every regular file below folder, the manifest itself excepted, hashed now. None when a
    // file cannot be read or a link is found.
    static std::optional<InstallManifest> ofFolder(const QString &folder, const QString &tool_name);
    // The manifest kept in folder; none when there is none or it is not one (a line that is
    // not "<hash>  <path>", a path that is absolute or has "." or ".." parts).
    static std::optional<InstallManifest> read(const QString &folder, const QString &tool_name);
    // Writes it into folder under its file name (a new file under a temporary name first).
    bool write(const QString &folder, const QString &tool_name, QString *error = nullptr) const;

    // The listed files of folder that are still regular files holding what was installed,
    // as absolute paths, in the manifest's order. A path that leads through a link out of the
    // folder is never included.
    QStringList unchangedFiles(const QString &folder) const;
    // The folders the listed files lie in, folder itself included, deepest first.
    QStringList folders(const QString &folder) const;

    // SHA-256 of a file's content; empty when it cannot be read.
    static QByteArray fileHash(const QString &path);
    // Whether a listed path is relative and stays inside its folder.
    static bool isPlainRelativePath(const QString &path);
};

#pragma once

#include <QString>

// Where the start-up settings file lives. In the working folder, by a relative name, when the
// tool may write there; otherwise (an installation under Program Files, a start from "/") in
// the user's configuration folder, by an absolute path, so that every start from a menu or
// launcher finds the same settings. The limits, sweep and line database files sit beside it.
class SettingsLocation
{
public:
    // The choice for the current working folder, made anew on each call (tests and an update
    // change that folder); needs the application's name and organisation set.
    static SettingsLocation current();

    // The choice for a working folder and a per-user folder: the file named file_name in the
    // working folder when a file can be created there, else in user_folder. Creates nothing.
    static SettingsLocation choose(const QString &working_folder, const QString &user_folder,
                                   const QString &file_name);

    // The path to read and write: relative to the working folder, or absolute.
    const QString &filePath() const { return path; }
    // The same, absolute, to show the user.
    QString absoluteFilePath() const;
    // Whether the working folder could not be written, so the per-user folder serves.
    bool inUserFolder() const { return user_folder; }
    // Creates the per-user folder when it serves and is missing (the settings file and the
    // files beside it are saved into it later); false when that fails.
    bool makeFolder() const;
    // Whether the per-user folder serves and holds no settings file yet: the first such start,
    // when the user is told where the settings go.
    bool userFolderIsNew() const { return user_folder && first_use; }

private:
    SettingsLocation(QString path, bool user_folder, bool first_use);

    QString path;
    bool user_folder;
    bool first_use;
};

#pragma once

#include <QString>

#include <optional>

// Keys of the line database file; the password itself is never in a file of ours: it comes
// from the environment variable or the file named here.
inline constexpr char LINE_DB_HOST[] = "LINE_DB_HOST"; // host name, address or socket folder
inline constexpr char LINE_DB_PORT[] = "LINE_DB_PORT";
inline constexpr char LINE_DB_NAME[] = "LINE_DB_NAME";
inline constexpr char LINE_DB_USER[] = "LINE_DB_USER";
inline constexpr char LINE_DB_PASSWORD_ENV[] = "LINE_DB_PASSWORD_ENV";
inline constexpr char LINE_DB_PASSWORD_FILE[] = "LINE_DB_PASSWORD_FILE";

// Connection to the line-wide PostgreSQL database, kept in its own key=value file beside the
// settings file.
struct LineDbConfig
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password_env = QStringLiteral("RFTOOL_LINE_DB_PASSWORD");
    QString password_file;

    // "VorlinUsbDeviceRFTool.linedb" in the folder of the settings file.
    static QString pathBeside(const QString &settings_path);
    // Nothing when the file is missing or unreadable.
    static std::optional<LineDbConfig> load(const QString &path);
    bool save(const QString &path) const;

    // Host and database set: records go to the server.
    bool isConfigured() const { return !host.isEmpty() && !database.isEmpty(); }
    // The password file's first line if a file is named, else the environment variable's value
    // (empty when neither is set, for servers that trust the station).
    QString password() const;
};

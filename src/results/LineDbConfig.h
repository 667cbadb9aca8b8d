#pragma once

#include "fun/FileProblem.h"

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
    // Nothing, with problem (when given) naming the file, the line and the reason, when the
    // file cannot be read (KeyValueFile) or a line holds an unknown key or a port outside
    // 1..65535 (an empty port is the default).
    static std::optional<LineDbConfig> load(const QString &path, FileProblem *problem = nullptr);
    // Replaces the file, readable by its owner only (it names where the password is); false
    // with the reason in error (when given).
    bool save(const QString &path, QString *error = nullptr) const;

    // Host and database set: records go to the server.
    bool isConfigured() const { return !host.isEmpty() && !database.isEmpty(); }
    // The password file's first line if a file is named (read only when it is a regular file of
    // at most 64 KiB), else the environment variable's value (empty when neither is set, for
    // servers that trust the station).
    QString password() const;
};

#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>
#include <utility>

// The settings file's key=value format for the results layer's own files: lines are split by
// the settings store's filterCfg, so the same files open in both; a key on several lines keeps
// its last value.
class KeyValueFile
{
public:
    using Lines = QVector<std::pair<QString, QString>>;

    // Every key of the file; nothing when the file is missing, unreadable or not UTF-8.
    static std::optional<QHash<QString, QString>> read(const QString &path);
    // The lines as the settings file writes them (UTF-8, "key=value", LF).
    static QByteArray format(const Lines &lines);
    // Replaces path atomically with the lines.
    static bool write(const QString &path, const Lines &lines);
    // Adds the lines to the end of an existing file (a configuration file the settings store
    // has just written).
    static bool append(const QString &path, const Lines &lines);
};

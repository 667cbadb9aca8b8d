/*
 * Loads, saves and resolves the line database connection settings. load() reads the key=value file
 * through KeyValueFile and fills a default LineDbConfig key by key, stopping at the first bad
 * line. save() writes every key back, readable by the owner only. password() fetches the secret
 * only when called, from the file or environment variable the settings name.
 */
#include "LineDbConfig.h"

#include "KeyValueFile.h"
#include "config/FaceConfig.h"
#include "fun/RegularFileReader.h"
#include "language/view_str.h"

#include <QDir>
#include <QFileInfo>

QString LineDbConfig::pathBeside(const QString &settings_path)
{
    return QFileInfo(settings_path)
        .absoluteDir()
        .filePath(QStringLiteral("VorlinUsbDeviceRFTool.linedb"));
}

std::optional<LineDbConfig> LineDbConfig::load(const QString &path, FileProblem *problem)
{
    const KeyValueFile::Read read = KeyValueFile::read(path);
    FileProblem found = read.problem;
    // Starts from the defaults, so keys the file lacks keep them, and a key given twice takes its
    // last value.
    LineDbConfig c;
    for (const KeyValueFile::Entry &entry : read.entries) {
        const QString &key = entry.key;
        const QString detail = key + QLatin1Char('=') + entry.value;
        // An empty port restores the default even after an earlier line set one:
        // "LINE_DB_PORT=6000" followed by "LINE_DB_PORT=" gives 5432.
        if (key == QLatin1String(LINE_DB_PORT) && entry.value.isEmpty()) {
            c.port = LineDbConfig().port;
        } else if (key == QLatin1String(LINE_DB_PORT)) {
            const std::optional<int> port = parseCfgInt(entry.value);
            // A parsed value outside the range gets the range in its detail, for example "=70000
            // (1..65535)". Text for which parseCfgInt gives nothing is reported as not an integer.
            if (!port || *port < 1 || *port > 65535) {
                found = FileProblem{path, entry.line,
                                    port ? view_str::FILE_OUT_OF_RANGE_STR
                                         : view_str::FILE_NOT_INTEGER_STR,
                                    port ? detail + QStringLiteral(" (1..65535)") : detail};
                break;
            }
            c.port = *port;
        } else if (key == QLatin1String(LINE_DB_HOST)) {
            c.host = entry.value;
        } else if (key == QLatin1String(LINE_DB_NAME)) {
            c.database = entry.value;
        } else if (key == QLatin1String(LINE_DB_USER)) {
            c.user = entry.value;
        } else if (key == QLatin1String(LINE_DB_PASSWORD_ENV)) {
            c.password_env = entry.value;
        } else if (key == QLatin1String(LINE_DB_PASSWORD_FILE)) {
            c.password_file = entry.value;
        } else {
            found = FileProblem{path, entry.line, view_str::FILE_UNKNOWN_KEY_STR, key};
            break;
        }
    }
    if (found) {
        if (problem != nullptr) {
            *problem = found;
        }
        return std::nullopt;
    }
    return c;
}

bool LineDbConfig::save(const QString &path, QString *error) const
{
    return KeyValueFile::write(path,
                               {{LINE_DB_HOST, host},
                                {LINE_DB_PORT, QString::number(port)},
                                {LINE_DB_NAME, database},
                                {LINE_DB_USER, user},
                                {LINE_DB_PASSWORD_ENV, password_env},
                                {LINE_DB_PASSWORD_FILE, password_file}},
                               ReplacingFile::Access::OwnerOnly, error);
}

QString LineDbConfig::password() const
{
    constexpr qint64 kMaxPasswordFileBytes = 64 * 1024;
    if (!password_file.isEmpty()) {
        const RegularFileReader::Result read =
            RegularFileReader::read(password_file, kMaxPasswordFileBytes);
        const QByteArray &bytes = read.bytes;
        // Only the text before the first newline, trimmed, is the password, so a trailing line
        // break and any later lines are dropped.
        const int end = bytes.indexOf('\n');
        return QString::fromUtf8(end < 0 ? bytes : bytes.left(end)).trimmed();
    }
    // A named password file wins: the environment variable is looked up only when no file is
    // named.
    return password_env.isEmpty() ? QString() : qEnvironmentVariable(password_env.toLocal8Bit());
}

#include "LineDbConfig.h"

#include "KeyValueFile.h"
#include "config/FaceConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString LineDbConfig::pathBeside(const QString &settings_path)
{
    return QFileInfo(settings_path)
        .absoluteDir()
        .filePath(QStringLiteral("VorlinUsbDeviceRFTool.linedb"));
}

std::optional<LineDbConfig> LineDbConfig::load(const QString &path)
{
    const auto values = KeyValueFile::read(path);
    if (!values) {
        return std::nullopt;
    }
    LineDbConfig c;
    c.host = values->value(LINE_DB_HOST);
    c.port = parseCfgInt(values->value(LINE_DB_PORT)).value_or(c.port);
    c.database = values->value(LINE_DB_NAME);
    c.user = values->value(LINE_DB_USER);
    c.password_env = values->value(LINE_DB_PASSWORD_ENV, c.password_env);
    c.password_file = values->value(LINE_DB_PASSWORD_FILE);
    return c;
}

bool LineDbConfig::save(const QString &path) const
{
    return KeyValueFile::write(path, {{LINE_DB_HOST, host},
                                      {LINE_DB_PORT, QString::number(port)},
                                      {LINE_DB_NAME, database},
                                      {LINE_DB_USER, user},
                                      {LINE_DB_PASSWORD_ENV, password_env},
                                      {LINE_DB_PASSWORD_FILE, password_file}});
}

QString LineDbConfig::password() const
{
    if (!password_file.isEmpty()) {
        QFile file(password_file);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray first = file.readLine();
            return QString::fromUtf8(first).trimmed();
        }
        return {};
    }
    return password_env.isEmpty() ? QString() : qEnvironmentVariable(password_env.toLocal8Bit());
}

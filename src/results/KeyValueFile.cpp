#include "KeyValueFile.h"

#include "config/FaceConfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextCodec>

std::optional<QHash<QString, QString>> KeyValueFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        return std::nullopt;
    }
    QHash<QString, QString> values;
    static const QRegularExpression line_end(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : text.split(line_end)) {
        if (const auto setting = filterCfg(line)) {
            values.insert(setting->first, setting->second);
        }
    }
    return values;
}

QByteArray KeyValueFile::format(const Lines &lines)
{
    QByteArray out;
    for (const auto &[key, value] : lines) {
        out += key.toUtf8() + '=' + value.toUtf8() + '\n';
    }
    return out;
}

bool KeyValueFile::write(const QString &path, const Lines &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = format(lines);
    return file.write(bytes) == bytes.size() && file.commit();
}

bool KeyValueFile::append(const QString &path, const Lines &lines)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    const QByteArray bytes = format(lines);
    return file.write(bytes) == bytes.size() && file.flush();
}

#include "update/VersionFile.h"

#include <QTextCodec>

namespace {

// The text after the first "=" when that "=" is not the line's first character.
bool valueAfterEquals(const QString &line, QString *value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 1) {
        return false;
    }
    *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

VersionFile VersionFile::parse(const QString &text)
{
    VersionFile file;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QString value;
        if (file.version == -1 && line.contains(QLatin1String("version"))) {
            // A version line is never read as a fileurl line, even when its
            // number does not convert.
            if (valueAfterEquals(line, &value)) {
                bool ok = false;
                const int number = value.toInt(&ok, 10);
                if (ok) {
                    file.version = number;
                }
            }
        } else if (file.url.isEmpty() && line.contains(QLatin1String("fileurl"))) {
            if (valueAfterEquals(line, &value)) {
                file.url = value;
            }
        } else if (file.deb_url.isEmpty() && line.contains(QLatin1String("deburl"))) {
            if (valueAfterEquals(line, &value)) {
                file.deb_url = value;
            }
        }
        // Lines after the version and the package URL can change neither.
        if (file.version >= 0 && !file.url.isEmpty() && !file.deb_url.isEmpty()) {
            break;
        }
    }
    return file;
}

QString VersionFile::decode(const QByteArray &body, const QByteArray &charset)
{
    QTextCodec *codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset);
    if (codec == nullptr) {
        codec = QTextCodec::codecForName("UTF-8");
    }
    return codec->toUnicode(body);
}

#include "update/SelfDeleteScript.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextCodec>

namespace {

// In a batch file "%" starts a variable; "%%" is a literal percent sign.
QString batchLiteral(const QString &path)
{
    QString escaped = path;
    return escaped.replace(QLatin1String("%"), QLatin1String("%%"));
}

QByteArray shellQuoted(const QString &path)
{
    QByteArray bytes = QFile::encodeName(path);
    return "'" + bytes.replace("'", "'\\''") + "'";
}

} // namespace

QString SelfDeleteScript::scriptFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tmp.bat");
#else
    return QStringLiteral("tmp.sh");
#endif
}

std::optional<QByteArray> SelfDeleteScript::forThisSystem(const QString &target, bool is_dir,
                                                          const QString &script_path, qint64 pid)
{
#ifdef Q_OS_WIN
    Q_UNUSED(pid)
    return batchFile(QDir::toNativeSeparators(target), is_dir,
                     QDir::toNativeSeparators(script_path), QTextCodec::codecForLocale());
#else
    return shellScript(target, is_dir, script_path, pid);
#endif
}

std::optional<QByteArray> SelfDeleteScript::batchFile(const QString &target, bool is_dir,
                                                      const QString &batch_path, QTextCodec *codec)
{
    if (codec == nullptr || !codec->canEncode(target) || !codec->canEncode(batch_path)) {
        return std::nullopt;
    }
    const QStringList lines = {
        QStringLiteral("@echo off"),
        QStringLiteral("set path=\"") + batchLiteral(target) + QStringLiteral("\""),
        QStringLiteral("echo Wscript.sleep 100 > t.vbs"),
        QStringLiteral("for /l %%i in (1,1,200) do ("),
        QStringLiteral("    if exist %path% ("),
        is_dir ? QStringLiteral("        rmdir /S /Q %path%")
               : QStringLiteral("        del %path%"),
        QStringLiteral("        if exist %path% call t.vbs"),
        QStringLiteral("    )"),
        QStringLiteral(")"),
        QStringLiteral("del t.vbs"),
        QStringLiteral("del \"") + batchLiteral(batch_path) + QStringLiteral("\""),
        QStringLiteral("exit"),
    };
    QByteArray text;
    for (const QString &line : lines) {
        text += codec->fromUnicode(line) + "\r\n";
    }
    return text;
}

QByteArray SelfDeleteScript::shellScript(const QString &target, bool is_dir,
                                         const QString &script_path, qint64 pid)
{
    const QByteArray remove = is_dir ? "rm -rf" : "rm -f";
    return "#!/bin/sh\n"
           "target=" +
           shellQuoted(target) +
           "\n"
           "i=0\n"
           "while [ \"$i\" -lt 200 ]; do\n"
           "    if ! kill -0 " +
           QByteArray::number(pid) +
           " 2>/dev/null; then\n"
           "        " +
           remove +
           " -- \"$target\"\n"
           "        if [ ! -e \"$target\" ] && [ ! -L \"$target\" ]; then\n"
           "            break\n"
           "        fi\n"
           "    fi\n"
           "    sleep 0.1\n"
           "    i=$((i + 1))\n"
           "done\n"
           "rm -f -- " +
           shellQuoted(script_path) + "\n";
}

#include "update/SelfDeleteScript.h"

#include "update/RemovalPlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextCodec>

namespace {

// A path in double quotes for a batch file, where "%" starts a variable and "%%" is a literal
// percent sign; the quotes keep "&", "^" and blanks literal.
QString batchQuoted(const QString &path)
{
    QString escaped = path;
    return QLatin1Char('"') + escaped.replace(QLatin1String("%"), QLatin1String("%%")) +
           QLatin1Char('"');
}

QByteArray shellQuoted(const QString &path)
{
    QByteArray bytes = QFile::encodeName(path);
    return "'" + bytes.replace("'", "'\\''") + "'";
}

} // namespace

QString SelfDeleteScript::scriptSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".bat");
#else
    return QStringLiteral(".sh");
#endif
}

std::optional<QByteArray> SelfDeleteScript::forThisSystem(const RemovalPlan &plan,
                                                          const QString &script_path, qint64 pid)
{
#ifdef Q_OS_WIN
    RemovalPlan native;
    native.program = QDir::toNativeSeparators(plan.program);
    for (const QString &file : plan.files) {
        native.files << QDir::toNativeSeparators(file);
    }
    for (const QString &folder : plan.folders) {
        native.folders << QDir::toNativeSeparators(folder);
    }
    return batchFile(native, QDir::toNativeSeparators(script_path), pid,
                     QTextCodec::codecForLocale());
#else
    return shellScript(plan, script_path, pid);
#endif
}

std::optional<QByteArray> SelfDeleteScript::batchFile(const RemovalPlan &plan,
                                                      const QString &batch_path, qint64 pid,
                                                      QTextCodec *codec)
{
    const QString id = QString::number(pid);
    QString image = plan.program.mid(plan.program.lastIndexOf(QLatin1Char('\\')) + 1);
    // tasklist prints the id between blanks in its table; "find" sees only that line.
    const QString running =
        QStringLiteral("tasklist /fi \"PID eq %1\" /nh 2>nul | find \" %1 \" >nul").arg(id);
    QStringList lines = {
        QStringLiteral("@echo off"),
        QStringLiteral("set tries=0"),
        QStringLiteral(":wait"),
    };
    if (plan.files.contains(plan.program)) {
        // A program's file cannot be deleted while any process runs it: the one test that
        // holds where tasklist cannot tell (a second instance, a reduced tasklist).
        const QString program = batchQuoted(plan.program);
        lines << running + QStringLiteral(" || del /f /q ") + program + QStringLiteral(" >nul 2>&1")
              << QStringLiteral("if not exist ") + program + QStringLiteral(" goto remove");
    } else {
        lines << running + QStringLiteral(" || goto remove");
    }
    lines += {
        QStringLiteral("set /a tries+=1"),
        // Still running after ten seconds: the old instance hangs; only it is ended.
        QStringLiteral("if %tries% equ 10 tasklist /fi \"PID eq %1\" /fi \"IMAGENAME eq %2\" "
                       "/nh 2>nul | find \" %1 \" >nul && taskkill /f /pid %1 >nul 2>&1")
            .arg(id, image.replace(QLatin1String("%"), QLatin1String("%%"))),
        QStringLiteral("if %tries% geq 30 goto end"),
        QStringLiteral("ping -n 2 127.0.0.1 >nul"),
        QStringLiteral("goto wait"),
        QStringLiteral(":remove"),
    };
    for (const QString &file : plan.files) {
        lines << QStringLiteral("del /f /q ") + batchQuoted(file) + QStringLiteral(" >nul 2>&1");
    }
    for (const QString &folder : plan.folders) {
        lines << QStringLiteral("rmdir ") + batchQuoted(folder) + QStringLiteral(" >nul 2>&1");
    }
    lines << QStringLiteral(":end");
    // One line: it is read whole before the file it comes from is gone.
    lines << QStringLiteral("del /f /q ") + batchQuoted(batch_path) +
                 QStringLiteral(" >nul 2>&1 & exit");
    if (codec == nullptr) {
        return std::nullopt;
    }
    QByteArray text;
    for (const QString &line : lines) {
        if (!codec->canEncode(line)) {
            return std::nullopt;
        }
        text += codec->fromUnicode(line) + "\r\n";
    }
    return text;
}

QByteArray SelfDeleteScript::shellScript(const RemovalPlan &plan, const QString &script_path,
                                         qint64 pid)
{
    const QByteArray id = QByteArray::number(pid);
    QByteArray text = "#!/bin/sh\n"
                      "i=0\n"
                      "while kill -0 " +
                      id +
                      " 2>/dev/null; do\n"
                      "    i=$((i + 1))\n"
                      "    if [ \"$i\" -ge 200 ]; then\n"
                      "        rm -f -- " +
                      shellQuoted(script_path) +
                      "\n"
                      "        exit 1\n"
                      "    fi\n"
                      "    sleep 0.1\n"
                      "done\n";
    for (const QString &file : plan.files) {
        text += "rm -f -- " + shellQuoted(file) + "\n";
    }
    for (const QString &folder : plan.folders) {
        text += "rmdir -- " + shellQuoted(folder) + " 2>/dev/null\n";
    }
    text += "rm -f -- " + shellQuoted(script_path) + "\n";
    return text;
}

/*
 * Puts a pkexec script first on PATH for the object's life, records the arguments each run got in
 * a file, and restores PATH on destruction.
 */
#include "FakePkexec.h"

#include <QFile>

FakePkexec::FakePkexec(int exit_code) : saved_path(qgetenv("PATH"))
{
    // A negative code leaves the empty temporary folder as the whole PATH, so no pkexec is found,
    // nor any other program looked up by name.
    if (exit_code < 0) {
        qputenv("PATH", QFile::encodeName(dir.path()));
        return;
    }
    QFile script(dir.filePath(QStringLiteral("pkexec")));
    if (script.open(QIODevice::WriteOnly)) {
        // Each run overwrites the file with one argument per line, which arguments() splits back
        // apart, dropping empty lines.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                         .arg(argumentsFile())
                         .arg(exit_code)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }
    // Prepended so this script is found before any other pkexec on PATH.
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + saved_path);
}

FakePkexec::~FakePkexec()
{
    qputenv("PATH", saved_path);
}

QStringList FakePkexec::arguments() const
{
    QFile file(argumentsFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString FakePkexec::argumentsFile() const
{
    return dir.filePath(QStringLiteral("arguments"));
}

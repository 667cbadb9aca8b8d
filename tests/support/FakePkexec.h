#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// pkexec as Grant access runs it, for the life of the object: a script in a folder of its own,
// put first on PATH, which writes its arguments (one a line) into a file beside it and exits
// with the given status; or, with a negative status, a PATH that holds no pkexec at all.
// Programs started afterwards inherit that PATH.
class FakePkexec
{
public:
    explicit FakePkexec(int exit_code);
    ~FakePkexec();
    FakePkexec(const FakePkexec &) = delete;
    FakePkexec &operator=(const FakePkexec &) = delete;

    // What the last run got.
    QStringList arguments() const;

private:
    QString argumentsFile() const;

    QTemporaryDir dir;
    QByteArray saved_path;
};

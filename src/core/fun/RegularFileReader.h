#pragma once

#include "fun/FileProblem.h"

#include <QByteArray>
#include <QString>

class QFile;

// Reads the files the tool is given or finds beside its settings file, so that none can hold
// up or exhaust the program: only a regular file is opened (a FIFO or device is refused without
// waiting), and no more than a bound fitting the file's kind is read. Any thread.
class RegularFileReader
{
public:
    // A key=value file of the tool (limits, sweep, line database, configuration).
    static constexpr qint64 KEY_VALUE_FILE_MAX_BYTES = qint64(1) << 20;

    struct Result
    {
        QByteArray bytes;
        // Set when the file could not be read; bytes is then empty.
        FileProblem problem;

        bool ok() const { return !problem; }
    };

    // The whole file, when it is a regular file of at most max_bytes.
    static Result read(const QString &path, qint64 max_bytes);

    // Opens a regular file at path into file (read only, unbuffered reads left to the caller).
    // A problem naming path and the reason when it cannot.
    static FileProblem open(QFile &file, const QString &path);
};
